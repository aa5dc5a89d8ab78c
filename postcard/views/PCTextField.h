#pragma once

#include "uikit/TextField.h"

// A form's text field: it knows its place in the form, and its placeholder
// is drawn in light grey at 16 points whatever the field's own font.
class PCTextField : public ui::TextField {
public:
    explicit PCTextField(const ui::Rect& frame = ui::Rect(0, 0, 200, 31)) : ui::TextField(frame) {}

    // The field's position in its form, for the form's own use.
    int formIndex() const { return formIndex_; }
    void setFormIndex(int index) { formIndex_ = index; }
    // Kept for the forms that ask the field to refuse the edit menu: this
    // platform shows no edit menu, so there is nothing to hide or refuse.
    bool shouldPreventMenu() const { return shouldPreventMenu_; }
    void setShouldPreventMenu(bool on) { shouldPreventMenu_ = on; }

    void drawPlaceholderInRect(const ui::Rect& rect) override;

private:
    int formIndex_ = 0;
    bool shouldPreventMenu_ = false;
};
