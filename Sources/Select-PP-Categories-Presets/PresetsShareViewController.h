#pragma once

#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/PresetActivityPanelHost.h"
#include "Select-PP-Categories-Presets/PresetCodeSharingServices.h"
#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include "foundation/Value.h"

#include <memory>
#include <string>

class PresetsShareViewController;

class PresetsShareViewControllerDelegate {
public:
    virtual ~PresetsShareViewControllerDelegate() = default;
    virtual void presetsShareViewControllerDidPressCancel(PresetsShareViewController& controller) = 0;
    virtual void presetsShareViewControllerDidFinishPresetCodeGenerating(PresetsShareViewController& controller) = 0;
    virtual void presetsShareViewControllerFailedToGeneratePresetCode(PresetsShareViewController& controller) = 0;
};

// Shares a preset as a code: writes the preset's file, uploads it on a
// thread of its own when the view loads, and once the code is known shows it
// with buttons to copy, tweet, post or mail it. Landscape only.
class PresetsShareViewController : public ui::ViewController, public VTCURLHandleDelegate {
public:
    static constexpr const char* kNibName = "PresetsShareViewController";

    // initWithPreset: writes "preset.tmp" in the Library folder at once.
    explicit PresetsShareViewController(std::shared_ptr<CustomPreset> preset);

    void setDelegate(std::weak_ptr<PresetsShareViewControllerDelegate> delegate) { _delegate = std::move(delegate); }
    void setActivityPanelHost(std::weak_ptr<PresetActivityPanelHost> host) { _activityPanelHost = std::move(host); }
    void setSharingServices(std::shared_ptr<PresetCodeSharingServices> services) { _services = std::move(services); }

    void viewDidLoad() override;

    void onButtonGetPresetShareCodeTouched();
    // The upload's body, on a background thread.
    void presetUploadHandler();
    void onButtonCopyToClipboardTouched();
    void onButtonTwitterTouched();
    void onButtonFacebookTouched();
    void onButtonEmailTouched();
    void onCancelButtonTouched();
    void removeActivityView();

    void vtCurlHandleUploadSucceededWithCRC32(const std::string& code) override;
    void vtCurlHandleUploadFailedWithErrorString(const std::string& error) override;

    ui::Label* tfPresetCode() const { return _tfPresetCode.get(); }
    ui::Label* lblPresetName() const { return _lblPresetName.get(); }
    const std::string& presetFilePath() const { return _presetFilePath; }

    // Set by the interface builder.
    void setLabels(std::shared_ptr<ui::Label> code, std::shared_ptr<ui::Label> name)
    {
        _tfPresetCode = std::move(code);
        _lblPresetName = std::move(name);
    }

private:
    void writePresetFile();

    std::shared_ptr<ui::Label> _tfPresetCode;
    std::shared_ptr<ui::Label> _lblPresetName;
    std::weak_ptr<PresetsShareViewControllerDelegate> _delegate;
    std::weak_ptr<PresetActivityPanelHost> _activityPanelHost;
    std::shared_ptr<PresetCodeSharingServices> _services = PresetCodeSharingServices::shareManager();
    std::string _presetFilePath;
    fnd::Value _presetDictionary;
    std::shared_ptr<CustomPreset> _preset;
};
