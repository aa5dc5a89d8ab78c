#include "GLPaintingViewController/VTPanZoomView.h"

#include "uikit/Device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// How much of the view stays over its superview while dragging, and the
// inset of the superview's bounds that a zoom must still reach.
constexpr gfx::Float kKeptOnScreen = 100;
constexpr gfx::Float kZoomInset = 100;
constexpr double kOrientationTurnSeconds = 0.3;

float degreesToRadians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

}  // namespace

VTPanZoomView::VTPanZoomView(const ui::Rect& frame) : GLView(frame) { initial_setup(); }

// The view begins no device orientation notifications, so it ends none
// either: ending them here would switch off a request another owner made.
VTPanZoomView::~VTPanZoomView() = default;

void VTPanZoomView::awakeFromNib()
{
    GLView::awakeFromNib();
    initial_setup();
}

void VTPanZoomView::initial_setup()
{
    m_image = nullptr;
    m_background_image = nullptr;
    m_image_view = nullptr;
    m_shadow_offset = gfx::Size{10, 10};
    m_scale = 1;
    m_scale_min = 0.3f;
    m_scale_max = 5;
    m_image_rotation_angle = 0;
    m_fit_rect = ui::Rect::null();
    m_orientation = 1;
    moveEnabled_ = false;
}

ui::Point VTPanZoomView::oriented(gfx::Float x, gfx::Float y) const
{
    switch (m_orientation) {
    case 2: return {-x, -y};
    case 3: return {-y, x};
    case 4: return {y, -x};
    default: return {x, y};
    }
}

void VTPanZoomView::touchesMoved(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    if (touches.empty())
        return;
    pan(*touches.anyObject());
    if (touches.count() == 2)
        pinch(*touches.all()[0], *touches.all()[1]);
}

void VTPanZoomView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (ui::Responder* next = nextResponder())
        next->touchesEnded(touches, event);
}

void VTPanZoomView::pan(const ui::Touch& touch)
{
    const ui::Point p = touch.locationInView(this), q = touch.previousLocationInView(this);
    gfx::Float dx = (p.x - q.x) * m_scale, dy = (p.y - q.y) * m_scale;
    if (const ui::View* parent = superview()) {
        const ui::Rect limits = parent->bounds();
        const ui::Rect moved = frame().offsetBy(dx, dy);
        // A negative separation counts as less than the minimum too.
        if (limits.maxX() - moved.minX() < kKeptOnScreen || moved.maxX() - limits.minX() < kKeptOnScreen)
            dx = 0;
        if (limits.maxY() - moved.minY() < kKeptOnScreen || moved.maxY() - limits.minY() < kKeptOnScreen)
            dy = 0;
    }
    setCenter(ui::Point{center().x + dx, center().y + dy});
}

