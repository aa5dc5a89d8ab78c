#include "Controls/VTSlider.h"

#include "graphics/Font.h"

#include <cmath>

namespace {

constexpr ui::Float kStepButtonWidth = 38;
constexpr double kAnimatedSetDuration = 0.2;
constexpr float kInitialValue = 0.3f;
// The title is written above the knob's path, never under the knob: the knob
// drawn in the thumb image (its shadow included) reaches 12 points above its
// centre, which sits 1.5 above the track's middle, so the title ends 5.5
// points into a 38-high track.
constexpr ui::Float kTitleBottom = 5.5f;

ui::Size imageSize(const gfx::ImageRef& image) { return image ? image->size() : ui::Size{}; }

// A view that shows `image` over the whole of `parent`'s track, cut to its own frame.
std::shared_ptr<ui::View> makeTrackHalf(std::shared_ptr<ui::ImageView>& imageView, ui::Size trackSize)
{
    auto half = std::make_shared<ui::View>(ui::Rect(0, 0, 0, trackSize.height));
    half->setOpaque(false);
    half->setBackgroundColor(ui::Color::clear());
    half->setClipsToBounds(true);
    imageView = std::make_shared<ui::ImageView>(ui::Rect({0, 0}, trackSize));
    half->addSubview(imageView);
    return half;
}

}  // namespace

VTSlider::VTSlider(Passkey, const ui::Rect& frame) : ui::Control(ui::Rect(frame.origin, {frame.size.width, kHeight}))
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    // Every finger on the slider reaches it, so that a second one can be
    // recognised and ignored rather than silently taken for the first.
    setMultipleTouchEnabled(true);
}

std::shared_ptr<VTSlider> VTSlider::create(const ui::Rect& frame) { return build<VTSlider>(frame); }

void VTSlider::initializeSliderResources()
{
    setTrackImageNames(std::string(kTrackImageName), std::string(kTrackActiveImageName));
    initializeSlider();
}

void VTSlider::setTrackImageNames(std::string bkgImageName, std::string selectedBkgImageName)
{
    m_sliderBkgImageName = std::move(bkgImageName);
    m_sliderSelectedBkgImageName = std::move(selectedBkgImageName);
}

void VTSlider::initializeSlider()
{
    buildTrack(kStepButtonWidth, bounds().width() - 2 * kStepButtonWidth);
    buildStepButtons();
    resetRangeAndValue();
}

void VTSlider::buildTrack(ui::Float x, ui::Float width)
{
    const gfx::ImageRef track = gfx::Image::named(m_sliderBkgImageName);
    const ui::Size trackImageSize = imageSize(track);
    m_track_view = std::make_shared<ui::View>(ui::Rect(x, 0, width, trackImageSize.height));
    m_track_view->setOpaque(false);
    m_track_view->setBackgroundColor(ui::Color::clear());
    // The slider itself takes every touch and finds the part it landed on.
    m_track_view->setUserInteractionEnabled(false);
    addSubview(m_track_view);
    m_track_view->setCenter({bounds().midX(), bounds().midY()});
    const ui::Size trackSize = m_track_view->bounds().size;

    m_imageTrackView = std::make_shared<ui::ImageView>(ui::Rect({0, 0}, trackSize));
    m_imageTrackView->setImage(track);
    m_track_view->addSubview(m_imageTrackView);

    // The halves left and right of the thumb, over the track image.
    m_empty_track_view = makeTrackHalf(m_empty_track_image_view, trackSize);
    m_empty_track_image_view->setImage(m_empty_track_image);
    m_track_view->addSubview(m_empty_track_view);
    m_filled_track_view = makeTrackHalf(m_filled_track_image_view, trackSize);
    m_filled_track_image_view->setImage(m_filled_track_image);
    m_track_view->addSubview(m_filled_track_view);

    const gfx::Font titleFont = gfx::Font::systemFont(14);
    const ui::Float titleHeight = std::ceil(titleFont.lineHeight());
    const ui::Float titleBottom = kTitleBottom + (trackImageSize.height - kHeight) / 2;
    // Centred over the track as laid out, which may be narrower than its image.
    m_title_label = std::make_shared<ui::Label>(ui::Rect(0, titleBottom - titleHeight, trackSize.width, titleHeight));
    m_title_label->setBackgroundColor(ui::Color::clear());
    m_title_label->setTextColor(ui::Color::white());
    m_title_label->setTextAlignment(ui::TextAlignment::Center);
    m_title_label->setFont(titleFont);
    m_track_view->addSubview(m_title_label);

    m_thumb_size = {kStepButtonWidth, kHeight};
    m_thumb_image = gfx::Image::named(kThumbImageName);
    m_thumb_view = std::make_shared<ui::ImageView>(m_thumb_image);
    m_track_view->addSubview(m_thumb_view);
}

