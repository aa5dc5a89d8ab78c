#pragma once

// The bundle pictures effects read, through the resource cache: decoded once
// per file, and drawn into an RGBA ImageEditable once per file and size.
//
// A file is known by its path together with a fingerprint of its bytes (it
// is read on every request, which costs little beside a decode), so a file
// replaced or rewritten under the same name is decoded afresh rather than
// served from an older decode. A missing or unreadable file gives null
// (logged) and leaves nothing behind: the next request looks again.
//
// The values are shared and read-only; an effect that keeps one for a run
// drops its reference when the run ends, as it freed its own copy before.

#include "PostProcess/Additional/ResourceCache.h"

#include "Additional/ImageEditable.h"
#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace bundle_image_cache {

// The picture in the file at `path`, as gfx::Image::fromFile decodes it.
gfx::ImageRef file(const std::string& path, ResourceCache& cache = ResourceCache::shared());

// That picture as ImageEditable::create makes it: at its own pixel size, or
// stretched to width x height.
std::shared_ptr<const ImageEditable> editable(const std::string& path, ResourceCache& cache = ResourceCache::shared());
std::shared_ptr<const ImageEditable> editable(const std::string& path, int width, int height,
                                              ResourceCache& cache = ResourceCache::shared());

// The bundle image `name` as gfx::Image::named finds it (and keeps it), drawn
// at its own pixel size.
std::shared_ptr<const ImageEditable> named(std::string_view name, ResourceCache& cache = ResourceCache::shared());

}  // namespace bundle_image_cache
