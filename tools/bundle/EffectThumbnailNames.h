#pragma once

#include <span>

namespace bundle {

// The effect browser's thumbnails, in catalogue order: every entry's name
// that is not a frame (frames bring their own previews), blanks as "_",
// then ".jpg" — the file an effect's get_preview_image looks up. The
// catalogue keeps its names in the engine, which the bundle tools do not
// link; make_thumbnails refuses to run and the presence test fails when the
// two lists differ.
std::span<const char* const> effectThumbnailNames();

}  // namespace bundle
