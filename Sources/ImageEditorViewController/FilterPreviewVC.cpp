#include "ImageEditorViewController/FilterPreviewVC.h"

#include "ImageEditorViewController/FilterPreviewMaskBlend.h"
#include "ImageEditorViewController/FilterPreviewVCInterface.h"

#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "foundation/UserDefaults.h"

#include <tuple>

namespace {

constexpr double kHideShowDuration = 0.2;
constexpr double kInterpolationDuration = 0.5;
constexpr ui::Float kDisabledImageAlpha = 0.4f;
const ui::Rect kFirstSliderOfTwo(204, 11, 308, 38);
const ui::Rect kFirstSliderAlone(204, 30, 308, 38);

void setHiddenAndFaded(ui::View& view, bool hidden)
{
    view.setAlpha(hidden ? 0 : 1);
    view.setHidden(hidden);
}

}  // namespace

FilterPreviewVC::FilterPreviewVC(std::string nibName) : ui::ViewController(std::move(nibName))
{
    registerFilterPreviewVCInterface();
}

FilterPreviewVC::~FilterPreviewVC() = default;

void FilterPreviewVC::setSliderTrackImages(std::string_view normal, std::string_view selected)
{
    for (VTSliderReduced* slider : {m_first_slider.get(), m_second_slider.get()})
        slider->reInitializeSliderWithBkgImageName(std::string(normal), std::string(selected));
}

void FilterPreviewVC::viewDidLoad()
{
    setSliderTrackImages(VTSlider::kTrackImageName, VTSlider::kTrackActiveImageName);
    // The adjust filter's panel does the rest of its set-up itself.
    if (dynamic_cast<PP_SuperFilter*>(m_currentPP))
        return;
    showMaskButtonImage();
    m_reverseMask = fnd::UserDefaults::standard().boolForKey(kReversedMaskKey);
    m_isEffectDrawingMode = false;
    m_parametersVisible = true;
    for (ui::ImageView* preview : {previewImageView.get(), interpolationImageView.get()}) {
        preview->setContentMode(ui::ContentMode::ScaleAspectFit);
        preview->setBackgroundColor(ui::Color::clear());
    }
    validateSlidersAnimated(false);
    setUpArrowsAndRandom();
    if (m_visibleRandom)
        installShakeObserver();
}

void FilterPreviewVC::showMaskButtonImage()
{
    // The button shows the action it would take.
    buttonMask->setImage(gfx::Image::named(m_applyMask ? kDisableMaskImageName : kEnableMaskImageName));
}

void FilterPreviewVC::setUpArrowsAndRandom()
{
    m_random_button->setHidden(true);
    if (m_visibleRandom) {
        m_random_button->setHidden(false);
        m_back_button->setHidden(true);
        m_forward_button->setHidden(true);
        return;
    }
    for (ui::Button* arrow : {m_back_button.get(), m_forward_button.get()}) {
        arrow->setHidden(m_presetPreview);
        if (m_presetPreview)
            arrow->setEnabled(false);
    }
    topToolBarBackgroundImageView->setImage(m_presetPreview ? gfx::ImageRef()
                                                            : gfx::Image::named(kTopBarWithArrowsImageName));
}

void FilterPreviewVC::installShakeObserver()
{
    auto owner = m_owner.lock();
    ui::Responder* responder = owner ? owner->shakeResponder() : nullptr;
    if (!responder || !fnd::UserDefaults::standard().boolForKey(OptionsViewControllerShakeKey))
        return;
    responder->becomeFirstResponder();
    m_shakeResponder = responder;
    m_shakeOn = true;
    m_shakeObservation = fnd::NotificationCenter::defaultCenter().observe(
        KestrovaViewShakeEnded, responder,
        [this](const fnd::Notification&) { randomButtonClick(m_random_button.get()); });
}

void FilterPreviewVC::removeShakeObserver()
{
    if (!m_shakeOn)
        return;
    if (m_owner.lock())
        m_shakeResponder->resignFirstResponder();
    m_shakeObservation = {};
    m_shakeResponder = nullptr;
    m_shakeOn = false;
}

void FilterPreviewVC::setPresetPreview(bool on)
{
    const bool changed = on != m_presetPreview;
    if (on && !m_presetPreview)
        validateSlidersAnimated(true);
    m_presetPreview = on;
    if (!isViewLoaded())
        return;
    validateDrawMaskAvailability();
    // Back and Forward step through the effects of the browsed list: a
    // preset has none to step to, whichever panel it took over.
    if (changed)
        setUpArrowsAndRandom();
}

