#include "Select-PP-Categories-Presets/PresetsShareViewController.h"

#include "Select-PP-Categories-Presets/PresetCodeAccount.h"
#include "Select-PP-Categories-Presets/PresetCodeFile.h"
#include "Select-PP-Categories-Presets/PresetCodeScreenStyle.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "ShareManager/VTShareManager.h"
#include "services/Pasteboard.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "foundation/Thread.h"

#include <mutex>

namespace {

std::vector<std::shared_ptr<ui::Responder>> buildShareScreen(ui::Responder* owner)
{
    auto* screen = static_cast<PresetsShareViewController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 540, 400));
    view->setBackgroundColor(ui::Color::gray(0.96f));
    auto name = ui::makeLabel(ui::Rect(20, 20, 500, 40), "", ui::Font::boldSystemFont(22), ui::Color::black(),
                              ui::TextAlignment::Center);
    auto code = ui::makeLabel(ui::Rect(20, 80, 500, 60), "", ui::Font::boldSystemFont(36), ui::Color::black(),
                              ui::TextAlignment::Center);
    view->addSubview(name);
    view->addSubview(code);
    const std::pair<const char*, void (PresetsShareViewController::*)()> buttons[] = {
        {"Copy", &PresetsShareViewController::onButtonCopyToClipboardTouched},
        {"Twitter", &PresetsShareViewController::onButtonTwitterTouched},
        {"Facebook", &PresetsShareViewController::onButtonFacebookTouched},
        {"E-mail", &PresetsShareViewController::onButtonEmailTouched},
        {"Cancel", &PresetsShareViewController::onCancelButtonTouched},
    };
    ui::Float y = 160;
    for (const auto& [title, action] : buttons) {
        auto button = ui::makeButton(ui::Rect(170, y, 200, 40), title, ui::Font::systemFont(18), kPresetCodeButtonTint);
        button->addTarget(screen, action, ui::ControlEventTouchUpInside);
        view->addSubview(button);
        y += 46;
    }
    screen->setLabels(code, name);
    screen->setView(view);
    return {view};
}

// The upload with the configured account; runs on the calling thread.
void uploadPresetFile(const std::string& path, const VTCURLHandle::Delegate& delegate)
{
    const PresetCodeAccount account = PresetCodeAccount::fromSettings();
    VTCURLHandle::uploadFileFromPath(path, account.root, account.user, account.password, delegate);
}

}  // namespace

PresetsShareViewController::PresetsShareViewController(std::shared_ptr<CustomPreset> preset)
    : ui::ViewController(kNibName), _presetFilePath(PresetCodeFile::localPath()), _preset(std::move(preset))
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildShareScreen); });
    writePresetFile();
}

void PresetsShareViewController::writePresetFile()
{
    const std::string version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    _presetDictionary = PresetCodeFile::dictionaryForPreset(*_preset, version);
    // Written atomically over the last share's file; a failure leaves no
    // file, which the upload then reports.
    fnd::FileManager::removeItem(_presetFilePath);
    if (auto written = fnd::PropertyList::writePropertyList(_presetDictionary, _presetFilePath); !written)
        fnd::log("preset share: cannot write " + _presetFilePath + ": " + written.error().localizedDescription());
}

void PresetsShareViewController::viewDidLoad()
{
    _lblPresetName->setText(*_preset->name());
    onButtonGetPresetShareCodeTouched();
}

void PresetsShareViewController::onButtonGetPresetShareCodeTouched()
{
    if (!PresetCodeAccount::fromSettings().isConfigured()) {
        removeActivityView();
        ServiceUtils::displayOKAlert(std::string(PresetCodeAccount::kNotConfiguredTitle),
                                     PresetCodeAccount::notConfiguredMessage());
        return;
    }
    if (!VTShareManager::connectedToNetwork()) {
        removeActivityView();
        ServiceUtils::displayOKAlert("Network is not available", "Please, try again later");
        return;
    }
    fnd::Thread::detach(
        [path = _presetFilePath, weak = weakSelf<PresetsShareViewController>()] { uploadPresetFile(path, weak); });
}

void PresetsShareViewController::presetUploadHandler()
{
    uploadPresetFile(_presetFilePath, weakSelf<PresetsShareViewController>());
}

void PresetsShareViewController::vtCurlHandleUploadSucceededWithCRC32(const std::string& code)
{
    _tfPresetCode->setText(code);
    if (auto delegate = _delegate.lock())
        delegate->presetsShareViewControllerDidFinishPresetCodeGenerating(*this);
}

void PresetsShareViewController::vtCurlHandleUploadFailedWithErrorString(const std::string& error)
{
    fnd::log("preset share: " + error);
    if (auto delegate = _delegate.lock())
        delegate->presetsShareViewControllerFailedToGeneratePresetCode(*this);
}

void PresetsShareViewController::onButtonCopyToClipboardTouched()
{
    svc::Pasteboard::generalPasteboard()->setString(_tfPresetCode->text());
    ServiceUtils::displayOKAlert("", "Preset Code was copied to clipboard");
}

void PresetsShareViewController::onButtonTwitterTouched()
{
    _services->tweetMessage("Just created effects preset with #" + std::string(kVTShareManagerImageName) +
                            ". U can use it with your #photos by entering this code: " + _tfPresetCode->text());
}

void PresetsShareViewController::onButtonFacebookTouched()
{
    _services->postPresetCodeToFacebook(_tfPresetCode->text());
}

void PresetsShareViewController::onButtonEmailTouched()
{
    const std::string store = fnd::Settings::shared().string(kVTShareManagerStorePageURLSetting);
    const std::string body = "<body>I just created effects preset with <a href=\"" + store + "\">" +
        std::string(kVTShareManagerImageName) + "</a>. Feel free to use     " +
        "it by entering this code: " + _tfPresetCode->text() + " </body>";
    _services->sendMailWithSubject(std::string(kVTShareManagerImageName) + " Preset Code", body, true);
}

void PresetsShareViewController::onCancelButtonTouched()
{
    if (auto delegate = _delegate.lock())
        delegate->presetsShareViewControllerDidPressCancel(*this);
}

void PresetsShareViewController::removeActivityView()
{
    if (auto host = _activityPanelHost.lock())
        if (auto panel = host->presetUploadingActivityView())
            panel->removeFromSuperview();
}
