#pragma once

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <string_view>

// Pictures the photo grid and the browser read: downloaded bytes, and files
// kept under a photo's id. Safe to call on any thread.

// The picture in the bytes; null for no bytes or bytes that are no picture
// (an error page, a cut file).
gfx::ImageRef VTDecodedPicture(const fnd::Data* data);
// The picture kept under `id` in `folder`; null when there is none, it does
// not decode, or the id names no file.
gfx::ImageRef VTPictureInFolder(std::string_view folder, std::string_view id);
