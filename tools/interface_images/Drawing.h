#pragma once

#include "graphics/BitmapContext.h"

#include <string>

namespace interface_art {

// Small shapes the interface images share; all in the y-down user space of
// the image being drawn.

// A rounded rectangle as the current path.
void addRoundedRect(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius);
// Fills a rounded rectangle with a gradient from top to bottom.
void fillRoundedRectVertically(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius, const gfx::Color& top,
                               const gfx::Color& bottom);
// Strokes a rounded rectangle's outline (the line centred on the half-pixel
// inside the rectangle, so a one-pixel line stays crisp).
void strokeRoundedRect(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius, const gfx::Color& colour,
                       gfx::Float lineWidth = 1);
// The postcard screens' green key: a rounded face shading from light to dark
// green under a dark edge of `edgeAlpha`, with `word` in white bold
// `fontSize` centred on it.
void drawGreenKey(gfx::BitmapContext& c, const gfx::Rect& face, gfx::Float radius, float edgeAlpha,
                  const std::string& word, gfx::Float fontSize);
// Fills the whole image with a gradient from top to bottom.
void fillVertically(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom);

}  // namespace interface_art
