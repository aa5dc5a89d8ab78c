#pragma once

#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "ToolTipsManager/ToolTipsManagerDelegate.h"

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/TextField.h"
#include "uikit/ViewController.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <memory>
#include <string>

class EditPresetViewController;

// What the preset editor tells the screen that opened it (the main screen).
class EditPresetViewControllerDelegate {
public:
    virtual ~EditPresetViewControllerDelegate() = default;
    // The editor has faded out; its owner removes it.
    virtual void modalViewControllerDidFinish(EditPresetViewController& editor) = 0;
    // The index of the preset entry whose step renders now (the picture's progress).
    virtual unsigned generatedPPPresetIndex(EditPresetViewController& editor) = 0;
    // The preset was deleted through the editor.
    virtual void didDeletePreset(const std::shared_ptr<CustomPreset>& preset, EditPresetViewController& editor) = 0;
};

// The dialog in which a new preset gets its name, or an existing one a new
// name or its end. A new preset whose picture still renders keeps the dialog
// open behind a progress panel until the picture is stored (or could not
// be: its owner then says so, and the dialog closes all the same). The
// interface "EditPresetView" is built in code. Main thread only.
class EditPresetViewController : public ui::ViewController,
                                 public ui::AlertViewDelegate,
                                 public ToolTipsManagerDelegate {
public:
    static constexpr const char* kNibName = "EditPresetView";
    static constexpr std::string_view kStartingAnimation = "EditPresetViewControllerStartingAnimation";
    static constexpr std::string_view kCloseAnimation = "EditPresetViewControllerCloseAnimation";
    static constexpr std::string_view kProgressBeginAnimation = "EditPresetProgressGeneratingPreviewBegining";
    static constexpr std::string_view kProgressFinishAnimation = "EditPresetProgressGeneratingPreviewFinish";

    EditPresetViewController();
    ~EditPresetViewController() override;

    // Holds the preset; a non-empty name goes into the name field.
    void setPreset(std::shared_ptr<CustomPreset> preset);
    const std::shared_ptr<CustomPreset>& preset() const { return _preset; }
    void setEditMode(bool editMode) { _isEditMode = editMode; }
    bool isEditMode() const { return _isEditMode; }
    void setDelegate(std::weak_ptr<EditPresetViewControllerDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<EditPresetViewControllerDelegate> delegate() const { return _delegate.lock(); }

    void viewDidLoad() override;

    void okButtonClick();
    void cancelButtonClick() { closeViewAnimated(); }
    void deletePresetButtonClick();
    // "Edit Preset" for an existing preset, "Adding Preset" for a new one.
    std::string alertTitle() const;
    void closeViewAnimated();
    void toolTipDidFinish(ToolTipsManager& manager) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The picture's render: "progressChanged" and the preset's image notification.
    void generatingPreviewProgressDidChange(const fnd::Notification& notification);
    void generatingPreviewDidFinish(const fnd::Notification& notification);
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    ui::TextField* presetNameTextField() const { return _presetNameTextField.get(); }
    ui::Label* customNavigationBarTitle() const { return _customNavigationBarTitle.get(); }
    ui::Button* deletePresetButton() const { return _deletePresetButton.get(); }
    const std::shared_ptr<ui::View>& progressView() const { return _progressView; }
    ui::ProgressView* progressBar() const { return _progressBar.get(); }
    ui::Label* progressLabel() const { return _progressLabel.get(); }

    // Set by the interface builder.
    struct Outlets {
        std::shared_ptr<ui::TextField> presetNameTextField;
        std::shared_ptr<ui::Label> customNavigationBarTitle;
        std::shared_ptr<ui::Button> deletePresetButton;
    };
    void setOutlets(Outlets outlets);

private:
    void createProgressView();
    void showAlert(const std::string& message);
    void waitForPicture();
    void stopWaitingForPicture();

    std::weak_ptr<EditPresetViewControllerDelegate> _delegate;
    std::shared_ptr<CustomPreset> _preset;
    std::shared_ptr<ui::TextField> _presetNameTextField;
    std::shared_ptr<ui::Label> _customNavigationBarTitle;
    std::shared_ptr<ui::Button> _deletePresetButton;
    bool _isEditMode = false;
    std::shared_ptr<ui::View> _progressView;
    std::shared_ptr<ui::ProgressView> _progressBar;
    std::shared_ptr<ui::Label> _progressLabel;
    // The delete question, told apart from the one-button notices.
    std::weak_ptr<ui::AlertView> _deleteAlert;
    fnd::ObservationToken _pictureObservation;
    fnd::ObservationToken _progressObservation;
};
