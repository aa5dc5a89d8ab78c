#pragma once

#include "graphics/Image.h"

namespace thumbs {

// A photo-like landscape drawn in code: a warm evening sky with a sun, two
// ranges of mountains, a lake that mirrors them, a meadow with a red-roofed
// house, a tree and a path, and a figure in the foreground, under a gentle
// lens vignette. Colour looks, edges, skin-like tones, greens, blues,
// highlights and shadows all show on it. Opaque, the same pixels on every
// run.
gfx::ImageRef makeReferenceScene(int width, int height);

}  // namespace thumbs
