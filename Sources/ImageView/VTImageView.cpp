#include "ImageView/VTImageView.h"

#include "uikit/Device.h"

#include "foundation/NotificationCenter.h"

#include <cmath>

namespace {

constexpr ui::Point kCentreAnchor{0.5f, 0.5f};
constexpr double kChangeSeconds = 0.5;
constexpr double kRefitSeconds = 0.3;
// A drag keeps this much of the picture inside the view on the left, top and
// bottom, and more on the right, where the main screen's panels cover it.
constexpr gfx::Float kKeptInside = 100;
constexpr gfx::Float kKeptInsideRight = 370;
// A pinch must leave the picture touching the bounds inset by this much.
constexpr gfx::Float kPinchReach = 100;
// The smallest zoom after a fit keeps the picture about this wide (fitted by
// width) or tall (fitted by height), halved.
constexpr gfx::Float kMinimumFittedWidth = 320;
constexpr gfx::Float kMinimumFittedHeight = 256;

bool hasArea(const gfx::ImageRef& image) { return image && image->size().width > 0 && image->size().height > 0; }

gfx::Float distance(ui::Point a, ui::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

VTImageView::VTImageView(const ui::Rect& frame) : View(frame) { initial_setup(); }

VTImageView::~VTImageView()
{
    if (m_generating_orientation)
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
}

void VTImageView::awakeFromNib()
{
    View::awakeFromNib();
    initial_setup();
}

void VTImageView::initial_setup()
{
    m_shadow_offset = ui::Size{10, 10};
    m_scale = m_scale_min = m_scale_max = 1;
    m_fit_rect = ui::Rect::null();

    // Run again from awakeFromNib: the picture made by the constructor goes.
    if (m_image_view)
        m_image_view->removeFromSuperview();
    const ui::Rect b = bounds();
    m_image_view = std::make_shared<VTShadowImageView>(
        ui::Rect(b.minX() + b.width() / 4, b.minY() + b.height() / 4, b.width() / 2, b.height() / 2));
    m_image_view->setMultipleTouchEnabled(true);
    addSubview(m_image_view);

    if (!m_generating_orientation) {
        ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
        m_generating_orientation = true;
    }
    m_orientation_observation = fnd::NotificationCenter::defaultCenter().observe(
        ui::kDeviceOrientationDidChangeNotification, nullptr,
        [this](const fnd::Notification&) { on_device_orientation_changed(); });
}

// ---- images

void VTImageView::setImage(const gfx::ImageRef& image) { setImage(image, false); }

void VTImageView::setImage(const gfx::ImageRef& image, bool animated)
{
    if (image == m_image)
        return;
    // With no picture shown before (or none to show) there is nothing to
    // fade from: the start scale would divide by a width of zero.
    if (!animated || !hasArea(m_image) || !hasArea(image)) {
        m_image = image;
        m_image_view->setImage(image);
        fit_image();
        return;
    }
    if (m_image_view->layer().anchorPoint() != kCentreAnchor)
        fit_image();
    beginChange(1.0f);
    const std::shared_ptr<VTShadowImageView> previous = m_image_view_old;

    const float ratio = float(m_image->size().width / image->size().width);
    const float startScale = m_scale;
    m_image = image;
    m_image_view->setImage(image);
    fit_image();
    const ui::AffineTransform fitted = m_image_view->transform();
    const float fittedScale = m_scale;
    const ui::Point fittedPosition = m_image_view->layer().position();

    // The new picture starts exactly where and as large as the old one was.
    m_image_view->layer().setPosition(previous->layer().position());
    m_image_view->setTransform(ui::AffineTransform::makeScale(startScale * ratio, startScale * ratio));

    beginChangeAnimation(previous.get());
    m_image_view->setTransform(fitted);
    m_image_view->layer().setPosition(fittedPosition);
    previous->setTransform(ui::AffineTransform::makeScale(fittedScale / ratio, fittedScale / ratio));
    previous->layer().setPosition(fittedPosition);
    previous->setAlpha(0);
    View::commitAnimations();
}

void VTImageView::setImage(const gfx::ImageRef& image, bool animated, const ui::AffineTransform& transform)
{
    if (image == m_image)
        return;
    if (!animated || !hasArea(m_image) || !hasArea(image)) {
        setImage(image, false);
        return;
    }
    if (m_image_view->layer().anchorPoint() != kCentreAnchor)
        fit_image();
    beginChange(0.0f);
    const std::shared_ptr<VTShadowImageView> previous = m_image_view_old;

    m_image = image;
    m_image_view->setImage(image);
    fit_image();

    beginChangeAnimation(previous.get());
    previous->layer().setPosition(m_image_view->layer().position());
    previous->setTransform(m_image_view->transform().concat(transform));
    View::commitAnimations();
}

void VTImageView::beginChange(float alpha)
{
    if (m_image_view_old) {
        m_image_view_old->removeFromSuperview();
        m_image_view_old.reset();
    }
    const std::shared_ptr<VTShadowImageView> old = m_image_view;
    auto fresh = std::make_shared<VTShadowImageView>();
    fresh->setImage(old->image());
    fresh->setBounds(old->bounds());
    fresh->setCenter(old->center());
    fresh->setTransform(old->transform());
    fresh->setImage_size(old->image_size());
    fresh->setAlpha(alpha);
    fresh->setMultipleTouchEnabled(true);
    insertSubviewBelow(fresh, old.get());
    m_image_view_old = old;
    m_image_view = fresh;
}

void VTImageView::beginChangeAnimation(VTShadowImageView* previous)
{
    View::beginAnimations(std::string(kChangingImageAnimation), previous);
    View::setAnimationDuration(kChangeSeconds);
    View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    View::setAnimationDelegate(this);
    View::setAnimationDidStopSelector(&VTImageView::animationDidStop);
}

// The context is the old picture of the change that ended: a change started
// meanwhile has already removed that one, and its own old picture stays.
void VTImageView::animationDidStop(const std::string& animationID, bool /*finished*/, void* context)
{
    if (animationID != kChangingImageAnimation || !m_image_view_old || m_image_view_old.get() != context)
        return;
    m_image_view_old->removeFromSuperview();
    m_image_view_old.reset();
    m_image_view->setAlpha(1.0f);
}

void VTImageView::setPreviewImage(const gfx::ImageRef& image) { m_image_view->setPreviewImage(image); }

void VTImageView::setBackground_image(const gfx::ImageRef& image)
{
    m_background_image = image;
    layer().setContents(image);
}

void VTImageView::setShadow_offset(ui::Size offset)
{
    m_shadow_offset = offset;
    m_image_view->setShadow_offset(offset);
}

// ---- zoom and fit

void VTImageView::setScale(float scale)
{
    if (!(scale > m_scale_min && scale < m_scale_max))
        return;
    const float ratio = scale / m_scale;
    m_scale = scale;
    m_image_view->setTransform(m_image_view->transform().scaledBy(ratio, ratio));
    fnd::NotificationCenter::defaultCenter().post(std::string(VTImageViewScaleDidChange), this);
}

void VTImageView::fit_image()
{
    const ui::Size size = m_image_view->image_size();
    // An image without area has no fitting factor.
    if (!m_image || size.width <= 0 || size.height <= 0)
        return;
    m_image_view->layer().setAnchorPoint(kCentreAnchor);
    const ui::Rect r = fittingRect();
    const float fit = fittingScale();
    if (size.width / size.height > r.width() / r.height()) {
        if (fit < m_scale_min)
            m_scale_min /= 2;
        if (fit <= 1)
            m_scale_min = float(0.5f * kMinimumFittedWidth / size.width);
    } else {
        if (fit < m_scale_min)
            m_scale_min /= 2;
        if (fit <= 1)
            m_scale_min = float(0.5f * kMinimumFittedHeight / size.height);
    }
    setScale(fit);

    const ui::Size bs = m_image_view->bounds().size;
    const ui::Size margin = m_image_view->shadow_offset_to_pixels();
    m_image_view->setCenter(ui::Point{r.midX() + fit * (bs.width / 2 - size.width / 2 - margin.width),
                                      r.midY() + fit * (bs.height / 2 - size.height / 2 - margin.height)});
}

ui::Rect VTImageView::fittingRect() const { return m_fit_rect.isNull() ? bounds() : m_fit_rect; }

float VTImageView::fittingScale() const
{
    const ui::Size size = m_image_view->image_size();
    if (size.width <= 0 || size.height <= 0)
        return 0;
    const ui::Rect r = fittingRect();
    return float(std::min(r.width() / size.width, r.height() / size.height));
}

void VTImageView::fitImageAnimated(bool animated)
{
    if (animated)
        View::animate(kRefitSeconds, [this] { fit_image(); });
    else
        fit_image();
}

void VTImageView::rotate_image(float degrees)
{
    const float radians = degrees * 3.1415927f / 180;
    m_image_rotation_angle += radians;
    m_image_view->setTransform(m_image_view->transform().rotatedBy(radians));
}

// ---- touches

void VTImageView::touchesMoved(const ui::TouchSet& touches)
{
    if (touches.count() == 1)
        pan(*touches.all()[0]);
    else if (touches.count() == 2)
        pinch(*touches.all()[0], *touches.all()[1]);
}

void VTImageView::touchesEnded(const ui::TouchSet& touches)
{
    const ui::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    if (m_image_view->layer().anchorPoint() != kCentreAnchor)
        moveAnchorKeepingPicture(kCentreAnchor);
    if (touch->tapCount() == 2)
        fitImageAnimated(true);
}

void VTImageView::pan(const ui::Touch& touch)
{
    const ui::Point p = touch.locationInView(this), q = touch.previousLocationInView(this);
    gfx::Float dx = p.x - q.x, dy = p.y - q.y;
    const ui::Rect moved = m_image_view->frame().offsetBy(dx, dy);
    const ui::Rect b = bounds();
    if (moved.maxX() - b.minX() < kKeptInside || b.maxX() - moved.minX() < kKeptInsideRight)
        dx = 0;
    if (moved.maxY() - b.minY() < kKeptInside || b.maxY() - moved.minY() < kKeptInside)
        dy = 0;
    const ui::Point c = m_image_view->center();
    m_image_view->setCenter(ui::Point{c.x + dx, c.y + dy});
}

void VTImageView::pinch(const ui::Touch& first, const ui::Touch& second)
{
    const ui::Point c0 = first.locationInView(this), c1 = second.locationInView(this);
    const ui::Point p0 = first.previousLocationInView(this), p1 = second.previousLocationInView(this);
    const gfx::Float before = distance(p0, p1);
    // Fingers that began on one point give no ratio.
    if (before <= 0)
        return;
    // Zoom about the fingers' midpoint in the picture; the anchor stays
    // there until the fingers lift.
    scaleAbout(ui::Point{(c0.x + c1.x) / 2, (c0.y + c1.y) / 2}, float(distance(c0, c1) / before));
}

bool VTImageView::zoomAbout(ui::Point p, float factor)
{
    if (factor == 1)
        return false;
    // Zooming out stops at the fit: smaller, the picture would only shrink
    // off-centre in an area it no longer fills. Reaching it centres the
    // picture as a fit does.
    const float fit = fittingScale();
    if (factor < 1 && m_scale * factor <= fit) {
        const float scale = m_scale;
        const ui::Point centre = m_image_view->center();
        fit_image();
        return m_scale != scale || m_image_view->center() != centre;
    }
    // A zoom between touches leaves the anchor where touches expect it.
    const bool centred = m_image_view->layer().anchorPoint() == kCentreAnchor;
    const bool zoomed = scaleAbout(p, factor);
    if (centred && m_image_view->layer().anchorPoint() != kCentreAnchor)
        moveAnchorKeepingPicture(kCentreAnchor);
    return zoomed;
}

bool VTImageView::springBackToFit()
{
    // A small picture's fit may lie beyond the zoom's upper bound, which a
    // refit cannot reach either: such a picture stays as the pinch left it.
    const float fit = fittingScale();
    if (!(m_scale < fit && fit < m_scale_max))
        return false;
    fitImageAnimated(true);
    return true;
}

bool VTImageView::scaleAbout(ui::Point p, float factor)
{
    const ui::Rect inner = m_image_view->layer().bounds();
    // A picture without area has no anchor.
    if (!(factor > 0) || inner.width() <= 0 || inner.height() <= 0)
        return false;
    const ui::Point mid = convertPointToView(p, m_image_view.get());
    moveAnchorKeepingPicture(
        ui::Point{(mid.x - inner.minX()) / inner.width(), (mid.y - inner.minY()) / inner.height()});

    const float previous = m_scale;
    setScale(factor * m_scale);
    if (!m_image_view->frame().intersects(bounds().insetBy(kPinchReach, kPinchReach)))
        setScale(previous);
    return m_scale != previous;
}

void VTImageView::moveAnchorKeepingPicture(ui::Point anchor)
{
    ui::Layer& layer = m_image_view->layer();
    const ui::Size size = layer.bounds().size;
    const ui::Point old = layer.anchorPoint();
    const ui::Size shift =
        layer.affineTransform().apply(ui::Size{(anchor.x - old.x) * size.width, (anchor.y - old.y) * size.height});
    const ui::Point position = layer.position();
    layer.setAnchorPoint(anchor);
    layer.setPosition(ui::Point{position.x + shift.width, position.y + shift.height});
}
