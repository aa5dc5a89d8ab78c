#pragma once

#include "graphics/Image.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <span>
#include <string>
#include <string_view>

// The editor's picture files in Documents. Each failure is logged with what
// the file holds (`what`) and where, so that a lost file can be traced.

// The encoded picture; empty when encoding failed.
fnd::Data encoded_image_or_logged(fnd::Result<fnd::Data> encoded, std::string_view what);
// Replaces the file whole or not at all: a crash in the middle of a write
// must not cost the copy already there. False when nothing was written.
bool store_image_file(std::span<const uint8_t> bytes, const std::string& path, std::string_view what);
// The picture in the file; null when it is missing, empty or no picture.
gfx::ImageRef read_image_file(const std::string& path, std::string_view what);
