#pragma once

#include "graphics/Bitmap.h"

#include "foundation/Value.h"

#include <string>

namespace services_test {

// A solid opaque bitmap of that size and colour (0xRRGGBB).
gfx::BitmapRef solidBitmap(int width, int height, uint32_t rgb);
fnd::Data jpegOf(const gfx::Bitmap& bitmap, const fnd::Value& metadata = fnd::Value());
fnd::Data pngOf(const gfx::Bitmap& bitmap);
void writeBytes(const std::string& path, const fnd::Data& bytes);

// A photo library folder made for the test:
//   a.jpg          40 x 30 pixels, stored with EXIF orientation 6 (shown turned right)
//   sub/b.png      a picture one folder down
//   readme.txt     no picture
//   .hidden.jpg    a picture, hidden
//   broken.jpg     a JPEG cut off in the middle
//   outside.jpg    a link to a picture outside the library (outsidePicture)
//   pipe.jpg       a FIFO, which a blocking open or read would hang on
struct LibraryFixture {
    LibraryFixture();
    std::string root;
    std::string outsidePicture;
    std::string path(const std::string& name) const { return root + "/" + name; }
};

}  // namespace services_test
