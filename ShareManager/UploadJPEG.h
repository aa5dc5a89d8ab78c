#pragma once

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <optional>

// The JPEG bytes of an upright image as the share destinations send it: with
// `metadata` (image-file property groups) when that is a dictionary and can
// be written, else the plain encoding at `quality`. Nothing (logged) when
// neither works.
std::optional<fnd::Data> shareJPEGData(const gfx::Image& image, const fnd::Value& metadata, float quality);
