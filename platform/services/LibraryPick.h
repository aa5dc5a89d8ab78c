#pragma once

#include "services/ImagePickerControllerDelegate.h"

#include <string>

namespace svc {

// The reply for a library picture: the decoded file with its EXIF
// orientation and its file URL. A file that no longer decodes (or has been
// replaced by a link out of the library since the scan) gives no image.
ImagePickerInfo libraryPickInfo(const std::string& libraryRoot, const std::string& picturePath);

// What a picture that cannot be shown looks like in the grid: a grey tile
// crossed out.
gfx::ImageRef brokenPictureMark();

}  // namespace svc
