#pragma once

#include "ImageEditorViewController/FilterPreviewVCDelegate.h"

#include "GLPaintingViewController/Shared/MaskReverseReceiver.h"

#include "Controls/VTSliderReduced.h"
#include "OptionsViewController/OptionsKeys.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessParameter.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include "foundation/NotificationCenter.h"
#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

// User defaults the panel writes.
inline constexpr std::string_view kMaskEnabledKey = "k_Mask_Enabled_Key";
inline constexpr std::string_view kReversedMaskKey = "k_Reversed_Mask_Key";
inline constexpr std::string_view kEffectsParametersKey = "effects_parameters";
// Posted by the main screen's view when the device was shaken.
inline constexpr std::string_view KestrovaViewShakeEnded = "KestrovaViewShakeEnded";

// The effect preview toolbar: the name and category of the effect (or preset)
// being tried, up to two parameter sliders, Apply and Cancel, Back and Forward
// through the list the effect came from, and the mask switches. It renders
// nothing itself: every action ends in a call to its owner.
class FilterPreviewVC : public ui::ViewController, public MaskReverseReceiver {
public:
    static constexpr std::string_view kInterfaceName = "FilterPreviewVC";
    static constexpr std::string_view kFilledTrackImageName = "vtslider_filled_track_yellow.png";
    static constexpr std::string_view kEnableMaskImageName = "enable_mask.png";
    static constexpr std::string_view kDisableMaskImageName = "disable_mask.png";
    static constexpr std::string_view kTopBarWithArrowsImageName = "top_bar_with_arrows.png";
    static constexpr ui::Float kNameLabelWidth = 550;
    static constexpr std::string_view kFramesCategoryName = "Frames";

    explicit FilterPreviewVC(std::string nibName = std::string(kInterfaceName));
    ~FilterPreviewVC() override;

    // ---- configuration by the owner, before the view loads
    void SetOwner(std::weak_ptr<FilterPreviewVCDelegate> owner) { m_owner = std::move(owner); }
    void setVisibleRandom(bool on) { m_visibleRandom = on; }
    void setCategoryName(std::string name) { m_categoryName = std::move(name); }
    const std::string& categoryName() const { return m_categoryName; }
    // The effect's parameters; null hides that slider. The effects live in the
    // owner's catalogue for the whole session, longer than any panel.
    void setParam1(PostProcessParameter* parameter) { m_param1 = parameter; }
    void setParam2(PostProcessParameter* parameter) { m_param2 = parameter; }
    PostProcessParameter* param1() const { return m_param1; }
    PostProcessParameter* param2() const { return m_param2; }
    // Turning the flag on first lays the sliders out again, animated.
    void setPresetPreview(bool on);
    bool isPresetPreview() const { return m_presetPreview; }
    void setCanDifferResult(bool on) { m_canDifferResult = on; }
    bool canDifferResult() const { return m_canDifferResult; }
    // Whether the previewed effect's result lies pixel over pixel on the photo
    // (PostProcess::keeps_photo_geometry); the mask controls follow it.
    void setEffectKeepsPhotoGeometry(bool keeps) { m_effectKeepsPhotoGeometry = keeps; }
    // The owner sets it on the adjust-filter panel only; not retained.
    void setCurrentPP(PostProcess* effect) { m_currentPP = effect; }
    PostProcess* currentPP() const { return m_currentPP; }

    // Lays the sliders out for the current parameters (nothing before the view loads).
    virtual void validateSlidersAnimated(bool animated);
    // Puts back the parameter values the sliders showed when last laid out.
    void restoreSliders();
    // Writes each slider moved since its last commit into its parameter,
    // without asking for a render; the owner calls it when no render reads
    // the parameters.
    void commitMovedSliders();
    // Whether a slider moved since its last commit.
    bool hasMovedSliders() const { return m_first_slider_changed || m_second_slider_changed; }
    // What the owner and the saved "effects_parameters" see: always YES (the
    // adjust panel's hide switch only fades its sliders).
    bool isVisibleParameters() const { return true; }
    // Enables each arrow as the owner answers whether it can step that way;
    // the owner calls it after every finished preview.
    void validateArrows();

    // ---- state the owner reads and writes while the panel is open
    bool havePreview() const { return m_havePreview; }
    void setHavePreview(bool on) { m_havePreview = on; }
    bool isEffectDrawingMode() const { return m_isEffectDrawingMode; }
    void setIsEffectDrawingMode(bool on) { m_isEffectDrawingMode = on; }
    const gfx::ImageRef& scaledOrigin() const { return m_scaledOrigin; }
    void setScaledOrigin(gfx::ImageRef image) { m_scaledOrigin = std::move(image); }
    const gfx::ImageRef& scaledMask() const { return m_scaledMask; }
    void setScaledMask(gfx::ImageRef image) { m_scaledMask = std::move(image); }
    bool applyMask() const { return m_applyMask; }
    void setApplyMask(bool on) { m_applyMask = on; }
    bool reverseMask() const { return m_reverseMask; }

    // ---- actions
    virtual void on_btn_apply_filter();
    virtual void on_btn_cancel();
    void first_slider_value_changed(ui::Control* sender);
    void second_slider_value_changed(ui::Control* sender);
    void first_slider_touch_up_inside(ui::Control* sender);
    void second_slider_touch_up_inside(ui::Control* sender);
    void backButtonClick(ui::Control* sender);
    void forwardButtonClick(ui::Control* sender);
    void randomButtonClick(ui::Control* sender);
    void buttonMaskTouch(ui::Control* sender);
    // Takes over the mask painter's reverse flag (the painter flips it).
    void buttonReverseTouch(ui::Control* sender) override;
    void buttonDrawTouch(ui::Control* sender);
    void buttonMaskOptionsTouch(ui::Control* sender);

