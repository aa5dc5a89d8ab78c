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
// quality 0.95. The name appears only with the whole picture, so a crash
// never leaves an empty or cut file under it; saves running at once, in this
// process or another, each get their own name, and a file already there is
// never overwritten.
fnd::Result<std::string> writeImageToDocuments(const gfx::Image& image, const fnd::Value& metadata,
                                               fnd::Date now = fnd::Date::now());

// Removes what saves cut short by a crash left in the Documents folder and
// the photo album (hidden temporaries, which no list shows); the application
// calls it at start.
void removeUnfinishedSaves();
