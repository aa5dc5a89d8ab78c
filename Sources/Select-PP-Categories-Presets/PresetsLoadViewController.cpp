#include "Select-PP-Categories-Presets/PresetsLoadViewController.h"

#include "Select-PP-Categories-Presets/PresetCodeAccount.h"
#include "Select-PP-Categories-Presets/PresetCodeFile.h"
#include "Select-PP-Categories-Presets/PresetCodeScreenStyle.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "ShareManager/Network/Network.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <mutex>

namespace {

std::vector<std::shared_ptr<ui::Responder>> buildLoadScreen(ui::Responder* owner)
{
    auto* screen = static_cast<PresetsLoadViewController*>(owner);
    // The screen lies over the whole main screen, which shows through; the
    // dialog is a panel of its own, so that it reads over any photo.
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    // Keys stop at the dialog: Escape is its Cancel, Enter its Load.
    view->setModalLayer(true);
    auto panel = std::make_shared<ui::View>(ui::Rect(312, 140, 400, 210));
    panel->setBackgroundColor(kPresetCodePanelColor);
    panel->layer().setCornerRadius(10);
    panel->setAccessibilityLabel("preset code panel");
    view->addSubview(panel);
    panel->addSubview(ui::makeLabel(ui::Rect(20, 16, 360, 28), "Load Preset Code", ui::Font::boldSystemFont(20),
                                    ui::Color::white(), ui::TextAlignment::Center));
    panel->addSubview(ui::makeLabel(ui::Rect(20, 46, 360, 22), "Type the code the preset was shared with.",
                                    ui::Font::systemFont(14), ui::Color::gray(0.8f), ui::TextAlignment::Center));
    auto field = std::make_shared<ui::TextField>(ui::Rect(50, 80, 300, 40));
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    panel->addSubview(field);
    auto load = ui::makeButton(ui::Rect(50, 145, 140, 44), "Load", ui::Font::boldSystemFont(18), kPresetCodeButtonTint);
    load->addTarget(screen, &PresetsLoadViewController::btnLoadPresetTouch, ui::ControlEventTouchUpInside);
    load->setKeyEquivalent("Return");
    panel->addSubview(load);
    auto cancel =
        ui::makeButton(ui::Rect(210, 145, 140, 44), "Cancel", ui::Font::systemFont(18), kPresetCodeButtonTint);
    cancel->addTarget(screen, &PresetsLoadViewController::btnCancelTouch, ui::ControlEventTouchUpInside);
    panel->addSubview(cancel);
    screen->setPresetCodeField(field);
    screen->setView(view);
    return {view};
}

// Hands each answer of a download on a worker thread to the screen on the
// main thread, in order; a screen gone by then hears nothing.
class MainThreadForwarder : public VTCURLHandleDelegate {
public:
    explicit MainThreadForwarder(std::weak_ptr<PresetsLoadViewController> screen) : screen_(std::move(screen)) {}
    void vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& path) override
    {
        forward([path](PresetsLoadViewController& s) { s.vtCurlHandleDownloadSucceededWithFileAtPath(path); });
    }
    void vtCurlHandleDownloadFailedWithErrorString(const std::string& error) override
    {
        forward([error](PresetsLoadViewController& s) { s.vtCurlHandleDownloadFailedWithErrorString(error); });
    }

private:
    void forward(std::function<void(PresetsLoadViewController&)> message)
    {
        fnd::RunLoop::performOnMainThread([screen = screen_, message = std::move(message)] {
            if (auto alive = screen.lock())
                message(*alive);
        });
    }
    std::weak_ptr<PresetsLoadViewController> screen_;
};

}  // namespace

PresetsLoadViewController::PresetsLoadViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildLoadScreen); });
}

void PresetsLoadViewController::centreDialogAt(ui::Float x)
{
    view();
    ui::View* dialog = tfPresetCode_ ? tfPresetCode_->superview() : nullptr;
    if (dialog)
        dialog->setCenter({x, dialog->center().y});
}

void PresetsLoadViewController::viewDidLoad()
{
    tfPresetCode_->setDelegate(weakSelf<PresetsLoadViewController>());
    view()->setBackgroundColor(ui::Color::clear());
    tfPresetCode_->becomeFirstResponder();
}

