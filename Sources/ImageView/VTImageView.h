#pragma once

#include "ImageView/VTShadowImageView.h"

#include "uikit/Touch.h"
#include "uikit/View.h"

#include "foundation/ObservationToken.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

// Posted with the image view as object each time setScale applies a zoom.
inline constexpr std::string_view VTImageViewScaleDidChange = "VTImageViewScaleDidChange";

// The main screen's picture: one inner view showing the image at its pixel
// size, fitted into a rectangle by its transform, panned with one finger and
// pinched with two (the owner forwards its touch sets), cross-faded to each
// new image.
class VTImageView : public ui::View {
public:
    // The name of the animated change of image, whose end removes the old picture.
    static constexpr std::string_view kChangingImageAnimation = "VTImageViewAnimagedChangingImageAnimation";

    explicit VTImageView(const ui::Rect& frame = ui::Rect());
    ~VTImageView() override;
    void awakeFromNib() override;

    const gfx::ImageRef& image() const { return m_image; }
    // Shows the image and refits; the image already shown changes nothing.
    void setImage(const gfx::ImageRef& image);
    // Cross-fades from the old picture to the new one, which starts exactly
    // where and as large as the old one was.
    void setImage(const gfx::ImageRef& image, bool animated);
    // The old picture turns by `transform` into the new one's fitted place,
    // then the new one shows.
    void setImage(const gfx::ImageRef& image, bool animated, const ui::AffineTransform& transform);
    // Draws a picture over the current image's place, without refitting and
    // without changing `image`.
    void setPreviewImage(const gfx::ImageRef& image);

    const gfx::ImageRef& background_image() const { return m_background_image; }
    // Drawn as the contents of this view's own layer, behind the picture.
    void setBackground_image(const gfx::ImageRef& image);
    ui::Size shadow_offset() const { return m_shadow_offset; }
    void setShadow_offset(ui::Size offset);

    float scale() const { return m_scale; }
    // Applies a zoom strictly between scale_min and scale_max (either bound
    // itself is refused) and posts VTImageViewScaleDidChange.
    void setScale(float scale);
    float scale_min() const { return m_scale_min; }
    void setScale_min(float value) { m_scale_min = value; }
    float scale_max() const { return m_scale_max; }
    void setScale_max(float value) { m_scale_max = value; }
    // Where a fitted image is centred; the null rectangle means the bounds.
    ui::Rect fit_rect() const { return m_fit_rect; }
    void setFit_rect(const ui::Rect& rect) { m_fit_rect = rect; }

    const std::shared_ptr<VTShadowImageView>& image_view() const { return m_image_view; }
    // The previous picture while an animated change runs, else null.
    const std::shared_ptr<VTShadowImageView>& image_view_old() const { return m_image_view_old; }

    // Fits the image into the fit rectangle and centres it there.
    void fit_image();
    void fitImageAnimated(bool animated);

    // The touch sets the owner forwards from its own touch handlers: one
    // finger pans, two pinch about their midpoint; the end recentres the
    // anchor, and a double tap refits.
    using ui::View::touchesEnded;
    using ui::View::touchesMoved;
    void touchesMoved(const ui::TouchSet& touches);
    void touchesEnded(const ui::TouchSet& touches);

    // Scales the picture by `factor` about a point of this view, as a pinch
    // there would, within the zoom's limits and keeping the picture in
    // reach, but never below the fit: a zoom out that reaches it fits the
    // picture. True when the picture changed (the wheel zooms so).
    bool zoomAbout(ui::Point p, float factor);
    // A picture left below the fit (a pinch may leave it there, the wheel
    // never does) goes back to the fit, centred, with a double tap's refit
    // animation. True when it was below.
    bool springBackToFit();

    // Turns the picture by a number of degrees.
    void rotate_image(float degrees);
    float image_rotation_angle() const { return m_image_rotation_angle; }

    void on_device_orientation_changed() {}

private:
    void initial_setup();
    // Where a fit places the picture, and the scale that fits it there.
    ui::Rect fittingRect() const;
    float fittingScale() const;
    void pan(const ui::Touch& touch);
    void pinch(const ui::Touch& first, const ui::Touch& second);
    // zoomAbout without putting the anchor back: it stays at the point.
    bool scaleAbout(ui::Point p, float factor);
    // Moves the inner layer's anchor point to `anchor` (in its unit square)
    // and its position with it, so that the picture stays where it is.
    void moveAnchorKeepingPicture(ui::Point anchor);
    // Step 1-3 of an animated change: the current picture becomes the old
    // one and a copy of it the new current one, just below it.
    void beginChange(float alpha);
    // Opens the change's animation; its end removes `previous`.
    void beginChangeAnimation(VTShadowImageView* previous);
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    gfx::ImageRef m_image;
    gfx::ImageRef m_background_image;
    std::shared_ptr<VTShadowImageView> m_image_view;
    std::shared_ptr<VTShadowImageView> m_image_view_old;
    ui::Size m_shadow_offset;
    float m_scale = 1;
    float m_scale_min = 1;
    float m_scale_max = 1;
    ui::Rect m_fit_rect = ui::Rect::null();
    float m_image_rotation_angle = 0;
    bool m_generating_orientation = false;
    fnd::ObservationToken m_orientation_observation;  // declared last: ends before the rest
};
