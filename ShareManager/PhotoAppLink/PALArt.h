#pragma once

#include "graphics/Image.h"

#include <string_view>

// The bundle image `name` stretched between caps of `left` and `top`
// points, or null when the bundle lacks it.
gfx::ImageRef palStretchableImage(std::string_view name, int left, int top);
// The hand-off screens' button background.
gfx::ImageRef palButtonBackground();
