#pragma once

#include "uikit/TextField.h"

#include <memory>

// The order summary's input: a boxed field in the system font of 14 points
// with a clear button while editing, its text kept 8 points from either
// side (20 more on the right while editing, for the clear button) and its
// placeholder in grey italics.
class PCOrderTextField : public ui::TextField {
public:
    static std::shared_ptr<PCOrderTextField> initWithFrame(const ui::Rect& frame,
                                                           std::weak_ptr<ui::TextFieldDelegate> delegate);
    PCOrderTextField(const ui::Rect& frame, std::weak_ptr<ui::TextFieldDelegate> delegate);

    // Kept for the forms that ask the field to refuse the edit menu: this
    // platform shows no edit menu, so there is nothing to hide or refuse.
    bool shouldPreventMenu() const { return shouldPreventMenu_; }
    void setShouldPreventMenu(bool on) { shouldPreventMenu_ = on; }

    // Same signatures as the text field's rectangles and placeholder
    // drawing, which they replace once the field lays out through them.
    ui::Rect textRectForBounds(const ui::Rect& bounds) const;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const;
    void drawPlaceholderInRect(const ui::Rect& rect);

    // The box, stretched between its caps.
    static gfx::ImageRef backgroundImage();

    static constexpr const char* kBackgroundImage = "Postcard.framework/Resources/bg_summary_credit_card_inputs.png";
    static constexpr ui::Float kTextInset = 8;
    static constexpr ui::Float kClearButtonRoom = 20;

private:
    bool shouldPreventMenu_ = false;
};
