#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Orientation.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

// Image files: decoding into bitmaps and encoding bitmaps, the image I/O the
// editor needs. Pure functions, safe from any thread.
//
// Types: JPEG and PNG (read and written), GIF (first frame) and BMP (every
// depth, bit fields, RLE8 and RLE4; read only, for photos a user drops into
// Documents).
//
// Decoded bitmaps are in the engine's layout, bytes A, R, G, B, premultiplied
// (PremultipliedFirst), or NoneSkipFirst for images without alpha (JPEG, PNG
// without an alpha channel or transparency), so that an opaque file stays
// opaque.
//
// Damaged input is an error, never a partial picture: a JPEG that ends before
// its last scan or whose compressed data is damaged (the decoder's "premature
// end", bad code and resync warnings), a PNG whose data or any chunk's CRC is
// wrong, an empty or unknown file. A JPEG whose only oddities leave the
// picture whole (extra bytes between markers, which cameras write; an unknown
// JFIF revision; a bad colour-profile marker) decodes, with a log line.
// A GIF whose image data ends before its last pixel, a BMP whose rows or
// run-length codes are missing, and a BMP whose header lies (LegacyDecoders.h)
// are errors; a GIF whose data is whole needs no block terminator or trailer.
// A header that claims more than maxPixelCount() pixels fails before anything
// is allocated.

enum class ImageType { Unknown, JPEG, PNG, GIF, BMP };

// The type identifiers of the image I/O calls ("public.jpeg", "public.png").
inline constexpr std::string_view kTypeJPEG = "public.jpeg";
inline constexpr std::string_view kTypePNG = "public.png";
ImageType imageTypeFromIdentifier(std::string_view identifier);
// Sniffed from the first bytes.
ImageType detectImageType(std::span<const uint8_t> bytes);

struct DecodedImage {
    BitmapRef bitmap;
    // From the EXIF "Orientation" of a JPEG (Up when there is none or for
    // other types); the bitmap is as stored, not turned.
    Orientation orientation = Orientation::Up;
    ImageType type = ImageType::Unknown;
};

fnd::Result<DecodedImage> decodeImage(std::span<const uint8_t> bytes);
fnd::Result<DecodedImage> decodeImageFile(const std::string& path);

// Decodes a JPEG of width x height straight into a caller's buffer (rows
// bytesPerRow apart, at least width * 4) as A, R, G, B bytes with A = 255:
// the layout of NoneSkipFirst, which for an opaque picture is also that of
// PremultipliedFirst. The picture is as stored (the EXIF orientation is not
// applied). Fails without a full picture for anything decodeImage refuses,
// for another type, and for a picture of another size (the buffer is then
// untouched); damaged data can leave the buffer partly written.
fnd::Result<void> decodeJPEGInto(std::span<const uint8_t> bytes, uint8_t* pixels, size_t bytesPerRow, int width,
                                 int height);

// Only the size and orientation, without decoding the pixels (width and
// height of the stored bitmap).
struct ImageInfo {
    int width = 0;
    int height = 0;
    Orientation orientation = Orientation::Up;
    ImageType type = ImageType::Unknown;
};
fnd::Result<ImageInfo> readImageInfo(std::span<const uint8_t> bytes);

// A reduced decode for a picture that will be shown or worked on smaller
// than it is stored: a JPEG is decoded at the smallest of the decoder's
// scaling factors (1/8, 1/4, 3/8, 1/2, ... 1) whose longer side still reaches
// minLongerSide (whole when none does), other types whole. The bitmap is as
// stored, of the scaled size (each side rounded up), and the orientation is
// reported, not applied: the caller's exact resize and upright redraw follow
// as after a whole decode. Fails as decodeImage does for damaged input.
fnd::Result<DecodedImage> decodeImageCovering(std::span<const uint8_t> bytes, int minLongerSide);

// A reduced decode for thumbnails: decodeImageCovering the target, then the
// bitmap resampled (area-averaging when shrinking) to fit inside maxPixelSize x maxPixelSize
// keeping its aspect (the longer side becomes maxPixelSize; never enlarged),
// and turned upright by its orientation. The result's orientation is Up.
fnd::Result<DecodedImage> decodeThumbnail(std::span<const uint8_t> bytes, int maxPixelSize);

// JPEG at quality 0..1 (mapped to the encoder's 1..100 as round(q * 100),
// at least 1). Quality 0.9 and above keep full-resolution colour (4:4:4),
// below it colour is subsampled 4:2:0. Alpha is dropped: the premultiplied
// colour is written, i.e. the picture composited over black. The result is a
// plain JFIF file: metadata can be inserted afterwards.
fnd::Result<fnd::Data> encodeJPEG(const Bitmap& bitmap, float quality);

// PNG, 8 bits per channel, colour unpremultiplied with exact rounding (so a
// decode gives back the same premultiplied bytes). An opaque bitmap is written
// as RGB without alpha.
fnd::Result<fnd::Data> encodePNG(const Bitmap& bitmap);

// JPEG (at the quality) or PNG by type; other types are an error.
fnd::Result<fnd::Data> encodeImage(const Bitmap& bitmap, ImageType type, float quality = 1.0f);
// Encodes and writes the file atomically (a reader sees the old file or the
// whole new one).
fnd::Result<void> writeImageFile(const std::string& path, const Bitmap& bitmap, ImageType type, float quality = 1.0f);

// Reads the EXIF orientation of a JPEG (1..8), 0 when none is present or the
// bytes are not a JPEG with a readable EXIF block.
int readJPEGExifOrientation(std::span<const uint8_t> bytes);

}  // namespace gfx
