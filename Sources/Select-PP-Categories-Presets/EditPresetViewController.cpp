#include "Select-PP-Categories-Presets/EditPresetViewController.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/PresetCodeScreenStyle.h"

#include "Controls/ProgressBox.h"
#include "PostProcess/PostProcess.h"

#include "uikit/ImageView.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"

#include <cmath>
#include <mutex>

namespace {

constexpr double kEditorFadeDuration = 0.5;
constexpr double kEditorProgressFadeDuration = 0.35;
constexpr ui::Float kEditorScreenWidth = 1024;
constexpr ui::Float kEditorScreenHeight = 768;
const ui::Rect kEditorBoxFrame(282, 150, 460, 230);

std::vector<std::shared_ptr<ui::Responder>> buildEditPresetView(ui::Responder* owner)
{
    auto* editor = static_cast<EditPresetViewController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kEditorScreenWidth, kEditorScreenHeight));
    view->setBackgroundColor(ui::Color::black().withAlpha(0.5f));
    // A dialog over the main screen: keys stop here, Escape is its Cancel
    // and Enter its OK.
    view->setModalLayer(true);
    auto box = std::make_shared<ui::View>(kEditorBoxFrame);
    box->setBackgroundColor(ui::Color::gray(0.96f));
    view->addSubview(box);

    auto title = ui::makeLabel(ui::Rect(20, 16, 420, 30), "", ui::Font::boldSystemFont(20), ui::Color::black(),
                               ui::TextAlignment::Center);
    box->addSubview(title);
    auto field = std::make_shared<ui::TextField>(ui::Rect(40, 66, 380, 40));
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    box->addSubview(field);

    const std::pair<const char*, void (EditPresetViewController::*)()> buttons[] = {
        {"Cancel", &EditPresetViewController::cancelButtonClick},
        {"OK", &EditPresetViewController::okButtonClick},
    };
    ui::Float x = 40;
    for (const auto& [text, action] : buttons) {
        auto button = ui::makeButton(ui::Rect(x, 126, 180, 40), text, ui::Font::systemFont(18), kPresetCodeButtonTint);
        button->addTarget(editor, action, ui::ControlEventTouchUpInside);
        if (action == &EditPresetViewController::okButtonClick)
            button->setKeyEquivalent("Return");
        box->addSubview(button);
        x += 200;
    }
    auto remove = ui::makeButton(ui::Rect(140, 176, 180, 40), "Delete Preset", ui::Font::systemFont(18),
                                 ui::Color::rgba(0.75f, 0.1f, 0.1f));
    remove->addTarget(editor, &EditPresetViewController::deletePresetButtonClick, ui::ControlEventTouchUpInside);
    box->addSubview(remove);

    editor->setOutlets({field, title, remove});
    editor->setView(view);
    return {view};
}

}  // namespace

EditPresetViewController::EditPresetViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildEditPresetView); });
}

EditPresetViewController::~EditPresetViewController() = default;

void EditPresetViewController::setOutlets(Outlets outlets)
{
    _presetNameTextField = std::move(outlets.presetNameTextField);
    _customNavigationBarTitle = std::move(outlets.customNavigationBarTitle);
    _deletePresetButton = std::move(outlets.deletePresetButton);
}

void EditPresetViewController::setPreset(std::shared_ptr<CustomPreset> preset)
{
    _preset = std::move(preset);
    if (_preset && _presetNameTextField && !_preset->name()->empty())
        _presetNameTextField->setText(*_preset->name());
}

void EditPresetViewController::viewDidLoad()
{
    if (_preset && !_preset->name()->empty())
        _presetNameTextField->setText(*_preset->name());
    _deletePresetButton->setHidden(!_isEditMode);
    _customNavigationBarTitle->setText(_isEditMode ? "Edit Preset" : "Add new Preset");
    // A new preset's picture may be stored (or given up) while its name is
    // typed: listening from the start, OK knows whether to wait.
    if (!_isEditMode)
        waitForPicture();
    const ui::ViewRef& root = view();
    root->setAlpha(0);
    ui::View::beginAnimations(std::string(kStartingAnimation));
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kEditorFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&EditPresetViewController::animationDidStop);
    root->setAlpha(1);
    ui::View::commitAnimations();
}

std::string EditPresetViewController::alertTitle() const { return _isEditMode ? "Edit Preset" : "Adding Preset"; }

void EditPresetViewController::showAlert(const std::string& message)
{
    ui::AlertView::create(alertTitle(), message, weakSelf<ui::AlertViewDelegate>(), "Ok")->show();
}

