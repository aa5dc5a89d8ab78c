#include "ImageEditorViewController/SuperFilterPreviewVC.h"

#include "ImageEditorViewController/SuperFilterPreviewVCInterface.h"

#include <optional>

namespace {

constexpr double kPanelHideShowDuration = 0.2;
const ui::Rect kPanelFirstSliderOfTwo(265, 11, 270, 38);
const ui::Rect kPanelFirstSliderAlone(265, 30, 270, 38);
// Under the first, in the same column: the two tracks line up.
const ui::Rect kPanelSecondSlider(265, 55, 270, 38);

// What each tab puts on the sliders.
struct Tab {
    PP_SuperFilter::Index first;
    std::optional<PP_SuperFilter::Index> second;
    std::string_view track;
    std::string_view trackOn;
};

const Tab& tab(int n)
{
    static const Tab kTabs[] = {
        {PP_SuperFilter::Contrast, PP_SuperFilter::Brightness, SuperFilterPreviewVC::kTrackImageName,
         SuperFilterPreviewVC::kTrackOnImageName},
        {PP_SuperFilter::Gamma, std::nullopt, SuperFilterPreviewVC::kTrackImageName,
         SuperFilterPreviewVC::kTrackOnImageName},
        {PP_SuperFilter::Hue, PP_SuperFilter::Saturation, SuperFilterPreviewVC::kHueTrackImageName,
         SuperFilterPreviewVC::kHueTrackOnImageName},
    };
    return kTabs[n - 1];
}

}  // namespace

SuperFilterPreviewVC::SuperFilterPreviewVC() : FilterPreviewVC(std::string(kInterfaceName))
{
    registerSuperFilterPreviewVCInterface();
}

SuperFilterPreviewVC::~SuperFilterPreviewVC() = default;

void SuperFilterPreviewVC::viewDidLoad()
{
    // The toolbar's own set-up stops after the ordinary track images, since
    // the effect is the adjust filter.
    FilterPreviewVC::viewDidLoad();
    // The panel's sliders are narrower than the effect toolbar's, and a
    // track is built for its slider's width: the frames first.
    m_first_slider->setFrame(kPanelFirstSliderOfTwo);
    m_second_slider->setFrame(kPanelSecondSlider);
    setSliderTrackImages(kTrackImageName, kTrackOnImageName);
    setParametersVisible(true);
    for (ui::ImageView* preview : {previewImageView.get(), interpolationImageView.get()}) {
        preview->setContentMode(ui::ContentMode::ScaleAspectFit);
        preview->setBackgroundColor(ui::Color::clear());
    }
    validateSlidersAnimated(false);
    hideLoadingIndicator();
    for (VTSliderReduced* slider : {m_first_slider.get(), m_second_slider.get()})
        slider->addTarget(this, &SuperFilterPreviewVC::sliderMoving, ui::ControlEventValueChanged);
    tab1Click(tab1Button.get());
}

void SuperFilterPreviewVC::validateSlidersAnimated(bool animated)
{
    if (!isViewLoaded())
        return;
    inSliderAnimation(animated, [&] {
        const bool first = showSlider(*m_first_slider, param1(), m_first_slider_hidden);
        const bool second = showSlider(*m_second_slider, param2(), m_second_slider_hidden);
        if (!parametersVisible()) {
            m_first_slider->setAlpha(0);
            m_second_slider->setAlpha(0);
        }
        if (first)
            m_first_slider->setFrame(second ? kPanelFirstSliderOfTwo : kPanelFirstSliderAlone);
        if (second)
            m_second_slider->setFrame(kPanelSecondSlider);
    });
    forgetLayoutChanges();
}

void SuperFilterPreviewVC::sliderMoving(ui::Control* sender)
{
    // Values set by the layout, or by a touch already ended, are not moves.
    const auto* slider = dynamic_cast<const VTSlider*>(sender);
    if (!slider || !slider->isTouchStarted() || !hasMovedSliders())
        return;
    tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_sliders_moving(*this); });
}

void SuperFilterPreviewVC::commitSlider(VTSliderReduced& /*slider*/, PostProcessParameter* /*parameter*/,
                                        bool& changedFlag)
{
    if (changedFlag)
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_sliders_moving(*this); });
}

void SuperFilterPreviewVC::openTab(int n)
{
    ui::Button* buttons[] = {tab1Button.get(), tab2Button.get(), tab3Button.get()};
    if (buttons[n - 1]->isSelected())
        return;
    for (int i = 0; i < 3; ++i)
        buttons[i]->setSelected(i == n - 1);
    if (!parametersVisible())
        on_hide_sliders_click();
    const Tab& t = tab(n);
    PP_SuperFilter* filter = superFilter();
    setParam1(filter ? filter->params()[t.first] : nullptr);
    setParam2(filter && t.second ? filter->params()[*t.second] : nullptr);
    m_first_slider->reInitializeSliderWithBkgImageName(std::string(t.track), std::string(t.trackOn));
    validateSlidersAnimated(true);
}

void SuperFilterPreviewVC::tab1Click(ui::Control* /*sender*/) { openTab(1); }
void SuperFilterPreviewVC::tab2Click(ui::Control* /*sender*/) { openTab(2); }
void SuperFilterPreviewVC::tab3Click(ui::Control* /*sender*/) { openTab(3); }

void SuperFilterPreviewVC::reset()
{
    if (PP_SuperFilter* filter = superFilter())
        filter->resetToDefaults();
    validateSlidersAnimated(true);
}

void SuperFilterPreviewVC::resetToDefaultsClick(ui::Control* /*sender*/)
{
    reset();
    tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_param_did_change(*this); });
}

void SuperFilterPreviewVC::on_hide_sliders_click()
{
    ui::View::beginAnimations("HideShowAnimation");
    ui::View::setAnimationDuration(kPanelHideShowDuration);
    if (parametersVisible()) {
        m_first_slider->setAlpha(0);
        m_second_slider->setAlpha(0);
        setParametersVisible(false);
    } else {
        if (!m_first_slider_hidden)
            m_first_slider->setAlpha(1);
        if (!m_second_slider_hidden)
            m_second_slider->setAlpha(1);
        setParametersVisible(true);
    }
    ui::View::commitAnimations();
    if (hideSlidersButton)
        hideSlidersButton->setTitle(parametersVisible() ? "Hide" : "Show");
}

void SuperFilterPreviewVC::on_btn_apply_filter()
{
    PP_SuperFilter* filter = superFilter();
    if (filter && (filter->haveChanges() || hasMovedSliders()))
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_apply(*this); });
    else
        tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_cancel(*this); });
}

void SuperFilterPreviewVC::on_btn_cancel()
{
    tellOwner([this](FilterPreviewVCDelegate& o) { o.on_filter_preview_cancel(*this); });
}

void SuperFilterPreviewVC::showLoadingIndicator()
{
    activityIndicator->setHidden(false);
    activityIndicator->startAnimating();
}

void SuperFilterPreviewVC::hideLoadingIndicator()
{
    activityIndicator->setHidden(true);
    activityIndicator->stopAnimating();
}