    // Shows an image in the panel's own preview with a cross-fade and
    // re-enables the arrows and Random.
    void setPreviewImage(gfx::ImageRef image);
    virtual void showLoadingIndicator();
    virtual void hideLoadingIndicator();
    // The mask painter is offered neither for frames nor for presets: a
    // preset holds effects, never a mask, and a frame's picture has another
    // shape than the photo the mask is painted on. Decided from the effect
    // itself, so every way to it (category, list, favourite) agrees.
    bool offersMaskPainting() const;
    // Draw and Options follow offersMaskPainting; the mask switch and
    // Reverse are off for an effect no mask can limit. Run with every layout
    // of the sliders, that is after every change of the effect.
    void validateDrawMaskAvailability();

    // ---- the software mask blend (see FilterPreviewMaskBlend.h)
    static gfx::BitmapContextRef createRGBABitmapContextWithWidth(int width, int height);
    static gfx::ImageRef imageFromSoftwareRenderResultOfImageA(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB,
                                                               const gfx::ImageRef& mask, bool reversed);

    void viewDidLoad() override;

    // ---- outlets, set by the interface builder
    std::shared_ptr<ui::ImageView> previewImageView;
    std::shared_ptr<ui::ImageView> interpolationImageView;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<VTSliderReduced> m_first_slider;
    std::shared_ptr<VTSliderReduced> m_second_slider;
    std::shared_ptr<ui::Label> m_title_category;
    std::shared_ptr<ui::Label> m_title_filter;
    std::shared_ptr<ui::Label> m_loading_indicator_label;
    std::shared_ptr<ui::Button> m_random_button;
    std::shared_ptr<ui::Button> m_back_button;
    std::shared_ptr<ui::Button> m_forward_button;
    std::shared_ptr<ui::ImageView> bottomToolBarBackgroundImageView;
    std::shared_ptr<ui::View> bottomToolBarView;
    std::shared_ptr<ui::ImageView> topToolBarBackgroundImageView;
    std::shared_ptr<ui::Button> buttonMask;
    std::shared_ptr<ui::Button> buttonReverseMask;
    std::shared_ptr<ui::View> maskOptionsView;
    std::shared_ptr<ui::Button> buttonMaskOptions;
    std::shared_ptr<ui::Button> drawMaskButton;

protected:
    // Calls the owner, if it is still there.
    template <class Call>
    void tellOwner(Call&& call)
    {
        if (auto owner = m_owner.lock())
            call(*owner);
    }
    // Both track images of both sliders.
    void setSliderTrackImages(std::string_view normal, std::string_view selected);
    // Shows the slider for a present parameter with its range, value and
    // name; fades it out for an absent one. Answers whether it is shown.
    bool showSlider(VTSliderReduced& slider, PostProcessParameter* parameter, bool& hiddenFlag);
    // Runs `changes` in the "HideShowAnimation" when the sliders are shown and it is animated.
    void inSliderAnimation(bool animated, const std::function<void()>& changes);
    // Setting the sliders' values reports changes like a finger would: the
    // layout forgets them, so only a user's move renders.
    void forgetLayoutChanges() { m_first_slider_changed = m_second_slider_changed = false; }
    // Commits a moved slider into its parameter and asks for a new preview
    // (the end of every touch of the slider).
    virtual void commitSlider(VTSliderReduced& slider, PostProcessParameter* parameter, bool& changedFlag);
    // Whether the sliders are shown (the adjust panel can hide them).
    bool parametersVisible() const { return m_parametersVisible; }
    void setParametersVisible(bool on) { m_parametersVisible = on; }

    // Set by the slider layout: the slider has no parameter.
    bool m_first_slider_hidden = false;
    bool m_second_slider_hidden = false;

private:
    void showMaskButtonImage();
    void setUpArrowsAndRandom();
    void installShakeObserver();
    void removeShakeObserver();
    void writeEffectsParametersDefault();
    // Back and Forward: restore, step, disable the arrows, relayout.
    void stepThroughList(bool forward);

    std::weak_ptr<FilterPreviewVCDelegate> m_owner;
    PostProcessParameter* m_param1 = nullptr;
    PostProcessParameter* m_param2 = nullptr;
    bool m_presetPreview = false;
    bool m_canDifferResult = false;
    bool m_effectKeepsPhotoGeometry = true;
    bool m_first_slider_changed = false;
    bool m_second_slider_changed = false;
    bool m_parametersVisible = true;
    bool m_visibleRandom = false;
    float m_start_value1 = 0;
    float m_start_value2 = 0;
    std::string m_categoryName;
    bool m_shakeOn = false;
    bool m_havePreview = false;
    PostProcess* m_currentPP = nullptr;  // the owner's effect; the owner outlives the panel
    bool m_isEffectDrawingMode = false;
    gfx::ImageRef m_scaledOrigin;
    gfx::ImageRef m_scaledMask;
    bool m_applyMask = false;
    bool m_reverseMask = false;
    ui::Responder* m_shakeResponder = nullptr;  // the owner's; used only while the owner answers it
    fnd::ObservationToken m_shakeObservation;
};