void FilterPreviewVC::inSliderAnimation(bool animated, const std::function<void()>& changes)
{
    const bool animate = m_parametersVisible && animated;
    if (animate) {
        ui::View::beginAnimations("HideShowAnimation");
        ui::View::setAnimationDuration(kHideShowDuration);
    }
    changes();
    if (animate)
        ui::View::commitAnimations();
}

bool FilterPreviewVC::showSlider(VTSliderReduced& slider, PostProcessParameter* parameter, bool& hiddenFlag)
{
    hiddenFlag = parameter == nullptr;
    setHiddenAndFaded(slider, hiddenFlag);
    if (!parameter)
        return false;
    slider.setMinimumValue(parameter->min_value());
    slider.setMaximumValue(parameter->max_value());
    slider.setFilled_track_image(gfx::Image::named(kFilledTrackImageName));
    slider.setValue(parameter->value());
    slider.setSliderTitle(parameter->name());
    return true;
}

void FilterPreviewVC::validateSlidersAnimated(bool animated)
{
    if (!isViewLoaded())
        return;
    m_title_filter->setText(title());
    m_title_category->setText(m_categoryName);
    inSliderAnimation(animated, [&] {
        if (m_param1)
            m_start_value1 = m_param1->value();
        if (m_param2)
            m_start_value2 = m_param2->value();
        const bool first = showSlider(*m_first_slider, m_param1, m_first_slider_hidden);
        const bool second = showSlider(*m_second_slider, m_param2, m_second_slider_hidden);
        if (first)
            m_first_slider->setFrame(second ? kFirstSliderOfTwo : kFirstSliderAlone);
        ui::Rect name = m_title_filter->frame();
        name.size.width = kNameLabelWidth;
        m_title_filter->setFrame(name);
    });
    validateDrawMaskAvailability();
    forgetLayoutChanges();
}

void FilterPreviewVC::restoreSliders()
{
    if (m_param1)
        m_param1->setValue(m_start_value1);
    if (m_param2)
        m_param2->setValue(m_start_value2);
}

void FilterPreviewVC::commitMovedSliders()
{
    for (auto [slider, parameter, changed] : {std::tuple(m_first_slider.get(), m_param1, &m_first_slider_changed),
                                              std::tuple(m_second_slider.get(), m_param2, &m_second_slider_changed)}) {
        if (*changed && parameter)
            parameter->setValue(slider->value());
        *changed = false;
    }
}

void FilterPreviewVC::validateArrows()
{
    auto owner = m_owner.lock();
    if (!owner || !isViewLoaded())
        return;
    m_back_button->setEnabled(owner->on_filter_preview_can_back_click(*this));
    m_forward_button->setEnabled(owner->on_filter_preview_can_forward_click(*this));
}

void FilterPreviewVC::writeEffectsParametersDefault()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(isVisibleParameters(), kEffectsParametersKey);
    defaults.synchronize();
}

void FilterPreviewVC::on_btn_apply_filter()
{
    removeShakeObserver();
    writeEffectsParametersDefault();
    if (m_presetPreview)
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_preset_preview_apply(*this); });
    else
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_apply(*this); });
}

void FilterPreviewVC::on_btn_cancel()
{
    removeShakeObserver();
    writeEffectsParametersDefault();
    restoreSliders();
    m_isEffectDrawingMode = false;
    if (m_presetPreview)
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_preset_preview_cancel(*this); });
    else
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_cancel(*this); });
}

void FilterPreviewVC::first_slider_value_changed(ui::Control* /*sender*/) { m_first_slider_changed = true; }
void FilterPreviewVC::second_slider_value_changed(ui::Control* /*sender*/) { m_second_slider_changed = true; }

void FilterPreviewVC::commitSlider(VTSliderReduced& slider, PostProcessParameter* parameter, bool& changedFlag)
{
    if (!changedFlag)
        return;
    if (parameter)
        parameter->setValue(slider.value());
    tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_param_did_change(*this); });
    changedFlag = false;
}

void FilterPreviewVC::first_slider_touch_up_inside(ui::Control* /*sender*/)
{
    commitSlider(*m_first_slider, m_param1, m_first_slider_changed);
}

void FilterPreviewVC::second_slider_touch_up_inside(ui::Control* /*sender*/)
{
    commitSlider(*m_second_slider, m_param2, m_second_slider_changed);
}

