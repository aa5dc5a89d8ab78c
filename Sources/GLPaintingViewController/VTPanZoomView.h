#pragma once

#include "gles/GLView.h"

#include "uikit/ImageView.h"
#include "uikit/Touch.h"

#include "graphics/Image.h"

#include <memory>

// A view the user drags with one finger and zooms with two, within limits
// that keep part of it on screen: the base of the mask painter's drawing
// surface, which hands it the touch moves that are not painting and reads its
// zoom to size the brush. A GL view, so that the painter's surface can show
// its renderbuffer; until one is given storage it draws nothing of its own.
//
// Also carries an image display (an image view fitted into a rectangle and
// turned with the device) that the painter never sets up.
class VTPanZoomView : public gles::GLView {
public:
    explicit VTPanZoomView(const ui::Rect& frame = ui::Rect());
    ~VTPanZoomView() override;

    void awakeFromNib() override;

    // One finger pans (two also pan, by one of them); exactly two also pinch.
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    // Passed on to the next responder.
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    // The wheel zooms about the pointer, as a pinch there would (the view
    // zooms and does not scroll, so a plain wheel zooms too).
    bool scrollWheel(const ui::ScrollWheel& wheel) override;

    float scale() const { return m_scale; }
    // Accepted only strictly between scale_min and scale_max; the transform
    // is then scaled further by new / old.
    void setScale(float scale);
    float scale_max() const { return m_scale_max; }
    void setScale_max(float value) { m_scale_max = value; }
    float scale_min() const { return m_scale_min; }
    void setScale_min(float value) { m_scale_min = value; }
    bool moveEnabled() const { return moveEnabled_; }
    void setMoveEnabled(bool on) { moveEnabled_ = on; }

    const gfx::ImageRef& image() const { return m_image; }
    // Gives the image to the image view and fits it.
    void setImage(const gfx::ImageRef& image);
    const gfx::ImageRef& background_image() const { return m_background_image; }
    // The picture becomes the layer's contents.
    void setBackground_image(const gfx::ImageRef& image);
    const std::shared_ptr<ui::ImageView>& image_view() const { return m_image_view; }
    void setImage_view(std::shared_ptr<ui::ImageView> view) { m_image_view = std::move(view); }
    ui::Rect fit_rect() const { return m_fit_rect; }
    void setFit_rect(const ui::Rect& rect) { m_fit_rect = rect; }

    // The device orientation the image is laid out for (1 to 4), and the
    // image view's accumulated rotation in radians.
    int orientation() const { return m_orientation; }
    float image_rotation_angle() const { return m_image_rotation_angle; }

    // Fits the image into fit_rect (the bounds when null) and sets the zoom.
    void fit_image();
    // Turns the image view to the device's orientation (1 to 4) when it changed.
    void on_device_orientation_changed();
    // Adds the angle (degrees) to the image view's rotation.
    void rotate_image(float degrees);

protected:
    gfx::ImageRef m_image;
    gfx::ImageRef m_background_image;
    std::shared_ptr<ui::ImageView> m_image_view;
    gfx::Size m_shadow_offset;
    float m_scale = 1;
    float m_scale_max = 5;
    float m_scale_min = 0.3f;
    float m_image_rotation_angle = 0;
    ui::Rect m_fit_rect;
    int m_orientation = 1;
    bool moveEnabled_ = false;

private:
    void initial_setup();
    void pan(const ui::Touch& touch);
    void pinch(const ui::Touch& first, const ui::Touch& second);
    // Scales by `factor` about the point (own space) within the limits;
    // true when the scale changed.
    bool zoomAbout(ui::Point m, float factor);
    // A vector in the view's own axes as the device holds it (orientation 1
    // to 4): (x, y), -(x, y), (-y, x) or (y, -x).
    ui::Point oriented(gfx::Float x, gfx::Float y) const;
};
