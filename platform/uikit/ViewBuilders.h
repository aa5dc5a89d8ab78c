#pragma once

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Types.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

// The views every screen builds from its design's frames, texts, fonts,
// colours and images, each in one call, so that a screen's setup reads as
// its layout. Everything else stays a setter on the returned view.

// A label over whatever is behind it (the background is clear, unlike a bare
// Label's white one), on one line unless told otherwise with setNumberOfLines.
std::shared_ptr<Label> makeLabel(const Rect& frame, std::string text, const Font& font, const Color& textColor,
                                 TextAlignment alignment = TextAlignment::Left);

// A custom button titled in `font` and `titleColor` for the normal state.
std::shared_ptr<Button> makeButton(const Rect& frame, const std::string& title, const Font& font,
                                   const Color& titleColor);
// A custom button showing a bundle image (none when the bundle has no image
// of that name).
std::shared_ptr<Button> makeImageButton(const Rect& frame, std::string_view imageName);

std::shared_ptr<ImageView> makeImageView(const Rect& frame, gfx::ImageRef image);
// An image view showing a bundle image.
std::shared_ptr<ImageView> makeImageView(const Rect& frame, std::string_view imageName);

}  // namespace ui
