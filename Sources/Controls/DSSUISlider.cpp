#include "Controls/DSSUISlider.h"

#include "graphics/Image.h"

DSSUISlider::DSSUISlider(const ui::Rect& frame, int num_buttons, ui::Size button_size, float range_min,
                         float range_max, ui::Float x_pos_min, ui::Float x_pos_max)
    : ui::View(frame), m_range_min(range_min), m_range_max(range_max), m_x_pos_min(x_pos_min), m_x_pos_max(x_pos_max)
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    m_background = std::make_shared<ui::ImageView>(bounds());
    addSubview(m_background);
    const gfx::ImageRef thumb = gfx::Image::named(kButtonImageName);
    for (int i = 0; i < num_buttons; ++i) {
        auto button = std::make_shared<ui::ImageView>(ui::Rect({0, 0}, button_size));
        button->setImage(thumb);
        button->setContentMode(ui::ContentMode::Center);
        addSubview(button);
        m_buttons.push_back(button);
        m_values.push_back(range_min);
        setValueForButton(i, range_min);
    }
}

ui::Float DSSUISlider::value_to_x(float value) const
{
    return m_x_pos_min + (value - m_range_min) / (m_range_max - m_range_min) * (m_x_pos_max - m_x_pos_min);
}

float DSSUISlider::clamped(float value) const
{
    return value < m_range_min ? m_range_min : (value > m_range_max ? m_range_max : value);
}

void DSSUISlider::setValueForButton(int index, float value)
{
    m_values.at(size_t(index)) = clamped(value);
    ui::ImageView& button = *m_buttons.at(size_t(index));
    button.setCenter({value_to_x(m_values[size_t(index)]), bounds().midY()});
}

void DSSUISlider::touchesBegan(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    const ui::Touch* touch = touches.anyObject();
    if (!touch || m_dragged >= 0)
        return;
    // The front-most thumb under the finger.
    for (int i = buttonCount() - 1; i >= 0; --i) {
        const ui::ImageView& button = *m_buttons[size_t(i)];
        if (button.bounds().contains(touch->locationInView(&button))) {
            m_dragged = i;
            m_last_x = touch->locationInView(this).x;
            return;
        }
    }
}

void DSSUISlider::touchesMoved(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    const ui::Touch* touch = touches.anyObject();
    if (!touch || m_dragged < 0)
        return;
    const ui::Float x = touch->locationInView(this).x;
    const float valuePerPoint = (m_range_max - m_range_min) / float(m_x_pos_max - m_x_pos_min);
    const float before = m_values[size_t(m_dragged)];
    setValueForButton(m_dragged, before + float(x - m_last_x) * valuePerPoint);
    m_last_x = x;
    if (m_values[size_t(m_dragged)] != before)
        if (auto delegate = m_delegate.lock())
            delegate->dssuislider_value_did_changed_for_button_with_index(*this, m_dragged);
}

void DSSUISlider::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) { endDrag(); }

void DSSUISlider::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) { endDrag(); }

void DSSUISlider::endDrag()
{
    const int index = m_dragged;
    m_dragged = -1;
    if (index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->dssuislider_drag_did_end_for_button_with_index(*this, index);
}
