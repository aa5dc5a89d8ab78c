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

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
    // The right view keeps its own size, 7 points in from the right edge.
    ui::Rect rightViewRectForBounds(const ui::Rect& bounds) const override;
    void drawPlaceholderInRect(const ui::Rect& rect) override;

    // The box, stretched between its caps.
    static gfx::ImageRef backgroundImage();

    static constexpr const char* kBackgroundImage = "Postcard.framework/Resources/bg_summary_credit_card_inputs.png";
    static constexpr ui::Float kTextInset = 8;
    static constexpr ui::Float kClearButtonRoom = 20;
    static constexpr ui::Float kRightViewInset = 7;

private:
    bool shouldPreventMenu_ = false;
};