void VTSlider::buildStepButtons()
{
    m_min_button_image = gfx::Image::named(kMinButtonImageName);
    m_max_button_image = gfx::Image::named(kMaxButtonImageName);
    m_min_button_view = std::make_shared<ui::ImageView>(ui::Rect({0, -2}, m_thumb_size));
    m_max_button_view =
        std::make_shared<ui::ImageView>(ui::Rect({bounds().width() - kStepButtonWidth, -2}, m_thumb_size));
    for (const auto& [button, image] :
         {std::pair{m_min_button_view, m_min_button_image}, std::pair{m_max_button_view, m_max_button_image}}) {
        button->setContentMode(ui::ContentMode::Center);
        button->setImage(image);
        button->setUserInteractionEnabled(false);
        insertSubview(button, 0);
    }
}

void VTSlider::resetRangeAndValue()
{
    m_minimumValue = 0;
    m_maximumValue = 1;
    setValue(kInitialValue);
}

void VTSlider::reInitializeSliderWithBkgImageName(std::string bkgImageName, std::string selectedBkgImageName)
{
    setTrackImageNames(std::move(bkgImageName), std::move(selectedBkgImageName));
    initializeSlider();
}

void VTSlider::setValue(float value)
{
    // Written so that NaN is refused too.
    if (!(value >= m_minimumValue && value <= m_maximumValue))
        return;
    m_value = value;
    if (m_track_view) {
        const ui::Float x = value_to_track_x(value);
        placeTrackHalves(x);
        const ui::Float trackHeight = m_track_view->bounds().height();
        m_thumb_view->setCenter({std::round(x), std::round(trackHeight / 2) - 1.5f});
    }
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void VTSlider::placeTrackHalves(ui::Float x)
{
    const ui::Size track = m_track_view->bounds().size;
    m_filled_track_view->setFrame({0, 0, x, track.height});
    m_empty_track_view->setFrame({x, 0, track.width - x, track.height});
    // The empty half shows its part of a track-wide image.
    m_empty_track_image_view->setFrame({-x, 0, track.width, track.height});
}

void VTSlider::setValue(float value, bool animated)
{
    if (!(value >= m_minimumValue && value <= m_maximumValue))
        return;
    if (!animated) {
        setValue(value);
        return;
    }
    auto weak = weakSelf<VTSlider>();
    ui::View::animate(kAnimatedSetDuration, 0,
                      ui::AnimationOptionCurveLinear | ui::AnimationOptionBeginFromCurrentState, [weak, value] {
                          if (auto self = weak.lock())
                              self->setValue(value);
                      });
}

void VTSlider::setSliderTitle(std::string title)
{
    if (m_title_label)
        m_title_label->setText(std::move(title));
}

void VTSlider::setLabelTextColor(const ui::Color& color)
{
    if (m_title_label)
        m_title_label->setTextColor(color);
}

void VTSlider::setFilled_track_image(gfx::ImageRef image)
{
    m_filled_track_image = std::move(image);
    if (m_filled_track_image_view)
        m_filled_track_image_view->setImage(m_filled_track_image);
}

void VTSlider::setEmpty_track_image(gfx::ImageRef image)
{
    m_empty_track_image = std::move(image);
    if (m_empty_track_image_view)
        m_empty_track_image_view->setImage(m_empty_track_image);
}

ui::Float VTSlider::value_to_track_x(float value) const
{
    const ui::Float thumbWidth = imageSize(m_thumb_image).width;
    const ui::Float trackWidth = m_track_view ? m_track_view->bounds().width() : 0;
    return thumbWidth / 2 + (value - m_minimumValue) / (m_maximumValue - m_minimumValue) * (trackWidth - thumbWidth);
}

float VTSlider::track_x_to_value(ui::Float x) const
{
    const ui::Float thumbWidth = imageSize(m_thumb_image).width;
    const ui::Rect track = m_track_view ? m_track_view->bounds() : ui::Rect();
    return m_minimumValue +
        (m_maximumValue - m_minimumValue) * float((x - thumbWidth / 2 - track.origin.x) / (track.width() - thumbWidth));
}

float VTSlider::clamped(float value) const
{
    return value < m_minimumValue ? m_minimumValue : (value > m_maximumValue ? m_maximumValue : value);
}

bool VTSlider::is_touch(const ui::Touch& touch, const ui::View* view)
{
    return view && view->bounds().contains(touch.locationInView(view));
}

bool VTSlider::isTouchStarted() const
{
    return m_thumb_dragging || m_min_button_start || m_max_button_start || m_track_start;
}

void VTSlider::showTrackImage(bool selected)
{
    if (m_imageTrackView)
        m_imageTrackView->setImage(gfx::Image::named(selected ? m_sliderSelectedBkgImageName : m_sliderBkgImageName));
}

void VTSlider::markTouchStart(const ui::Touch& touch)
{
    if (is_touch(touch, m_thumb_view.get()))
        m_thumb_dragging = true;
    else if (is_touch(touch, m_min_button_view.get()))
        m_min_button_start = true;
    else if (is_touch(touch, m_max_button_view.get()))
        m_max_button_start = true;
    else if (is_touch(touch, m_track_view.get()))
        m_track_start = true;
}

void VTSlider::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& event)
{
    const ui::TouchSet mine = event.touchesForView(this);
    if (mine.count() != 1)
        return;
    showTrackImage(true);
    markTouchStart(*mine.anyObject());
}