bool PresetsLoadViewController::textFieldShouldReturn(ui::TextField&)
{
    btnLoadPresetTouch();
    return true;
}

void PresetsLoadViewController::btnLoadPresetTouch()
{
    if (!PresetCodeAccount::fromSettings().isConfigured()) {
        ServiceUtils::displayOKAlert(std::string(PresetCodeAccount::kNotConfiguredTitle),
                                     PresetCodeAccount::notConfiguredMessage());
        return;
    }
    if (!Network::connectedToNetwork()) {
        ServiceUtils::displayOKAlert("Network is not available", "Please, try again later");
        return;
    }
    // The last load's file goes first, so that a failed download never
    // leaves an old preset to be read as the new one.
    fnd::FileManager::removeItem(PresetCodeFile::localPath());
    // The code becomes part of the FTP path: only hexadecimal codes pass.
    std::optional<std::string> code = PresetCodeFile::normalisedCode(tfPresetCode_->text());
    if (!code) {
        ServiceUtils::displayOKAlert("Error", "Please enter valid Preset Code");
        return;
    }
    code_ = *code;
    tfPresetCode_->resignFirstResponder();
    if (auto delegate = delegate_.lock())
        delegate->presetsLoadViewControllerStartedLoadingPreset(*this);
    fnd::RunLoop::main().performAfterDelay<PresetsLoadViewController>(
        0, weakSelf<PresetsLoadViewController>(), [](PresetsLoadViewController& s) { s.presetDownloadHandler(); });
}

void PresetsLoadViewController::presetDownloadHandler()
{
    const PresetCodeAccount account = PresetCodeAccount::fromSettings();
    auto forwarder = std::make_shared<MainThreadForwarder>(weakSelf<PresetsLoadViewController>());
    fnd::Thread::detach([url = account.root + code_, path = PresetCodeFile::localPath(), account, forwarder] {
        VTCURLHandle::downloadFileFromFTPPath(url, path, account.user, account.password, forwarder);
    });
}

void PresetsLoadViewController::vtCurlHandleDownloadFailedWithErrorString(const std::string& error)
{
    fnd::log("preset load: " + error);
    if (error.empty() || VTCURLHandle::isMissingFileError(error)) {
        removeActivityView();
        ServiceUtils::displayOKAlert("Error",
                                     "We are sorry, but the code you entered doesn't match any preset in "
                                     "the database. Try a differet code please");
        tfPresetCode_->becomeFirstResponder();
        return;
    }
    // A file too big to be a preset ends the load as any unusable file does.
    if (error == kPresetCodeUnusableMessage) {
        refuse(error);
        return;
    }
    if (auto delegate = delegate_.lock())
        delegate->presetsLoadViewControllerFailed(*this, error);
}

void PresetsLoadViewController::vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& path)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    const fnd::Value version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    const std::optional<std::string_view> appVersion =
        version.isString() ? std::optional<std::string_view>(version.string()) : std::nullopt;
    auto bytes = fnd::FileManager::readFile(path);
    PresetCodeFile::Acceptance acceptance = bytes
        ? PresetCodeFile::accept(*bytes, appVersion,
                                 [&](std::string_view name) { return delegate->get_pp_with_name(name); })
        : PresetCodeFile::Rejected{std::string(kPresetCodeUnusableMessage)};
    if (auto* accepted = std::get_if<PresetCodeFile::Accepted>(&acceptance)) {
        delegate->presetsLoadViewController(
            *this, CustomPreset::initWithPPStackArray(std::move(accepted->ppStackArray), accepted->name));
        return;
    }
    refuse(std::get<PresetCodeFile::Rejected>(acceptance).message);
}

void PresetsLoadViewController::refuse(const std::string& message)
{
    ServiceUtils::displayOKAlert("", message);
    removeActivityView();
}

void PresetsLoadViewController::btnCancelTouch()
{
    tfPresetCode_->resignFirstResponder();
    if (auto delegate = delegate_.lock())
        delegate->presetsLoadViewControllerDidPressCancel(*this);
}

int64_t PresetsLoadViewController::integerFromVersionString(std::string_view version)
{
    return PresetCodeFile::integerFromVersionString(version);
}

void PresetsLoadViewController::removeActivityView()
{
    if (auto host = activityPanelHost_.lock())
        host->presetUploadingActivityHideStartAnimation();
}
