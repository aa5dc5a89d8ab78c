#pragma once

#include "uikit/Touch.h"
#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <string>

// A controller that zooms its controlled view with two fingers (by its
// transform) and drags it with one (by its centre), keeping it on screen.
class ZoomViewController : public ui::ViewController {
public:
    explicit ZoomViewController(std::string nibName = {});

    const ui::ViewRef& controlled_view() const { return m_controlled_view; }
    // Virtual: a subclass may also put the view on screen.
    virtual void setControlled_view(ui::ViewRef view) { m_controlled_view = std::move(view); }
    float scale() const { return m_scale; }
    // Stores the factor and scales the controlled view's transform by
    // new / old; no bounds are tested. Virtual: every zoom goes through it,
    // so a subclass that limits it limits the pinch too.
    virtual void setScale(float scale);
    void setScale(float scale, bool animated);
    // Applies the factor only below scale_max.
    void setScale_with_bounds_test(float scale);
    float scale_max() const { return m_scale_max; }
    void setScale_max(float value) { m_scale_max = value; }
    // Kept for subclasses: the zoom itself does not test it.
    float scale_min() const { return m_scale_min; }
    void setScale_min(float value) { m_scale_min = value; }
    bool ignore_touches() const { return m_ignore_touches; }
    void setIgnore_touches(bool on) { m_ignore_touches = on; }
    bool allow_scale_change() const { return m_allow_scale_change; }
    void setAllow_scale_change(bool on) { m_allow_scale_change = on; }
    // Where a drag may take the view while zooming is off; null: the view's bounds.
    ui::Rect constrain_rect() const { return m_constrain_rect; }
    void setConstrain_rect(const ui::Rect& rect) { m_constrain_rect = rect; }

    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    void initial_setup();
    void zoom(const ui::Touch& first, const ui::Touch& second);
    void drag(const ui::Touch& touch);

    ui::ViewRef m_controlled_view;
    float m_scale = 1;
    float m_scale_max = 3;
    float m_scale_min = 1;
    bool m_ignore_touches = false;
    bool m_allow_scale_change = true;
    ui::Rect m_constrain_rect = ui::Rect::null();
};
