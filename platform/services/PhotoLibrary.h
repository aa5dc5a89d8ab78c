#pragma once

#include "foundation/Date.h"
#include "foundation/Error.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The setting that names the library folder ("~/Photos"); without it the
// library is the user's pictures folder.
inline constexpr std::string_view kPhotoLibrarySettingKey = "photo_library";

// One picture of the library.
struct LibraryPicture {
    std::string path;  // as found under the library folder, links not resolved
    std::string name;
    fnd::Date modificationDate;
};

// The library folder itself, or a folder below it that holds pictures.
struct PhotoAlbum {
    std::string name;  // the library folder's own name, or the path below it ("Trips/2012")
    std::string path;
    std::vector<LibraryPicture> pictures;  // newest first, then by name
};

// The photo library: a folder of pictures and the folders below it. A
// picture is a file the graphics layer decodes (JPEG, PNG, GIF, BMP), known
// by its first bytes rather than its name. Hidden entries are skipped; a
// link is followed only when its target lies inside the library, and only
// regular files are read, so a FIFO or device node never blocks a scan.
class PhotoLibrary {
public:
    // Setting "photo_library", else the pictures folder (made when missing).
    static std::string rootPath();

    // The albums under `root`: the root first (always, even when empty), then
    // every folder below it holding pictures, by path. Reads the disk: call
    // it off the main thread, or use scanInBackground.
    static std::vector<PhotoAlbum> scan(const std::string& root);
    // Scans on a background queue and hands the albums to `completion` on
    // the main run loop.
    static void scanInBackground(std::string root, std::function<void(std::vector<PhotoAlbum>)> completion);

    // `path` with every link and "." or ".." resolved, when that lies inside
    // the library folder `root` (which is resolved too); an error naming the
    // path otherwise, or when it does not exist. Nothing is opened.
    static fnd::Result<std::string> resolvedPathInside(const std::string& root, const std::string& path);
};

}  // namespace svc