void FilterPreviewVC::stepThroughList(bool forward)
{
    // A change that was not applied is dropped when the user steps away.
    restoreSliders();
    if (forward)
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_forward_clicked(*this); });
    else
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_back_clicked(*this); });
    m_back_button->setEnabled(false);
    m_forward_button->setEnabled(false);
    validateSlidersAnimated(true);
}

void FilterPreviewVC::backButtonClick(ui::Control* /*sender*/) { stepThroughList(false); }
void FilterPreviewVC::forwardButtonClick(ui::Control* /*sender*/) { stepThroughList(true); }

void FilterPreviewVC::randomButtonClick(ui::Control* /*sender*/)
{
    if (!m_random_button->isEnabled() || m_random_button->isHidden())
        return;
    restoreSliders();
    m_random_button->setEnabled(false);
    tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_random_clicked(*this); });
    validateSlidersAnimated(true);
}

void FilterPreviewVC::buttonMaskTouch(ui::Control* /*sender*/)
{
    m_applyMask = !m_applyMask;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(m_applyMask, kMaskEnabledKey);
    defaults.synchronize();
    showMaskButtonImage();
}

void FilterPreviewVC::buttonReverseTouch(ui::Control* /*sender*/)
{
    m_reverseMask = g_tex_direction != 0;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(m_reverseMask, kReversedMaskKey);
    defaults.synchronize();
}

void FilterPreviewVC::buttonDrawTouch(ui::Control* /*sender*/)
{
    m_isEffectDrawingMode = true;
    tellOwner([](FilterPreviewVCDelegate& o) { o.showGLPaintingAnimated(true); });
}

void FilterPreviewVC::buttonMaskOptionsTouch(ui::Control* sender) { buttonDrawTouch(sender); }

void FilterPreviewVC::setPreviewImage(gfx::ImageRef image)
{
    if (!previewImageView->image() && m_parametersVisible) {
        // Make room above the sliders for the fitted picture.
        const ui::Point centre = previewImageView->center();
        previewImageView->setCenter({centre.x, centre.y - VTSlider::kHeight / 2});
    }
    interpolationImageView->setImage(previewImageView->image());
    previewImageView->setImage(std::move(image));
    validateArrows();
    m_random_button->setEnabled(true);
    interpolationImageView->setAlpha(1);
    previewImageView->setAlpha(0);
    ui::View::beginAnimations("InterpolationAnimation");
    ui::View::setAnimationDuration(kInterpolationDuration);
    previewImageView->setAlpha(1);
    interpolationImageView->setAlpha(0);
    ui::View::commitAnimations();
}

void FilterPreviewVC::showLoadingIndicator()
{
    activityIndicator->setHidden(false);
    activityIndicator->startAnimating();
    m_loading_indicator_label->setHidden(previewImageView->image() != nullptr);
}

void FilterPreviewVC::hideLoadingIndicator()
{
    activityIndicator->stopAnimating();
    activityIndicator->setHidden(true);
    m_loading_indicator_label->setHidden(true);
}

bool FilterPreviewVC::offersMaskPainting() const
{
    return m_effectKeepsPhotoGeometry && m_categoryName != kFramesCategoryName && !m_presetPreview;
}

void FilterPreviewVC::validateDrawMaskAvailability()
{
    if (!buttonMaskOptions)
        return;
    const bool painting = offersMaskPainting();
    for (ui::Button* opener : {drawMaskButton.get(), buttonMaskOptions.get()})
        opener->setEnabled(painting);
    const bool maskApplies = m_presetPreview || m_effectKeepsPhotoGeometry;
    for (ui::Button* control : {buttonMask.get(), buttonReverseMask.get()})
        control->setEnabled(maskApplies);
    // The switch shows a picture, not a title: faded, it reads as off.
    buttonMask->setAlpha(maskApplies ? 1 : kDisabledImageAlpha);
}

gfx::BitmapContextRef FilterPreviewVC::createRGBABitmapContextWithWidth(int width, int height)
{
    return createRGBABitmapContext(width, height);
}

gfx::ImageRef FilterPreviewVC::imageFromSoftwareRenderResultOfImageA(const gfx::ImageRef& imageA,
                                                                     const gfx::ImageRef& imageB,
                                                                     const gfx::ImageRef& mask, bool reversed)
{
    return imageFromSoftwareRenderResult(imageA, imageB, mask, reversed);
}
