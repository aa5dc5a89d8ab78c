#pragma once

#include "graphics/Image.h"

#include "foundation/Date.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string>

// The Documents folder's exported images: "IMG_" + yymmdd of the UTC date +
// "_" + n + ".jpg", n the first number from 1 whose file does not exist.

// Writes the upright image under the first free name and answers its path:
// with the metadata (image-file property groups) when given, else as JPEG of
// quality 0.95. Saves running at once on several threads each get their own
// name, and a file already there is never overwritten.
fnd::Result<std::string> writeImageToDocuments(const gfx::Image& image, const fnd::Value& metadata,
                                               fnd::Date now = fnd::Date::now());