void VTSlider::touchesMoved(const ui::TouchSet& /*touches*/, const ui::Event& event)
{
    const ui::TouchSet mine = event.touchesForView(this);
    if (mine.count() != 1)
        return;
    const ui::Touch& touch = *mine.anyObject();
    if (m_thumb_dragging) {
        const float value = clamped(track_x_to_value(touch.locationInView(m_track_view.get()).x));
        if (value != m_value)
            setValue(value);
        return;
    }
    const ui::View* startView = m_min_button_start ? m_min_button_view.get()
        : m_max_button_start                       ? m_max_button_view.get()
        : m_track_start                            ? m_track_view.get()
                                                   : nullptr;
    if (startView)
        showTrackImage(is_touch(touch, startView));
}

void VTSlider::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event& event)
{
    const ui::TouchSet mine = event.touchesForView(this);
    if (mine.count() == 1) {
        const ui::Touch& touch = *mine.anyObject();
        const float step = 0.1f * (m_maximumValue - m_minimumValue);
        bool haveTarget = true;
        float target = m_value;
        if (is_touch(touch, m_min_button_view.get()))
            target = m_value - step;
        else if (is_touch(touch, m_max_button_view.get()))
            target = m_value + step;
        else if (is_touch(touch, m_track_view.get()))
            target = track_x_to_value(touch.locationInView(this).x - m_track_view->frame().origin.x);
        else
            haveTarget = false;
        target = clamped(target);
        if (haveTarget && target != m_value)
            setValue(target, true);
        showTrackImage(false);
    }
    drag_end();
}

void VTSlider::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/)
{
    showTrackImage(false);
    touchesCanceled();
}

void VTSlider::drag_end()
{
    m_thumb_dragging = false;
    m_min_button_start = false;
    m_max_button_start = false;
    m_track_start = false;
    sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

void VTSlider::drawRect(const ui::Rect& /*rect*/)
{
    // Everything the slider shows is in its subviews.
}
