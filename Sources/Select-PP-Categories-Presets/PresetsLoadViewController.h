#pragma once

#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/PresetActivityPanelHost.h"
#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "uikit/TextField.h"
#include "uikit/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class PostProcess;
class PresetsLoadViewController;

class PresetsLoadViewControllerDelegate {
public:
    virtual ~PresetsLoadViewControllerDelegate() = default;
    virtual void presetsLoadViewControllerDidPressCancel(PresetsLoadViewController& controller) = 0;
    virtual void presetsLoadViewController(PresetsLoadViewController& controller,
                                           std::shared_ptr<CustomPreset> recievedPreset) = 0;
    virtual void presetsLoadViewControllerStartedLoadingPreset(PresetsLoadViewController& controller) = 0;
    virtual void presetsLoadViewControllerFailed(PresetsLoadViewController& controller, const std::string& error) = 0;
    // The catalogue's effect of that name, or null.
    virtual std::shared_ptr<PostProcess> get_pp_with_name(std::string_view name) = 0;
};

// Loads a preset from a typed code: downloads the code's file on a thread of
// its own (the window keeps drawing), checks it, and hands the new preset to
// the delegate; a wrong code leaves the screen open for another. Landscape only.
class PresetsLoadViewController : public ui::ViewController, public ui::TextFieldDelegate, public VTCURLHandleDelegate {
public:
    static constexpr const char* kNibName = "PresetsLoadViewController";

    PresetsLoadViewController();

    void setDelegate(std::weak_ptr<PresetsLoadViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    void setActivityPanelHost(std::weak_ptr<PresetActivityPanelHost> host) { activityPanelHost_ = std::move(host); }

    void viewDidLoad() override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool respondsToTextFieldShouldReturn() const override { return true; }

    void btnLoadPresetTouch();
    // The download of the normalised code; its answers come on the main thread.
    void presetDownloadHandler();
    void btnCancelTouch();
    static int64_t integerFromVersionString(std::string_view version);
    void removeActivityView();

    void vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& path) override;
    void vtCurlHandleDownloadFailedWithErrorString(const std::string& error) override;

    // Moves the dialog across so that its middle is at `x` of the screen,
    // the middle of the part of the main screen no panel covers.
    void centreDialogAt(ui::Float x);

    ui::TextField* tfPresetCode() const { return tfPresetCode_.get(); }
    void setPresetCodeField(std::shared_ptr<ui::TextField> field) { tfPresetCode_ = std::move(field); }

private:
    // A downloaded file that is no preset for us: the alert, and the screen
    // stays for another code.
    void refuse(const std::string& message);

    std::weak_ptr<PresetsLoadViewControllerDelegate> delegate_;
    std::weak_ptr<PresetActivityPanelHost> activityPanelHost_;
    std::shared_ptr<ui::TextField> tfPresetCode_;
    std::string code_;  // the normalised code of the running load
};
