#include "ZoomViewController/ZoomViewController.h"

#include <cmath>

namespace {

// A drag keeps this much of the view inside the limit on every side, and a
// zoom must leave the view touching the bounds inset by as much.
constexpr gfx::Float kKeptInside = 100;
constexpr double kScaleSeconds = 0.3;

gfx::Float distance(ui::Point a, ui::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

ZoomViewController::ZoomViewController(std::string nibName) : ViewController(std::move(nibName)) { initial_setup(); }

void ZoomViewController::initial_setup()
{
    m_controlled_view = nullptr;
    m_scale = 1;
    m_scale_max = 3;
    m_scale_min = 1;
    m_ignore_touches = false;
    m_allow_scale_change = true;
    m_constrain_rect = ui::Rect::null();
}

void ZoomViewController::setScale(float scale)
{
    const float ratio = scale / m_scale;
    m_scale = scale;
    if (m_controlled_view)
        m_controlled_view->setTransform(m_controlled_view->transform().scaledBy(ratio, ratio));
}

void ZoomViewController::setScale(float scale, bool animated)
{
    if (animated)
        ui::View::animate(kScaleSeconds, [this, scale] { setScale(scale); });
    else
        setScale(scale);
}

void ZoomViewController::setScale_with_bounds_test(float scale)
{
    if (scale < m_scale_max)
        setScale(scale);
}

void ZoomViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    if (m_ignore_touches || !m_controlled_view)
        return;
    if (touches.count() == 2 && m_allow_scale_change)
        zoom(*touches.all()[0], *touches.all()[1]);
    else if (touches.count() == 1)
        drag(*touches.all()[0]);
}

void ZoomViewController::zoom(const ui::Touch& first, const ui::Touch& second)
{
    const ui::View* root = view().get();
    const gfx::Float before = distance(first.previousLocationInView(root), second.previousLocationInView(root));
    // Fingers that began on one point give no ratio.
    if (before <= 0)
        return;
    const gfx::Float after = distance(first.locationInView(root), second.locationInView(root));
    const float previous = m_scale;
    setScale_with_bounds_test(float(after / before) * m_scale);
    if (!m_controlled_view->frame().intersects(root->bounds().insetBy(kKeptInside, kKeptInside)))
        setScale(previous);
}

void ZoomViewController::drag(const ui::Touch& touch)
{
    const ui::View* root = view().get();
    const ui::Point p = touch.locationInView(root), q = touch.previousLocationInView(root);
    gfx::Float dx = p.x - q.x, dy = p.y - q.y;
    const ui::Rect moved = m_controlled_view->frame().offsetBy(dx, dy);
    const ui::Rect limit = !m_constrain_rect.isNull() && !m_allow_scale_change ? m_constrain_rect : root->bounds();
    if (limit.maxY() - moved.minY() < kKeptInside || moved.maxY() - limit.minY() < kKeptInside)
        dy = 0;
    if (limit.maxX() - moved.minX() < kKeptInside || moved.maxX() - limit.minX() < kKeptInside)
        dx = 0;
    const ui::Point c = m_controlled_view->center();
    m_controlled_view->setCenter(ui::Point{c.x + dx, c.y + dy});
}
