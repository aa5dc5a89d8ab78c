#pragma once

#include "uikit/ImageView.h"
#include "uikit/Touch.h"
#include "uikit/View.h"

#include <memory>
#include <vector>

class DSSUISlider;

// What a multi-thumb slider tells its owner.
class DSSUISliderDelegate {
public:
    virtual ~DSSUISliderDelegate() = default;
    virtual void dssuislider_value_did_changed_for_button_with_index(DSSUISlider& slider, int index) = 0;
    virtual void dssuislider_drag_did_end_for_button_with_index(DSSUISlider& slider, int index) = 0;
};

// A plain view with several draggable thumbs over a background image. Each
// thumb's value maps linearly from range_min .. range_max onto the x of its
// centre between x_pos_min and x_pos_max; a drag moves the thumb by the
// finger's x movement converted to value units, clamped to the range.
class DSSUISlider : public ui::View {
public:
    static constexpr std::string_view kButtonImageName = "vtslider_thumb_default.png";

    DSSUISlider(const ui::Rect& frame, int num_buttons, ui::Size button_size, float range_min, float range_max,
                ui::Float x_pos_min, ui::Float x_pos_max);

    // The owner, held weakly.
    void setDelegate(std::weak_ptr<DSSUISliderDelegate> delegate) { m_delegate = std::move(delegate); }
    void setBackgroundImage(gfx::ImageRef image) { m_background->setImage(std::move(image)); }

    int buttonCount() const { return int(m_buttons.size()); }
    float valueForButton(int index) const { return m_values.at(size_t(index)); }
    // Clamped into the range; places the thumb. Tells the delegate nothing.
    void setValueForButton(int index, float value);
    ui::ImageView* button(int index) const { return m_buttons.at(size_t(index)).get(); }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    ui::Float value_to_x(float value) const;
    float clamped(float value) const;
    void endDrag();

    float m_range_min;
    float m_range_max;
    ui::Float m_x_pos_min;
    ui::Float m_x_pos_max;
    std::shared_ptr<ui::ImageView> m_background;
    std::vector<std::shared_ptr<ui::ImageView>> m_buttons;
    std::vector<float> m_values;
    std::weak_ptr<DSSUISliderDelegate> m_delegate;
    int m_dragged = -1;  // the thumb being dragged, or -1
    ui::Float m_last_x = 0;
};
