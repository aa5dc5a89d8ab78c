#pragma once

#include "services/ImagePickerControllerDelegate.h"

#include <string>

namespace svc {

// The reply for a library picture: the file inside the library and its URL,
// nothing decoded (the delegate decodes it at the size it needs). A file
// replaced by a link out of the library since the scan gives no file.
ImagePickerInfo libraryPickInfo(const std::string& libraryRoot, const std::string& picturePath);

// What a picture that cannot be shown looks like in the grid: a grey tile
// crossed out.
gfx::ImageRef brokenPictureMark();

}  // namespace svc