void EditPresetViewController::okButtonClick()
{
    const std::string name = _presetNameTextField->text();
    if (name.empty()) {
        showAlert("You must introduce the name of your preset");
        return;
    }
    if (_isEditMode && name == *_preset->name()) {
        closeViewAnimated();
        return;
    }
    CustomPresetsManager& manager = CustomPresetsManager::sharedCustomPresetsManager();
    if (manager.presetWithName(name)) {
        showAlert("Preset with this name already exists. Introduce another name");
        return;
    }
    _preset->setName(std::make_shared<const std::string>(name));
    if (_isEditMode) {
        manager.savePresets();
        closeViewAnimated();
        return;
    }
    manager.addPreset(_preset);
    // Stored already, or its render has given up: nothing to wait for.
    if (_preset->previewImageName() || !_pictureObservation.isActive()) {
        closeViewAnimated();
        return;
    }
    _progressObservation = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessProgressChangedNotification, nullptr,
        [weak = weakSelf<EditPresetViewController>()](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->generatingPreviewProgressDidChange(n);
        });
    if (_progressView)
        _progressView->removeFromSuperview();
    _presetNameTextField->resignFirstResponder();
    createProgressView();
    _progressView->setAlpha(0);
    view()->addSubview(_progressView);
    ui::View::beginAnimations(std::string(kProgressBeginAnimation));
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kEditorProgressFadeDuration);
    _progressView->setAlpha(1);
    ui::View::commitAnimations();
}

void EditPresetViewController::waitForPicture()
{
    _pictureObservation = fnd::NotificationCenter::defaultCenter().observe(
        kCustomPresetImageDidChangeNotification, static_cast<const void*>(_preset.get()),
        [weak = weakSelf<EditPresetViewController>()](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->generatingPreviewDidFinish(n);
        });
}

void EditPresetViewController::stopWaitingForPicture()
{
    _pictureObservation = {};
    _progressObservation = {};
}

void EditPresetViewController::createProgressView()
{
    _progressView = std::make_shared<ui::View>(view()->bounds());
    _progressView->setBackgroundColor(ui::Color::black().withAlpha(0.6f));
    const gfx::ImageRef plate = gfx::Image::named("progress_mini_back.png");
    const ui::Size plateSize = plate ? plate->size() : ui::Size{320, 130};
    const ui::Size area = _progressView->bounds().size;
    auto box =
        ui::makeImageView(ui::Rect(std::round((area.width - plateSize.width) / 2),
                                   std::round((area.height - plateSize.height) / 2), plateSize.width, plateSize.height),
                          plate);
    _progressView->addSubview(box);
    ProgressBoxParts parts = addProgressBoxContents(*box, plateSize.width, "Generating Preview...");
    _progressLabel = std::move(parts.label);
    _progressBar = std::move(parts.bar);
}

void EditPresetViewController::generatingPreviewProgressDidChange(const fnd::Notification& notification)
{
    if (!_progressBar)
        return;
    auto owner = delegate();
    const float p = stepProgress(notification.objectValue(), _preset->ppStackArray().size(),
                                 owner ? owner->generatedPPPresetIndex(*this) : 0);
    _progressBar->setProgress(p);
    _progressLabel->setText(completedProgressText(p));
}

void EditPresetViewController::generatingPreviewDidFinish(const fnd::Notification& /*notification*/)
{
    stopWaitingForPicture();
    // Before OK the dialog simply stays; OK then closes at once.
    if (!_progressView)
        return;
    ui::View::beginAnimations(std::string(kProgressFinishAnimation));
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kEditorProgressFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&EditPresetViewController::animationDidStop);
    _progressView->setAlpha(0);
    ui::View::commitAnimations();
    closeViewAnimated();
}

void EditPresetViewController::closeViewAnimated()
{
    ui::View::beginAnimations(std::string(kCloseAnimation));
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kEditorFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&EditPresetViewController::animationDidStop);
    view()->setAlpha(0);
    ui::View::commitAnimations();
}

void EditPresetViewController::animationDidStop(const std::string& animationID, bool /*finished*/, void* /*context*/)
{
    if (animationID == kProgressFinishAnimation) {
        _progressBar = nullptr;
        _progressLabel = nullptr;
        if (_progressView)
            _progressView->removeFromSuperview();
        _progressView = nullptr;
    } else if (animationID == kCloseAnimation) {
        stopWaitingForPicture();
        if (auto owner = delegate())
            owner->modalViewControllerDidFinish(*this);
    } else if (animationID == kStartingAnimation) {
        _presetNameTextField->becomeFirstResponder();
    }
}

void EditPresetViewController::toolTipDidFinish(ToolTipsManager& /*manager*/)
{
    _presetNameTextField->becomeFirstResponder();
}

void EditPresetViewController::deletePresetButtonClick()
{
    auto alert = ui::AlertView::create("Deleting preset", "Are you shure you want to delete this preset",
                                       weakSelf<ui::AlertViewDelegate>(), "Cancel", {"Yes"});
    _deleteAlert = alert;
    alert->show();
}

void EditPresetViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    if (buttonIndex <= 0 || &alert != _deleteAlert.lock().get())
        return;
    CustomPresetsManager::sharedCustomPresetsManager().deletePreset(_preset);
    if (auto owner = delegate())
        owner->didDeletePreset(_preset, *this);
    closeViewAnimated();
}
