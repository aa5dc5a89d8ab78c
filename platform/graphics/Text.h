#pragma once

#include "graphics/BitmapContext.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"

#include <string_view>

namespace gfx {

// The platform's line-break modes and alignments, with their numbering.
enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5
};
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// Text measuring and drawing (UTF-8 strings), laid out by Pango over a
// private font configuration holding only the project's font files, with
// fixed font options (grey antialiasing, no hinting, no hinted metrics), so
// that widths do not depend on what else the machine has installed.
//
// Layout rules:
//  - Word wrap breaks lines at word boundaries (a word longer than the line
//    is broken between characters); character wrap breaks between any
//    characters. Both show as many whole lines as fit the height (at least one).
//  - Clip and the truncations keep each paragraph (text between line feeds)
//    on one line; truncation replaces the head, middle or tail with "…" so
//    the line fits the width, clip cuts it at the rectangle's edge.
//  - Sizes are rounded up to whole points; a line is Font::lineHeight() high.
//  - Text draws in the context's user space with y down (the image-context
//    convention), in the context's fill colour.
//
// Safe from any thread (layout is serialized internally).

// One line, unlimited width.
Size sizeWithFont(std::string_view text, const Font& font);
// Wrapped or truncated within the size, as drawn by drawText with that rect.
Size sizeWithFont(std::string_view text, const Font& font, Size constrainedTo, LineBreakMode mode);
// One line truncated or clipped to the width.
Size sizeWithFont(std::string_view text, const Font& font, Float forWidth, LineBreakMode mode);

// Draws into a context; each returns the size drawn.
Size drawText(BitmapContext& context, std::string_view text, Point at, const Font& font);
Size drawText(BitmapContext& context, std::string_view text, Point at, Float forWidth, const Font& font,
              LineBreakMode mode);
Size drawText(BitmapContext& context, std::string_view text, const Rect& rect, const Font& font,
              LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

// The same into the current context (nothing drawn, zero size, when there is none).
Size drawString(std::string_view text, Point at, const Font& font);
Size drawString(std::string_view text, Point at, Float forWidth, const Font& font, LineBreakMode mode);
Size drawString(std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode = LineBreakMode::WordWrap,
                TextAlignment alignment = TextAlignment::Left);

// The font files in use (for diagnostics and tests); empty when none was found.
std::vector<std::string> textFontFiles();

}  // namespace gfx