void VTPanZoomView::pinch(const ui::Touch& first, const ui::Touch& second)
{
    const ui::Point p0 = first.locationInView(this), p1 = second.locationInView(this);
    const ui::Point q0 = first.previousLocationInView(this), q1 = second.previousLocationInView(this);
    const gfx::Float before = std::hypot(q0.x - q1.x, q0.y - q1.y);
    const gfx::Float after = std::hypot(p0.x - p1.x, p0.y - p1.y);
    // Fingers that started on one point give no ratio.
    if (before <= 0)
        return;
    zoomAbout(ui::Point{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, float(after / before));
}

bool VTPanZoomView::scrollWheel(const ui::ScrollWheel& wheel)
{
    const float factor = wheel.zoomFactor();
    return factor != 1 && zoomAbout(convertPointFromView(wheel.location, nullptr), factor);
}

bool VTPanZoomView::zoomAbout(ui::Point m, float factor)
{
    const ui::Size size = bounds().size;
    // A view without area has no anchor.
    if (!(factor > 0) || size.width <= 0 || size.height <= 0)
        return false;

    // Zoom about the point: the anchor moves there, and the position with
    // it, so that the view does not jump.
    const ui::Point oldAnchor = layer().anchorPoint();
    layer().setAnchorPoint(ui::Point{m.x / size.width, m.y / size.height});
    const gfx::Float kx = m.x - size.width * oldAnchor.x, ky = m.y - size.height * oldAnchor.y;
    const ui::Point shift = oriented(m_scale * kx, m_scale * ky);
    const ui::Point position = layer().position();
    layer().setPosition(ui::Point{position.x + shift.x, position.y + shift.y});

    const float previous = m_scale;
    float zoom = m_scale * factor;
    zoom = std::min(zoom, m_scale_max);
    zoom = std::max(zoom, m_scale_min);
    m_scale = zoom;
    layer().setAffineTransform(gfx::AffineTransform::makeScale(zoom, zoom));

    if (const ui::View* parent = superview()) {
        const ui::Rect reach = parent->bounds().insetBy(kZoomInset, kZoomInset);
        if (!frame().intersects(reach))
            setScale(previous);
    }
    return m_scale != previous;
}

void VTPanZoomView::setScale(float scale)
{
    if (!(scale > m_scale_min && scale < m_scale_max))
        return;
    const float ratio = scale / m_scale;
    m_scale = scale;
    setTransform(transform().scaledBy(ratio, ratio));
}

void VTPanZoomView::setImage(const gfx::ImageRef& image)
{
    if (image == m_image)
        return;
    m_image = image;
    if (m_image_view)
        m_image_view->setImage(image);
    fit_image();
}

void VTPanZoomView::setBackground_image(const gfx::ImageRef& image)
{
    if (image == m_background_image)
        return;
    m_background_image = image;
    layer().setContents(image);
}

void VTPanZoomView::fit_image()
{
    if (!m_image)
        return;
    const ui::Rect rect = m_fit_rect.isNull() ? bounds() : m_fit_rect;
    ui::Size picture = m_image->size();
    if (m_orientation == 3 || m_orientation == 4)
        std::swap(picture.width, picture.height);
    if (picture.width <= 0 || picture.height <= 0 || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    if (m_image_view)
        m_image_view->layer().setAnchorPoint(ui::Point{0.5f, 0.5f});

    // A picture of the rectangle's own proportions takes the width branch.
    const bool wider = picture.width / picture.height >= rect.size.width / rect.size.height;
    const gfx::Float side = wider ? picture.width : picture.height;
    const float zoom = float((wider ? rect.size.width : rect.size.height) / side);
    if (zoom < m_scale_min)
        m_scale_min /= 2;
    if (zoom <= 1)
        m_scale_min = float((wider ? 320 : 256) / side / 2);
    setScale(zoom);

    if (m_image_view) {
        const ui::Size half = m_image_view->bounds().size;
        const ui::Point offset =
            oriented(zoom * (half.width / 2 - picture.width / 2), zoom * (half.height / 2 - picture.height / 2));
        m_image_view->setCenter(ui::Point{rect.midX() + offset.x, rect.midY() + offset.y});
    }
}

void VTPanZoomView::on_device_orientation_changed()
{
    const int device = int(ui::Device::currentDevice().orientation());
    if (device < 1 || device > 4 || device == m_orientation)
        return;
    m_orientation = device;
    static constexpr float kTargetDegrees[] = {0, 180, 90, -90};
    const float turn = kTargetDegrees[device - 1] - m_image_rotation_angle * 180 / std::numbers::pi_v<float>;
    ui::View::animate(kOrientationTurnSeconds, [this, turn] { rotate_image(turn); });
    fit_image();
}

void VTPanZoomView::rotate_image(float degrees)
{
    const float radians = degreesToRadians(degrees);
    m_image_rotation_angle += radians;
    if (m_image_view)
        m_image_view->setTransform(m_image_view->transform().rotatedBy(radians));
}
