#pragma once

#include "uikit/Types.h"

#include <string>

// Draws a field's placeholder on one line of `rect` in the current context,
// cut at its tail; nothing without a context.
void PCDrawPlaceholder(const std::string& placeholder, const ui::Rect& rect, const ui::Font& font,
                       const ui::Color& colour, ui::TextAlignment alignment);
