#pragma once

#include "uikit/Control.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

// The editor's own slider: an image track with a title written over it, a
// thumb, and at both ends a step button that moves the value by a tenth of
// the range. It reports through control events: value changed whenever the
// value is set (by code or by touch), touch up inside whenever a touch ends,
// wherever it ends.
//
// Always 38 points high. Made with create() (or VTSliderReduced::create()),
// which builds the views once the object is shared, so the variant's own
// initializeSlider() runs.
class VTSlider : public ui::Control {
public:
    static constexpr ui::Float kHeight = 38;
    static constexpr std::string_view kTrackImageName = "vtslider_track.png";
    static constexpr std::string_view kTrackActiveImageName = "vtslider_track_active.png";
    static constexpr std::string_view kThumbImageName = "vtslider_thumb_default.png";
    static constexpr std::string_view kMinButtonImageName = "vtslider_min_button_default.png";
    static constexpr std::string_view kMaxButtonImageName = "vtslider_max_button_default.png";

    // The frame's origin and width are kept, its height becomes 38. Interface
    // builders make their sliders this way too.
    static std::shared_ptr<VTSlider> create(const ui::Rect& frame);

    // Sets the track image names and builds the views.
    virtual void initializeSliderResources();
    // Builds the views from the track image names; the range becomes 0 .. 1
    // and the value 0.3.
    virtual void initializeSlider();
    // Re-skins the slider: new track images (normal and while touched), views rebuilt.
    void reInitializeSliderWithBkgImageName(std::string bkgImageName, std::string selectedBkgImageName);

    // Ignored outside minimumValue .. maximumValue; otherwise stores the
    // value, places the thumb and the track halves and sends value changed
    // (also when the value did not change).
    void setValue(float value);
    void setValue(float value, bool animated);
    float value() const { return m_value; }
    // Store the bound only: the value is neither clamped nor placed again.
    void setMinimumValue(float value) { m_minimumValue = value; }
    void setMaximumValue(float value) { m_maximumValue = value; }
    float minimumValue() const { return m_minimumValue; }
    float maximumValue() const { return m_maximumValue; }

    void setSliderTitle(std::string title);
    void setLabelTextColor(const ui::Color& color);
    // The images of the track halves left and right of the thumb.
    void setFilled_track_image(gfx::ImageRef image);
    void setEmpty_track_image(gfx::ImageRef image);
    const gfx::ImageRef& filled_track_image() const { return m_filled_track_image; }
    const gfx::ImageRef& empty_track_image() const { return m_empty_track_image; }

    // Between a value and the x of the thumb's centre in the track view.
    ui::Float value_to_track_x(float value) const;
    float track_x_to_value(ui::Float x) const;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    // A touch the platform takes away ends the drag as a release would, so
    // the owner still hears touch up inside and the next touch starts clean.
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    // Ends a touch: clears where it began and sends touch up inside.
    void drag_end();
    void touchesCanceled() { drag_end(); }
    static bool is_touch(const ui::Touch& touch, const ui::View* view);

    void drawRect(const ui::Rect& rect) override;

    // For the owners' layout and tests.
    const std::string& sliderBkgImageName() const { return m_sliderBkgImageName; }
    const std::string& sliderSelectedBkgImageName() const { return m_sliderSelectedBkgImageName; }
    ui::View* track_view() const { return m_track_view.get(); }
    ui::View* filled_track_view() const { return m_filled_track_view.get(); }
    ui::View* empty_track_view() const { return m_empty_track_view.get(); }
    ui::ImageView* thumb_view() const { return m_thumb_view.get(); }
    ui::ImageView* imageTrackView() const { return m_imageTrackView.get(); }
    ui::ImageView* min_button_view() const { return m_min_button_view.get(); }
    ui::ImageView* max_button_view() const { return m_max_button_view.get(); }
    ui::Label* titleLabel() const { return m_title_label.get(); }
    // True between a touch's start on one of the parts and drag_end.
    bool isTouchStarted() const;

protected:
    struct Passkey {};

public:
    VTSlider(Passkey, const ui::Rect& frame);

protected:
    template <class Slider>
    static std::shared_ptr<Slider> build(const ui::Rect& frame)
    {
        auto slider = std::make_shared<Slider>(Passkey{}, frame);
        slider->initializeSliderResources();
        return slider;
    }
    void setTrackImageNames(std::string bkgImageName, std::string selectedBkgImageName);
    // The track view at x with that width, and everything inside it: track
    // image, track halves, title and thumb.
    void buildTrack(ui::Float x, ui::Float width);
    // Range 0 .. 1, value 0.3: the state of a freshly built slider.
    void resetRangeAndValue();

private:
    void placeTrackHalves(ui::Float x);
    void showTrackImage(bool selected);
    void buildStepButtons();
    // The touch's classification at touch down.
    void markTouchStart(const ui::Touch& touch);
    float clamped(float value) const;

    float m_value = 0;
    float m_minimumValue = 0;
    float m_maximumValue = 1;
    std::shared_ptr<ui::View> m_track_view;
    std::shared_ptr<ui::View> m_filled_track_view;
    std::shared_ptr<ui::View> m_empty_track_view;
    std::shared_ptr<ui::ImageView> m_filled_track_image_view;
    std::shared_ptr<ui::ImageView> m_empty_track_image_view;
    std::shared_ptr<ui::ImageView> m_thumb_view;
    std::shared_ptr<ui::ImageView> m_min_button_view;
    std::shared_ptr<ui::ImageView> m_max_button_view;
    gfx::ImageRef m_filled_track_image;
    gfx::ImageRef m_empty_track_image;
    gfx::ImageRef m_thumb_image;
    gfx::ImageRef m_min_button_image;
    gfx::ImageRef m_max_button_image;
    ui::Size m_thumb_size;
    bool m_thumb_dragging = false;
    bool m_min_button_start = false;
    bool m_max_button_start = false;
    bool m_track_start = false;
    std::shared_ptr<ui::Label> m_title_label;
    std::shared_ptr<ui::ImageView> m_imageTrackView;
    std::string m_sliderBkgImageName;
    std::string m_sliderSelectedBkgImageName;
};
