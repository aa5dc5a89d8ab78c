#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Internal to the image metadata layer.
namespace gfx::metadata {

// What the metadata layer needs to know about a JPEG file's structure, found by
// walking its marker segments. The walk checks every segment length against the
// file size and follows the entropy-coded data to the end-of-image marker, so a
// file that passes it is complete and its segments can be trusted; the EXIF
// library is only ever handed files that passed.
struct JPEGStructure {
    struct JFIF {
        int versionMajor = 1;
        int versionMinor = 1;
        int densityUnit = 0;  // 0 aspect ratio only, 1 dots per inch, 2 dots per centimetre
        int xDensity = 1;
        int yDensity = 1;
        size_t offset = 0;  // of the "JFIF\0" identifier in the file
    };

    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 YCbCr/RGB, 4 CMYK/YCCK
    int bitsPerComponent = 0;
    bool progressive = false;
    std::optional<JFIF> jfif;
    size_t end = 0;  // just past the end-of-image marker
};

// Walks `jpeg`; an error (domain ImageMetadata::kErrorDomain) names what is
// wrong: not a JPEG, truncated, or corrupt.
fnd::Result<JPEGStructure> parseJPEGStructure(const uint8_t* bytes, size_t size);

// Rewrites the density fields of the JFIF header found by parseJPEGStructure
// in place. Values beyond the field's 16 bits are clamped.
void patchJFIFDensity(fnd::Data& jpeg, const JPEGStructure::JFIF& jfif, int unit, int xDensity, int yDensity);

// A copy of a structurally valid JPEG without its ICC colour profile segments
// (APP2 "ICC_PROFILE"); the same bytes when it has none.
fnd::Data withoutColorProfile(const fnd::Data& jpeg);

}  // namespace gfx::metadata
