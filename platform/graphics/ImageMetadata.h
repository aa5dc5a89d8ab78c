#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string_view>

namespace gfx {

// Group and key names of image-file property dictionaries, as the platform's
// image I/O names them. Only the names this system touches by name are listed;
// the full tag tables live in ImageMetadata.cpp.
inline constexpr std::string_view kImagePropertyTIFFDictionary = "{TIFF}";
inline constexpr std::string_view kImagePropertyExifDictionary = "{Exif}";
inline constexpr std::string_view kImagePropertyGPSDictionary = "{GPS}";
inline constexpr std::string_view kImagePropertyJFIFDictionary = "{JFIF}";

inline constexpr std::string_view kImagePropertyOrientation = "Orientation";
inline constexpr std::string_view kImagePropertyPixelWidth = "PixelWidth";
inline constexpr std::string_view kImagePropertyPixelHeight = "PixelHeight";
inline constexpr std::string_view kImagePropertyDPIWidth = "DPIWidth";
inline constexpr std::string_view kImagePropertyDPIHeight = "DPIHeight";
inline constexpr std::string_view kImagePropertyColorModel = "ColorModel";
inline constexpr std::string_view kImagePropertyDepth = "Depth";

inline constexpr std::string_view kImagePropertyTIFFMake = "Make";
inline constexpr std::string_view kImagePropertyTIFFModel = "Model";
inline constexpr std::string_view kImagePropertyTIFFOrientation = "Orientation";
inline constexpr std::string_view kImagePropertyTIFFDateTime = "DateTime";
inline constexpr std::string_view kImagePropertyTIFFSoftware = "Software";

inline constexpr std::string_view kImagePropertyExifDateTimeOriginal = "DateTimeOriginal";
inline constexpr std::string_view kImagePropertyExifPixelXDimension = "PixelXDimension";
inline constexpr std::string_view kImagePropertyExifPixelYDimension = "PixelYDimension";

inline constexpr std::string_view kImagePropertyGPSLatitude = "Latitude";
inline constexpr std::string_view kImagePropertyGPSLatitudeRef = "LatitudeRef";
inline constexpr std::string_view kImagePropertyGPSLongitude = "Longitude";
inline constexpr std::string_view kImagePropertyGPSLongitudeRef = "LongitudeRef";
inline constexpr std::string_view kImagePropertyGPSAltitude = "Altitude";
inline constexpr std::string_view kImagePropertyGPSAltitudeRef = "AltitudeRef";
inline constexpr std::string_view kImagePropertyGPSTimeStamp = "TimeStamp";
inline constexpr std::string_view kImagePropertyGPSDateStamp = "DateStamp";

inline constexpr std::string_view kImagePropertyJFIFXDensity = "XDensity";
inline constexpr std::string_view kImagePropertyJFIFYDensity = "YDensity";
inline constexpr std::string_view kImagePropertyJFIFDensityUnit = "DensityUnit";
inline constexpr std::string_view kImagePropertyJFIFVersion = "JFIFVersion";
inline constexpr std::string_view kImagePropertyJFIFIsProgressive = "IsProgressive";

// A JPEG file's metadata as an image-file property dictionary, and JPEG files
// written with one. Works on encoded bytes only, so it neither decodes nor
// re-encodes pixels.
//
// Reading gives the top-level "PixelWidth", "PixelHeight", "ColorModel",
// "Depth", "Orientation" (when the file has one), "DPIWidth"/"DPIHeight" (when
// the file states a resolution) and the groups "{TIFF}", "{Exif}", "{GPS}" and
// "{JFIF}" for what the file carries. Rationals read as reals, GPS latitude and
// longitude as unsigned decimal degrees beside their "N"/"S" and "E"/"W"
// letters, the GPS time stamp as "HH:mm:ss" text (with the fraction of a second
// the file stores, e.g. "14:05:09.25"), version tags as arrays of integers.
//
// Writing starts from a base: the metadata of the file being written, or all
// metadata (EXIF with maker notes and thumbnail, XMP, IPTC, colour profile,
// comment) of another file, then applies the dictionary:
//  - A group the dictionary has describes that group completely for the tags
//    this layer knows: its keys set them, known tags missing from it are
//    removed. An unchanged value keeps the base's stored form exactly.
//  - A group the dictionary lacks leaves the base's group as it is.
//  - Orientation: the top-level "Orientation" (or, without one, the "{TIFF}"
//    one) sets the tag; with neither the tag is removed, from EXIF and XMP.
//  - "{GPS}": latitude, longitude and altitude may be signed (as a location
//    fix gives them); the sign then picks the reference letter. A GPS group
//    that differs from the base's replaces the base's whole GPS block, so no
//    stale field of an older fix survives next to a new position.
//  - The EXIF pixel dimensions are always those of the written image.
//  - "{JFIF}" densities (or top-level DPI) go into the file's JFIF header
//    when it has one.
// Tags and keys this layer does not know are kept from the base (tags) or
// ignored (keys). Exceptions from the EXIF library never leave this class.
class ImageMetadata {
public:
    static constexpr std::string_view kErrorDomain = "gfx.ImageMetadata";
    enum ErrorCode {
        NotJPEG = 1,      // the bytes are not a JPEG file
        Truncated = 2,    // the file ends early
        Corrupt = 3,      // the file's structure or metadata cannot be read
        WriteFailed = 4,  // the metadata could not be written into the file
    };

    // The properties of a JPEG file. A valid JPEG without EXIF gives the
    // top-level keys and "{JFIF}" only.
    static fnd::Result<fnd::Value> read(const fnd::Data& jpeg);

    // `jpeg` with its own metadata, changed by `properties` as described above.
    // Freshly encoded pixels have no EXIF, so the result carries exactly what
    // the dictionary says.
    static fnd::Result<fnd::Data> write(const fnd::Data& jpeg, const fnd::Value& properties);

    // `jpeg`'s pixels with all metadata of `metadataSource` (typically the
    // original photo the pixels were made from), changed by `properties`
    // (typically that photo's dictionary without orientation and with a GPS
    // record). `jpeg`'s own metadata is dropped.
    static fnd::Result<fnd::Data> write(const fnd::Data& jpeg, const fnd::Value& properties,
                                        const fnd::Data& metadataSource);
};

}  // namespace gfx
