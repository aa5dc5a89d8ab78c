#pragma once

#include "graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace thumbs {

// The thumbnail the browser shows is 4:3, twice its 80 x 60 points.
inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;
// The effects run on a reference scene of this size: large enough for blurs,
// strokes and textures to look as they do on a photo, small enough to keep
// the build quick.
inline constexpr int kSceneWidth = 480;
inline constexpr int kSceneHeight = 360;

// A catalogue entry that gets a thumbnail, and the file it goes to.
struct ThumbnailEntry {
    int index = 0;         // catalogue index
    std::string name;      // the entry's name
    std::string fileName;  // "<name, blanks as _>.jpg"
};

// Every entry that is not a frame (the frames bring their own previews), in
// catalogue order. Pure data: no effect is made.
std::vector<ThumbnailEntry> thumbnailEntries();

// Makes the entry's effect, runs it with its default parameters on `scene`
// (main thread; the engine starts from the scene) and writes the result,
// scaled down to the thumbnail size, to `path` as a JPEG. The C library's
// random generators are seeded first, so grain, flicker and brush strokes
// come out the same on every run. Nothing when the file was written, else
// why not.
std::optional<std::string> makeThumbnail(const ThumbnailEntry& entry, const gfx::ImageRef& scene,
                                         const std::string& path);

}  // namespace thumbs
