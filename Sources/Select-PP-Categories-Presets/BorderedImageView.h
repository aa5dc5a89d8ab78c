#pragma once

#include "uikit/View.h"

#include "graphics/Image.h"

// A thumbnail fitted into the view with its aspect kept, inside a rounded
// border of which only the inner half shows; or, without a frame, the fitted
// picture alone.
class BorderedImageView : public ui::View {
public:
    using ui::View::View;

    const gfx::ImageRef& image() const { return m_image; }
    void setImage(gfx::ImageRef image);
    void setColorR(float r, float g, float b, float a);
    bool no_frame() const { return m_no_frame; }
    // Takes effect at the next drawing.
    void setNo_frame(bool noFrame) { m_no_frame = noFrame; }
    ui::Color borderColor() const { return ui::Color::rgba(m_c_r, m_c_g, m_c_b, m_c_a); }

    void drawRect(const ui::Rect& rect) override;

    static constexpr ui::Float kCornerRadius = 5;
    static constexpr ui::Float kBorderWidth = 5;

private:
    gfx::ImageRef m_image;
    float m_c_r = 0, m_c_g = 0, m_c_b = 0, m_c_a = 0;
    bool m_no_frame = false;
};
