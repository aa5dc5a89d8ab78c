#include "graphics/ImageMetadata.h"

#include "foundation/Log.h"
#include "graphics/ImageMetadataJPEG.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace gfx {

using namespace metadata;

namespace {

// ---------------------------------------------------------------------------
// The tag tables: which EXIF tag stands behind which dictionary key, and how
// its value is shaped in the dictionary.

enum class Kind {
    Text,        // ASCII text
    Integer,     // one integer
    Integers,    // array of integers
    Real,        // one rational, read as a real
    Reals,       // array of reals
    Version,     // four ASCII digits "0232" -> [2, 3, 2]
    Bytes,       // byte values -> array of integers
    Comment,     // character-code prefixed text
    Coordinate,  // degrees, minutes, seconds -> unsigned decimal degrees
    GPSTime,     // hours, minutes, seconds -> "HH:mm:ss[.fff]"
    GPSDate,     // "YYYY:MM:DD"
};

struct TagEntry {
    std::string_view group;  // "{TIFF}", "{Exif}", "{GPS}"
    std::string_view key;    // the dictionary key
    const char* exifKey;     // the EXIF library's key
    Kind kind;
};

constexpr std::string_view kTIFF = kImagePropertyTIFFDictionary;
constexpr std::string_view kExif = kImagePropertyExifDictionary;
constexpr std::string_view kGPS = kImagePropertyGPSDictionary;
constexpr const char* kOrientationTag = "Exif.Image.Orientation";

const TagEntry kTags[] = {
    {kTIFF, "Compression", "Exif.Image.Compression", Kind::Integer},
    {kTIFF, "PhotometricInterpretation", "Exif.Image.PhotometricInterpretation", Kind::Integer},
    {kTIFF, "DocumentName", "Exif.Image.DocumentName", Kind::Text},
    {kTIFF, "ImageDescription", "Exif.Image.ImageDescription", Kind::Text},
    {kTIFF, "Make", "Exif.Image.Make", Kind::Text},
    {kTIFF, "Model", "Exif.Image.Model", Kind::Text},
    {kTIFF, "Orientation", kOrientationTag, Kind::Integer},
    {kTIFF, "XResolution", "Exif.Image.XResolution", Kind::Real},
    {kTIFF, "YResolution", "Exif.Image.YResolution", Kind::Real},
    {kTIFF, "ResolutionUnit", "Exif.Image.ResolutionUnit", Kind::Integer},
    {kTIFF, "Software", "Exif.Image.Software", Kind::Text},
    {kTIFF, "TransferFunction", "Exif.Image.TransferFunction", Kind::Integers},
    {kTIFF, "DateTime", "Exif.Image.DateTime", Kind::Text},
    {kTIFF, "Artist", "Exif.Image.Artist", Kind::Text},
    {kTIFF, "HostComputer", "Exif.Image.HostComputer", Kind::Text},
    {kTIFF, "Copyright", "Exif.Image.Copyright", Kind::Text},
    {kTIFF, "WhitePoint", "Exif.Image.WhitePoint", Kind::Reals},
    {kTIFF, "PrimaryChromaticities", "Exif.Image.PrimaryChromaticities", Kind::Reals},
    {kTIFF, "TileWidth", "Exif.Image.TileWidth", Kind::Integer},
    {kTIFF, "TileLength", "Exif.Image.TileLength", Kind::Integer},

    {kExif, "ExposureTime", "Exif.Photo.ExposureTime", Kind::Real},
    {kExif, "FNumber", "Exif.Photo.FNumber", Kind::Real},
    {kExif, "ExposureProgram", "Exif.Photo.ExposureProgram", Kind::Integer},
    {kExif, "SpectralSensitivity", "Exif.Photo.SpectralSensitivity", Kind::Text},
    {kExif, "ISOSpeedRatings", "Exif.Photo.ISOSpeedRatings", Kind::Integers},
    {kExif, "SensitivityType", "Exif.Photo.SensitivityType", Kind::Integer},
    {kExif, "StandardOutputSensitivity", "Exif.Photo.StandardOutputSensitivity", Kind::Integer},
    {kExif, "RecommendedExposureIndex", "Exif.Photo.RecommendedExposureIndex", Kind::Integer},
    {kExif, "ISOSpeed", "Exif.Photo.ISOSpeed", Kind::Integer},
    {kExif, "ISOSpeedLatitudeyyy", "Exif.Photo.ISOSpeedLatitudeyyy", Kind::Integer},
    {kExif, "ISOSpeedLatitudezzz", "Exif.Photo.ISOSpeedLatitudezzz", Kind::Integer},
    {kExif, "ExifVersion", "Exif.Photo.ExifVersion", Kind::Version},
    {kExif, "DateTimeOriginal", "Exif.Photo.DateTimeOriginal", Kind::Text},
    {kExif, "DateTimeDigitized", "Exif.Photo.DateTimeDigitized", Kind::Text},
    {kExif, "OffsetTime", "Exif.Photo.OffsetTime", Kind::Text},
    {kExif, "OffsetTimeOriginal", "Exif.Photo.OffsetTimeOriginal", Kind::Text},
    {kExif, "OffsetTimeDigitized", "Exif.Photo.OffsetTimeDigitized", Kind::Text},
    {kExif, "ComponentsConfiguration", "Exif.Photo.ComponentsConfiguration", Kind::Bytes},
    {kExif, "CompressedBitsPerPixel", "Exif.Photo.CompressedBitsPerPixel", Kind::Real},
    {kExif, "ShutterSpeedValue", "Exif.Photo.ShutterSpeedValue", Kind::Real},
    {kExif, "ApertureValue", "Exif.Photo.ApertureValue", Kind::Real},
    {kExif, "BrightnessValue", "Exif.Photo.BrightnessValue", Kind::Real},
    {kExif, "ExposureBiasValue", "Exif.Photo.ExposureBiasValue", Kind::Real},
    {kExif, "MaxApertureValue", "Exif.Photo.MaxApertureValue", Kind::Real},
    {kExif, "SubjectDistance", "Exif.Photo.SubjectDistance", Kind::Real},
    {kExif, "MeteringMode", "Exif.Photo.MeteringMode", Kind::Integer},
    {kExif, "LightSource", "Exif.Photo.LightSource", Kind::Integer},
    {kExif, "Flash", "Exif.Photo.Flash", Kind::Integer},
    {kExif, "FocalLength", "Exif.Photo.FocalLength", Kind::Real},
    {kExif, "SubjectArea", "Exif.Photo.SubjectArea", Kind::Integers},
    {kExif, "UserComment", "Exif.Photo.UserComment", Kind::Comment},
    {kExif, "SubsecTime", "Exif.Photo.SubSecTime", Kind::Text},
    {kExif, "SubsecTimeOriginal", "Exif.Photo.SubSecTimeOriginal", Kind::Text},
    {kExif, "SubsecTimeDigitized", "Exif.Photo.SubSecTimeDigitized", Kind::Text},
    {kExif, "FlashPixVersion", "Exif.Photo.FlashpixVersion", Kind::Version},
    {kExif, "ColorSpace", "Exif.Photo.ColorSpace", Kind::Integer},
    {kExif, "PixelXDimension", "Exif.Photo.PixelXDimension", Kind::Integer},
    {kExif, "PixelYDimension", "Exif.Photo.PixelYDimension", Kind::Integer},
    {kExif, "RelatedSoundFile", "Exif.Photo.RelatedSoundFile", Kind::Text},
    {kExif, "FlashEnergy", "Exif.Photo.FlashEnergy", Kind::Real},
    {kExif, "FocalPlaneXResolution", "Exif.Photo.FocalPlaneXResolution", Kind::Real},
    {kExif, "FocalPlaneYResolution", "Exif.Photo.FocalPlaneYResolution", Kind::Real},
    {kExif, "FocalPlaneResolutionUnit", "Exif.Photo.FocalPlaneResolutionUnit", Kind::Integer},
    {kExif, "SubjectLocation", "Exif.Photo.SubjectLocation", Kind::Integers},
    {kExif, "ExposureIndex", "Exif.Photo.ExposureIndex", Kind::Real},
    {kExif, "SensingMethod", "Exif.Photo.SensingMethod", Kind::Integer},
    {kExif, "FileSource", "Exif.Photo.FileSource", Kind::Integer},
    {kExif, "SceneType", "Exif.Photo.SceneType", Kind::Integer},
    {kExif, "CustomRendered", "Exif.Photo.CustomRendered", Kind::Integer},
    {kExif, "ExposureMode", "Exif.Photo.ExposureMode", Kind::Integer},
    {kExif, "WhiteBalance", "Exif.Photo.WhiteBalance", Kind::Integer},
    {kExif, "DigitalZoomRatio", "Exif.Photo.DigitalZoomRatio", Kind::Real},
    {kExif, "FocalLenIn35mmFilm", "Exif.Photo.FocalLengthIn35mmFilm", Kind::Integer},
    {kExif, "SceneCaptureType", "Exif.Photo.SceneCaptureType", Kind::Integer},
    {kExif, "GainControl", "Exif.Photo.GainControl", Kind::Integer},
    {kExif, "Contrast", "Exif.Photo.Contrast", Kind::Integer},
    {kExif, "Saturation", "Exif.Photo.Saturation", Kind::Integer},
    {kExif, "Sharpness", "Exif.Photo.Sharpness", Kind::Integer},
    {kExif, "SubjectDistRange", "Exif.Photo.SubjectDistanceRange", Kind::Integer},
    {kExif, "ImageUniqueID", "Exif.Photo.ImageUniqueID", Kind::Text},
    {kExif, "CameraOwnerName", "Exif.Photo.CameraOwnerName", Kind::Text},
    {kExif, "BodySerialNumber", "Exif.Photo.BodySerialNumber", Kind::Text},
    {kExif, "LensSpecification", "Exif.Photo.LensSpecification", Kind::Reals},
    {kExif, "LensMake", "Exif.Photo.LensMake", Kind::Text},
    {kExif, "LensModel", "Exif.Photo.LensModel", Kind::Text},
    {kExif, "LensSerialNumber", "Exif.Photo.LensSerialNumber", Kind::Text},
    {kExif, "Gamma", "Exif.Photo.Gamma", Kind::Real},

    {kGPS, "Version", "Exif.GPSInfo.GPSVersionID", Kind::Bytes},
    {kGPS, "LatitudeRef", "Exif.GPSInfo.GPSLatitudeRef", Kind::Text},
    {kGPS, "Latitude", "Exif.GPSInfo.GPSLatitude", Kind::Coordinate},
    {kGPS, "LongitudeRef", "Exif.GPSInfo.GPSLongitudeRef", Kind::Text},
    {kGPS, "Longitude", "Exif.GPSInfo.GPSLongitude", Kind::Coordinate},
    {kGPS, "AltitudeRef", "Exif.GPSInfo.GPSAltitudeRef", Kind::Integer},
    {kGPS, "Altitude", "Exif.GPSInfo.GPSAltitude", Kind::Real},
    {kGPS, "TimeStamp", "Exif.GPSInfo.GPSTimeStamp", Kind::GPSTime},
    {kGPS, "Satellites", "Exif.GPSInfo.GPSSatellites", Kind::Text},
    {kGPS, "Status", "Exif.GPSInfo.GPSStatus", Kind::Text},
    {kGPS, "MeasureMode", "Exif.GPSInfo.GPSMeasureMode", Kind::Text},
    {kGPS, "DOP", "Exif.GPSInfo.GPSDOP", Kind::Real},
    {kGPS, "SpeedRef", "Exif.GPSInfo.GPSSpeedRef", Kind::Text},
    {kGPS, "Speed", "Exif.GPSInfo.GPSSpeed", Kind::Real},
    {kGPS, "TrackRef", "Exif.GPSInfo.GPSTrackRef", Kind::Text},
    {kGPS, "Track", "Exif.GPSInfo.GPSTrack", Kind::Real},
    {kGPS, "ImgDirectionRef", "Exif.GPSInfo.GPSImgDirectionRef", Kind::Text},
    {kGPS, "ImgDirection", "Exif.GPSInfo.GPSImgDirection", Kind::Real},
    {kGPS, "MapDatum", "Exif.GPSInfo.GPSMapDatum", Kind::Text},
    {kGPS, "DestLatitudeRef", "Exif.GPSInfo.GPSDestLatitudeRef", Kind::Text},
    {kGPS, "DestLatitude", "Exif.GPSInfo.GPSDestLatitude", Kind::Coordinate},
    {kGPS, "DestLongitudeRef", "Exif.GPSInfo.GPSDestLongitudeRef", Kind::Text},
    {kGPS, "DestLongitude", "Exif.GPSInfo.GPSDestLongitude", Kind::Coordinate},
    {kGPS, "DestBearingRef", "Exif.GPSInfo.GPSDestBearingRef", Kind::Text},
    {kGPS, "DestBearing", "Exif.GPSInfo.GPSDestBearing", Kind::Real},
    {kGPS, "DestDistanceRef", "Exif.GPSInfo.GPSDestDistanceRef", Kind::Text},
    {kGPS, "DestDistance", "Exif.GPSInfo.GPSDestDistance", Kind::Real},
    {kGPS, "ProcessingMethod", "Exif.GPSInfo.GPSProcessingMethod", Kind::Comment},
    {kGPS, "AreaInformation", "Exif.GPSInfo.GPSAreaInformation", Kind::Comment},
    {kGPS, "DateStamp", "Exif.GPSInfo.GPSDateStamp", Kind::GPSDate},
    {kGPS, "Differental", "Exif.GPSInfo.GPSDifferential", Kind::Integer},
    {kGPS, "HPositioningError", "Exif.GPSInfo.GPSHPositioningError", Kind::Real},
};

// Signed positions as a location fix gives them, and the letters that carry
// the sign in the file.
struct SignedGPSField {
    std::string_view key;
    std::string_view refKey;
    const char* positive;
    const char* negative;
};
const SignedGPSField kSignedGPSFields[] = {
    {"Latitude", "LatitudeRef", "N", "S"},
    {"Longitude", "LongitudeRef", "E", "W"},
    {"DestLatitude", "DestLatitudeRef", "N", "S"},
    {"DestLongitude", "DestLongitudeRef", "E", "W"},
};

// ---------------------------------------------------------------------------
// Errors and logging

fnd::Error metadataError(ImageMetadata::ErrorCode code, const std::string& what)
{
    return fnd::Error::make(std::string(ImageMetadata::kErrorDomain), code, what);
}

void logWarning(const std::string& message) { fnd::log("ImageMetadata: " + message); }

// The library reports damage it recovers from as errors, whatever the level;
// for this system they are warnings: the caller gets an error value when
// reading fails.
void routeLibraryLog(int /*level*/, const char* text)
{
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    fnd::log("ImageMetadata: exiv2 warning: " + line);
}

// The XMP toolkit is not thread-safe and exports run on background queues:
// the library takes this lock around its calls into the toolkit. The
// shut-down at exit takes it too, so that it never frees what an export
// still running reads. Recursive, since the library may call in again while
// holding it. Never destroyed: an export may outlive the statics at exit.
std::recursive_mutex& xmpToolkitLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

void lockXmpToolkit(void* lock, bool lockIt)
{
    auto* mutex = static_cast<std::recursive_mutex*>(lock);
    if (lockIt)
        mutex->lock();
    else
        mutex->unlock();
}

// The EXIF library's log goes through ours, warnings and errors only; its XMP
// toolkit is set up once here because its lazy set-up is not thread-safe.
// What sets the toolkit up shuts it down when the program ends, as the
// library asks: that releases the namespaces the photos' XMP registered,
// each held in memory of its own that nothing else frees, which a leak check
// at exit rightly reports as lost.
void setUpLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(routeLibraryLog);
        Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpToolkitLock());
        std::atexit([] {
            const std::lock_guard held(xmpToolkitLock());
            Exiv2::XmpParser::terminate();
        });
    });
}

// ---------------------------------------------------------------------------
// EXIF values -> dictionary values

std::optional<double> realAt(const Exiv2::Value& value, long i)
{
    if (i >= value.count())
        return std::nullopt;
    switch (value.typeId()) {
    case Exiv2::unsignedRational: {
        const auto& v = static_cast<const Exiv2::URationalValue&>(value).value_;
        if (size_t(i) >= v.size() || v[i].second == 0)
            return std::nullopt;
        return double(v[i].first) / double(v[i].second);
    }
    case Exiv2::signedRational: {
        const auto& v = static_cast<const Exiv2::RationalValue&>(value).value_;
        if (size_t(i) >= v.size() || v[i].second == 0)
            return std::nullopt;
        return double(v[i].first) / double(v[i].second);
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::undefined: return double(value.toLong(i));
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        const double d = value.toFloat(i);
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default: return std::nullopt;
    }
}

std::optional<int64_t> integerAt(const Exiv2::Value& value, long i)
{
    if (i >= value.count())
        return std::nullopt;
    switch (value.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::undefined: return int64_t(value.toLong(i));
    default:
        if (auto d = realAt(value, i))
            return int64_t(std::llround(*d));
        return std::nullopt;
    }
}

std::string trimNuls(std::string s)
{
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool isByteType(Exiv2::TypeId t)
{
    return t == Exiv2::asciiString || t == Exiv2::undefined || t == Exiv2::unsignedByte;
}

// Text tags stored as text, or as bytes that hold printable text; anything
// else (numbers, a type the file invented) is no text.
std::optional<fnd::Value> textOf(const Exiv2::Value& value)
{
    if (value.typeId() == Exiv2::asciiString)
        return fnd::Value(trimNuls(value.toString()));
    if (value.typeId() != Exiv2::undefined && value.typeId() != Exiv2::unsignedByte)
        return std::nullopt;
    std::string text(size_t(value.size()), '\0');
    value.copy(reinterpret_cast<Exiv2::byte*>(text.data()), Exiv2::littleEndian);
    text = trimNuls(std::move(text));
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    });
    if (!printable)
        return std::nullopt;
    return fnd::Value(std::move(text));
}

// "HH:mm:ss" with as many decimals as the stored seconds carry (a denominator
// of 100 gives two), so a time stamp written from text reads back as the same
// text.
std::optional<std::string> formatGPSTime(const Exiv2::Value& value)
{
    if (value.count() != 3 || value.typeId() != Exiv2::unsignedRational)
        return std::nullopt;
    const auto& v = static_cast<const Exiv2::URationalValue&>(value).value_;
    if (v.size() != 3 || v[0].second == 0 || v[1].second == 0 || v[2].second == 0)
        return std::nullopt;
    char buffer[64];
    int decimals = -1;
    for (uint32_t den = v[2].second, d = 0; d <= 6; ++d, den /= 10) {
        if (den == 1) {
            decimals = int(d);
            break;
        }
        if (den % 10 != 0)
            break;
    }
    if (v[0].second == 1 && v[1].second == 1 && decimals >= 0) {
        const uint32_t whole = v[2].first / v[2].second;
        const uint32_t fraction = v[2].first % v[2].second;
        if (decimals == 0)
            std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", v[0].first, v[1].first, whole);
        else
            std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%0*u", v[0].first, v[1].first, whole, decimals,
                          fraction);
        return std::string(buffer);
    }
    // Unusual denominators: go through seconds of the day.
    const double total = double(v[0].first) / v[0].second * 3600.0 + double(v[1].first) / v[1].second * 60.0 +
        double(v[2].first) / v[2].second;
    const int64_t centis = std::llround(total * 100.0);
    const int64_t h = centis / 360000, m = centis / 6000 % 60, s = centis / 100 % 60, c = centis % 100;
    if (c == 0)
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", (long long)h, (long long)m, (long long)s);
    else
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%02lld", (long long)h, (long long)m, (long long)s,
                      (long long)c);
    return std::string(buffer);
}

std::optional<fnd::Value> dictionaryValue(const Exiv2::Exifdatum& datum, Kind kind)
{
    const Exiv2::Value& value = datum.value();
    const long count = value.count();
    if (count <= 0)
        return std::nullopt;
    switch (kind) {
    case Kind::Text:
    case Kind::GPSDate: return textOf(value);
    case Kind::Integer:
        if (auto i = integerAt(value, 0))
            return fnd::Value(*i);
        return std::nullopt;
    case Kind::Integers:
    case Kind::Bytes: {
        fnd::Value::Array items;
        for (long i = 0; i < count; ++i) {
            auto n = integerAt(value, i);
            if (!n)
                return std::nullopt;
            items.emplace_back(*n);
        }
        return fnd::Value(std::move(items));
    }
    case Kind::Real:
        if (auto d = realAt(value, 0))
            return fnd::Value(*d);
        return std::nullopt;
    case Kind::Reals: {
        fnd::Value::Array items;
        for (long i = 0; i < count; ++i) {
            auto d = realAt(value, i);
            if (!d)
                return std::nullopt;
            items.emplace_back(*d);
        }
        return fnd::Value(std::move(items));
    }
    case Kind::Version: {
        if (count != 4 || !isByteType(value.typeId()))
            return std::nullopt;
        int digits[4];
        for (long i = 0; i < 4; ++i) {
            const long c = value.toLong(i);
            if (c < '0' || c > '9')
                return std::nullopt;
            digits[i] = int(c - '0');
        }
        fnd::Value::Array items{fnd::Value(digits[0] * 10 + digits[1]), fnd::Value(digits[2])};
        if (digits[3] != 0)
            items.emplace_back(digits[3]);
        return fnd::Value(std::move(items));
    }
    case Kind::Comment: {
        if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value))
            return fnd::Value(trimNuls(comment->comment()));
        return textOf(value);
    }
    case Kind::Coordinate: {
        if (count != 3)
            return std::nullopt;
        auto d = realAt(value, 0), m = realAt(value, 1), s = realAt(value, 2);
        if (!d || !m || !s)
            return std::nullopt;
        return fnd::Value(*d + *m / 60.0 + *s / 3600.0);
    }
    case Kind::GPSTime:
        if (auto text = formatGPSTime(value))
            return fnd::Value(*text);
        return std::nullopt;
    }
    return std::nullopt;
}

const TagEntry* entryForKey(const std::string& exifKey)
{
    for (const auto& entry : kTags)
        if (exifKey == entry.exifKey)
            return &entry;
    return nullptr;
}

// The "{TIFF}", "{Exif}" and "{GPS}" groups of an EXIF block, keyed by group.
fnd::Value groupsFromExif(const Exiv2::ExifData& exif)
{
    fnd::Value groups = fnd::Value::dictionary();
    for (const auto& datum : exif) {
        const TagEntry* entry = entryForKey(datum.key());
        if (!entry)
            continue;
        auto value = dictionaryValue(datum, entry->kind);
        if (!value)
            continue;
        fnd::Value group = groups[entry->group];
        if (!group.isDictionary())
            group = fnd::Value::dictionary();
        if (!group.contains(entry->key))  // the first of duplicated tags counts
            group.set(entry->key, std::move(*value));
        groups.set(entry->group, std::move(group));
    }
    return groups;
}

// ---------------------------------------------------------------------------
// Dictionary values -> EXIF values

struct Fraction {
    int64_t num;
    int64_t den;
};

// The simplest fraction within a hair of `v` whose terms fit `limit`
// (continued fractions), so 0.004 becomes 1/250 and 2.8 becomes 14/5.
Fraction approximate(double v, int64_t limit)
{
    const bool negative = v < 0;
    const double x = std::fabs(v);
    if (!std::isfinite(x))
        return {0, 1};
    if (x >= double(limit))
        return {negative ? -limit : limit, 1};
    int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(r);
        if (a > double(limit))
            break;
        const int64_t ai = int64_t(a);
        const int64_t p2 = ai * p1 + p0;
        const int64_t q2 = ai * q1 + q0;
        if (p2 > limit || q2 > limit)
            break;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (std::fabs(double(p1) / double(q1) - x) <= 1e-12 * std::max(1.0, x))
            break;
        const double f = r - a;
        if (f < 1e-15)
            break;
        r = 1.0 / f;
    }
    if (q1 == 0)
        return {0, 1};
    return {negative ? -p1 : p1, q1};
}

bool isRationalType(Exiv2::TypeId t) { return t == Exiv2::unsignedRational || t == Exiv2::signedRational; }

bool fitsIntegerType(Exiv2::TypeId t, int64_t v)
{
    switch (t) {
    case Exiv2::unsignedByte:
    case Exiv2::undefined: return v >= 0 && v <= 0xFF;
    case Exiv2::unsignedShort: return v >= 0 && v <= 0xFFFF;
    case Exiv2::unsignedLong: return v >= 0 && v <= 0xFFFFFFFFLL;
    case Exiv2::signedByte: return v >= -128 && v <= 127;
    case Exiv2::signedShort: return v >= -32768 && v <= 32767;
    case Exiv2::signedLong: return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    default: return false;
    }
}

// One number in the text form the EXIF library reads for type `t`.
std::optional<std::string> numberText(Exiv2::TypeId t, const fnd::Value& v)
{
    if (!v.isNumber())
        return std::nullopt;
    if (isRationalType(t)) {
        const double d = v.doubleValue();
        if (!std::isfinite(d) || (t == Exiv2::unsignedRational && d < 0))
            return std::nullopt;
        const Fraction f = approximate(d, t == Exiv2::unsignedRational ? 0xFFFFFFFFLL : 0x7FFFFFFFLL);
        return std::to_string(f.num) + "/" + std::to_string(f.den);
    }
    if (v.isReal() && v.doubleValue() != std::floor(v.doubleValue()))
        return std::nullopt;  // an integer tag given a fraction
    const int64_t i = v.isReal() ? int64_t(v.doubleValue()) : v.integerValue();
    if (!fitsIntegerType(t, i))
        return std::nullopt;
    return std::to_string(i);
}

std::optional<std::string> parseGPSTime(const std::string& text)
{
    unsigned h = 0, m = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%n", &h, &m, &consumed) < 2 || consumed == 0 || h > 23 || m > 59)
        return std::nullopt;
    const std::string rest = text.substr(size_t(consumed));
    // Seconds as digits with an optional fraction, kept exact as a decimal fraction.
    uint64_t num = 0, den = 1;
    size_t i = 0;
    int wholeDigits = 0, fractionDigits = 0;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && wholeDigits < 2) {
        num = num * 10 + uint64_t(rest[i++] - '0');
        ++wholeDigits;
    }
    if (wholeDigits == 0)
        return std::nullopt;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) {
            if (fractionDigits < 6) {
                num = num * 10 + uint64_t(rest[i] - '0');
                den *= 10;
                ++fractionDigits;
            }
            ++i;
        }
    }
    if (i != rest.size() || num >= 61 * den)
        return std::nullopt;
    return std::to_string(h) + "/1 " + std::to_string(m) + "/1 " + std::to_string(num) + "/" + std::to_string(den);
}

std::optional<std::string> coordinateText(double degrees)
{
    if (!std::isfinite(degrees) || degrees < 0 || degrees > 360)
        return std::nullopt;
    // Whole degrees and minutes, seconds to a ten-thousandth (about 3 mm).
    const int64_t units = std::llround(degrees * 3600.0 * 10000.0);
    const int64_t d = units / (3600 * 10000);
    const int64_t m = units / (60 * 10000) % 60;
    const int64_t s = units % (60 * 10000);
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(s) + "/10000";
}

bool isASCII(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The EXIF value for a dictionary value, or nothing when it does not fit the tag.
std::unique_ptr<Exiv2::Value> exifValue(const TagEntry& entry, const fnd::Value& v)
{
    const Exiv2::ExifKey key(entry.exifKey);
    const Exiv2::TypeId type = key.defaultTypeId();
    std::string text;
    switch (entry.kind) {
    case Kind::Text:
        if (!v.isString())
            return nullptr;
        text = v.string();
        break;
    case Kind::GPSDate: {
        if (!v.isString())
            return nullptr;
        text = v.string();
        std::replace(text.begin(), text.end(), '-', ':');
        unsigned y, mo, d;
        char tail;
        if (text.size() != 10 || std::sscanf(text.c_str(), "%4u:%2u:%2u%c", &y, &mo, &d, &tail) != 3 || mo < 1 ||
            mo > 12 || d < 1 || d > 31)
            return nullptr;
        break;
    }
    case Kind::Integer:
    case Kind::Real: {
        auto n = numberText(type, v);
        if (!n)
            return nullptr;
        text = *n;
        break;
    }
    case Kind::Integers:
    case Kind::Reals:
    case Kind::Bytes: {
        if (!v.isArray() || v.count() == 0)
            return nullptr;
        for (const auto& item : v.arrayValue()) {
            auto n = numberText(type, item);
            if (!n)
                return nullptr;
            text += (text.empty() ? "" : " ") + *n;
        }
        break;
    }
    case Kind::Version: {
        if (!v.isArray() || v.count() < 2 || v.count() > 3)
            return nullptr;
        const int64_t major = v[size_t(0)].integerValue(), minor = v[size_t(1)].integerValue();
        const int64_t patch = v.count() > 2 ? v[size_t(2)].integerValue() : 0;
        if (major < 0 || major > 99 || minor < 0 || minor > 9 || patch < 0 || patch > 9)
            return nullptr;
        const char digits[4] = {char('0' + major / 10), char('0' + major % 10), char('0' + minor), char('0' + patch)};
        for (char c : digits)
            text += (text.empty() ? "" : " ") + std::to_string(int(c));
        break;
    }
    case Kind::Comment:
        if (!v.isString())
            return nullptr;
        text = (isASCII(v.string()) ? "charset=Ascii " : "charset=Unicode ") + v.string();
        break;
    case Kind::Coordinate: {
        auto t = coordinateText(v.doubleValue());
        if (!v.isNumber() || !t)
            return nullptr;
        text = *t;
        break;
    }
    case Kind::GPSTime: {
        auto t = v.isString() ? parseGPSTime(v.string()) : std::nullopt;
        if (!t)
            return nullptr;
        text = *t;
        break;
    }
    }
    auto value = Exiv2::Value::create(type);
    if (value->read(text) != 0)
        return nullptr;
    return std::unique_ptr<Exiv2::Value>(value.release());
}

void eraseAll(Exiv2::ExifData& exif, const char* exifKey)
{
    const Exiv2::ExifKey key(exifKey);
    for (auto it = exif.findKey(key); it != exif.end(); it = exif.findKey(key))
        exif.erase(it);
}

void setTag(Exiv2::ExifData& exif, const char* exifKey, const Exiv2::Value& value)
{
    eraseAll(exif, exifKey);
    exif.add(Exiv2::ExifKey(exifKey), &value);
}

// A copy of a "{GPS}" group with signed positions turned into unsigned
// values with reference letters, and the version the format asks for.
fnd::Value normalizedGPS(const fnd::Value& group)
{
    fnd::Value gps = group;
    for (const auto& field : kSignedGPSFields) {
        const fnd::Value* value = gps.find(field.key);
        if (!value || !value->isNumber())
            continue;
        const double d = value->doubleValue();
        std::string ref = gps[field.refKey].string();
        std::transform(ref.begin(), ref.end(), ref.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (d < 0)
            ref = field.negative;  // the sign wins over a letter that contradicts it
        else if (ref != field.positive && ref != field.negative)
            ref = field.positive;
        gps.set(field.key, std::fabs(d));
        gps.set(field.refKey, ref);
    }
    if (const fnd::Value* altitude = gps.find("Altitude"); altitude && altitude->isNumber()) {
        const double a = altitude->doubleValue();
        if (a < 0) {
            gps.set("Altitude", -a);
            gps.set("AltitudeRef", 1);  // below sea level
        } else if (!gps.contains("AltitudeRef")) {
            gps.set("AltitudeRef", 0);
        }
    }
    if (gps.count() > 0 && !gps.contains("Version"))
        gps.set("Version", fnd::Value::array({2, 2, 0, 0}));
    return gps;
}

// Only the keys this layer maps, so unknown keys never make two groups differ.
fnd::Value knownKeysOnly(const fnd::Value& group, std::string_view groupName)
{
    fnd::Value result = fnd::Value::dictionary();
    for (const auto& entry : kTags)
        if (entry.group == groupName)
            if (const fnd::Value* v = group.find(entry.key))
                result.set(entry.key, *v);
    return result;
}

std::optional<int64_t> validOrientation(const fnd::Value* v)
{
    if (!v || !v->isNumber())
        return std::nullopt;
    const int64_t o = v->integerValue();
    if (o < 1 || o > 8 || double(o) != v->doubleValue())
        return std::nullopt;
    return o;
}

// Applies `properties` to `exif` as the header describes (all but orientation,
// pixel dimensions and JFIF, which the caller does).
void applyGroups(Exiv2::ExifData& exif, const fnd::Value& properties)
{
    const fnd::Value baseGroups = groupsFromExif(exif);
    for (std::string_view groupName : {kTIFF, kExif, kGPS}) {
        const fnd::Value* given = properties.find(groupName);
        if (!given)
            continue;
        if (!given->isDictionary()) {
            logWarning("ignored the property group " + std::string(groupName) + ": it is not a dictionary");
            continue;
        }
        fnd::Value wanted = groupName == kGPS ? normalizedGPS(*given) : *given;
        fnd::Value base = baseGroups[groupName];
        if (groupName == kGPS && knownKeysOnly(wanted, kGPS) != knownKeysOnly(base, kGPS)) {
            // A new position: no field of the old fix may stay beside it.
            for (auto it = exif.begin(); it != exif.end();)
                it = it->groupName() == "GPSInfo" ? exif.erase(it) : std::next(it);
            base = fnd::Value::dictionary();
        }
        for (const auto& entry : kTags) {
            if (entry.group != groupName || entry.exifKey == std::string_view(kOrientationTag))
                continue;
            const fnd::Value* want = wanted.find(entry.key);
            const fnd::Value* have = base.find(entry.key);
            if (!want) {
                eraseAll(exif, entry.exifKey);
                continue;
            }
            if (have && *have == *want)
                continue;  // unchanged: keep the stored form exactly
            auto value = exifValue(entry, *want);
            if (!value) {
                logWarning("ignored " + std::string(groupName) + " \"" + std::string(entry.key) + "\": the value " +
                           want->description() + " does not fit the tag");
                eraseAll(exif, entry.exifKey);
                continue;
            }
            setTag(exif, entry.exifKey, *value);
        }
    }
}

void applyOrientation(Exiv2::Image& image, const fnd::Value& properties)
{
    const fnd::Value* topLevel = properties.find(kImagePropertyOrientation);
    const fnd::Value* inGroup = properties[kTIFF].find(kImagePropertyTIFFOrientation);
    for (const fnd::Value* given : {topLevel, inGroup})
        if (given && !validOrientation(given))
            logWarning("ignored the orientation " + given->description() + ": orientations run from 1 to 8");
    std::optional<int64_t> orientation = validOrientation(topLevel);
    if (!orientation)
        orientation = validOrientation(inGroup);

    Exiv2::ExifData& exif = image.exifData();
    if (orientation) {
        const auto it = exif.findKey(Exiv2::ExifKey(kOrientationTag));
        if (it == exif.end() || it->count() != 1 || it->toLong(0) != *orientation) {
            Exiv2::UShortValue value;
            value.value_.push_back(uint16_t(*orientation));
            setTag(exif, kOrientationTag, value);
        }
    } else {
        eraseAll(exif, kOrientationTag);
    }

    // XMP may repeat the orientation; a stale one there would turn the image
    // for viewers that read XMP.
    Exiv2::XmpData& xmp = image.xmpData();
    const Exiv2::XmpKey xmpKey("Xmp.tiff.Orientation");
    if (auto it = xmp.findKey(xmpKey); it != xmp.end()) {
        if (orientation)
            it->setValue(std::to_string(*orientation));
        else
            xmp.erase(it);
    }
}

// The dimensions stated in the metadata are those of the pixels written, not
// of the photo the metadata came from.
void applyPixelDimensions(Exiv2::Image& image, const JPEGStructure& jpeg)
{
    Exiv2::ExifData& exif = image.exifData();
    if (!exif.empty()) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(jpeg.width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(jpeg.height);
        for (const auto& [key, size] :
             {std::pair{"Exif.Image.ImageWidth", jpeg.width}, std::pair{"Exif.Image.ImageLength", jpeg.height}}) {
            if (exif.findKey(Exiv2::ExifKey(key)) != exif.end())
                exif[key] = uint32_t(size);
        }
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion")) == exif.end()) {
            Exiv2::DataValue version(reinterpret_cast<const Exiv2::byte*>("0230"), 4);
            exif.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &version);
        }
    }
    Exiv2::XmpData& xmp = image.xmpData();
    for (const auto& [key, size] :
         {std::pair{"Xmp.exif.PixelXDimension", jpeg.width}, std::pair{"Xmp.exif.PixelYDimension", jpeg.height},
          std::pair{"Xmp.tiff.ImageWidth", jpeg.width}, std::pair{"Xmp.tiff.ImageLength", jpeg.height}}) {
        if (auto it = xmp.findKey(Exiv2::XmpKey(key)); it != xmp.end())
            it->setValue(std::to_string(size));
    }
}

// The density the dictionary asks for: "{JFIF}" first, then top-level DPI.
std::optional<std::tuple<int, int, int>> wantedDensity(const fnd::Value& properties)
{
    const fnd::Value& jfif = properties[kImagePropertyJFIFDictionary];
    const fnd::Value* x = jfif.find(kImagePropertyJFIFXDensity);
    const fnd::Value* y = jfif.find(kImagePropertyJFIFYDensity);
    if (x && y && x->isNumber() && y->isNumber()) {
        const fnd::Value* unit = jfif.find(kImagePropertyJFIFDensityUnit);
        return std::tuple{unit && unit->isNumber() ? unit->intValue() : 0, int(std::lround(x->doubleValue())),
                          int(std::lround(y->doubleValue()))};
    }
    const fnd::Value* dx = properties.find(kImagePropertyDPIWidth);
    const fnd::Value* dy = properties.find(kImagePropertyDPIHeight);
    if (dx && dy && dx->isNumber() && dy->isNumber() && dx->doubleValue() > 0 && dy->doubleValue() > 0)
        return std::tuple{1, int(std::lround(dx->doubleValue())), int(std::lround(dy->doubleValue()))};
    return std::nullopt;
}

// ---------------------------------------------------------------------------

std::string libraryMessage(const std::exception& e)
{
    std::string text = e.what();
    return text.empty() ? "unknown error" : text;
}

// An image the library opened, and the bytes it reads from when they are not
// the caller's (the library reads memory in place, so they must outlive it).
struct OpenedImage {
    std::shared_ptr<const fnd::Data> storage;
    std::unique_ptr<Exiv2::Image> image;
};

std::unique_ptr<Exiv2::Image> openBytes(const fnd::Data& bytes)
{
    auto image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerMemoryContainsUnknownImageType);
    return std::unique_ptr<Exiv2::Image>(image.release());
}

// Opens a file and reads its metadata. The library refuses a whole file over
// a damaged colour profile; that costs only the profile here, not the EXIF.
OpenedImage openAndRead(const fnd::Data& bytes)
{
    OpenedImage opened;
    opened.image = openBytes(bytes);
    try {
        opened.image->readMetadata();
        return opened;
    } catch (const Exiv2::AnyError& e) {
        fnd::Data stripped = withoutColorProfile(bytes);
        if (stripped.size() == bytes.size())
            throw;
        logWarning("ignored the image's colour profile: " + std::string(e.what()));
        opened.image.reset();
        opened.storage = std::make_shared<const fnd::Data>(std::move(stripped));
        opened.image = openBytes(*opened.storage);
        opened.image->readMetadata();
        return opened;
    }
}

fnd::Data imageBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = io.size();
    fnd::Data out(size_t(std::max(size, 0L)));
    const long got = size > 0 ? io.read(out.data(), size) : 0;
    io.close();
    if (got != size)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    return out;
}

fnd::Value readProperties(const fnd::Data& jpeg, const JPEGStructure& structure)
{
    fnd::Value props = fnd::Value::dictionary();
    props.set(kImagePropertyPixelWidth, structure.width);
    props.set(kImagePropertyPixelHeight, structure.height);
    props.set(kImagePropertyDepth, structure.bitsPerComponent);
    props.set(kImagePropertyColorModel,
              structure.components == 1       ? "Gray"
                  : structure.components == 4 ? "CMYK"
                                              : "RGB");

    if (structure.jfif) {
        const auto& j = *structure.jfif;
        fnd::Value group = fnd::Value::dictionary();
        group.set(kImagePropertyJFIFVersion,
                  fnd::Value::array({j.versionMajor, j.versionMinor / 10, j.versionMinor % 10}));
        group.set(kImagePropertyJFIFDensityUnit, j.densityUnit);
        group.set(kImagePropertyJFIFXDensity, j.xDensity);
        group.set(kImagePropertyJFIFYDensity, j.yDensity);
        group.set(kImagePropertyJFIFIsProgressive, structure.progressive);
        props.set(kImagePropertyJFIFDictionary, std::move(group));
        if (j.densityUnit == 1 || j.densityUnit == 2) {
            const double scale = j.densityUnit == 2 ? 2.54 : 1.0;
            props.set(kImagePropertyDPIWidth, j.xDensity * scale);
            props.set(kImagePropertyDPIHeight, j.yDensity * scale);
        }
    }

    const OpenedImage opened = openAndRead(jpeg);
    fnd::Value groups = groupsFromExif(opened.image->exifData());
    for (const auto& [name, group] : groups.dictionaryValue())
        props.set(name, group);

    const fnd::Value& tiff = props[kTIFF];
    if (auto o = validOrientation(tiff.find(kImagePropertyTIFFOrientation)))
        props.set(kImagePropertyOrientation, *o);
    if (!props.contains(kImagePropertyDPIWidth) && tiff["XResolution"].isNumber() && tiff["YResolution"].isNumber()) {
        const int64_t unit = tiff.contains("ResolutionUnit") ? tiff["ResolutionUnit"].integerValue() : 2;
        if (unit == 2 || unit == 3) {
            const double scale = unit == 3 ? 2.54 : 1.0;
            props.set(kImagePropertyDPIWidth, tiff["XResolution"].doubleValue() * scale);
            props.set(kImagePropertyDPIHeight, tiff["YResolution"].doubleValue() * scale);
        }
    }
    return props;
}

// Opens `jpeg`, gives it its base metadata (its own, or all of `source`'s),
// applies `properties` and returns the written file.
fnd::Data writeProperties(const fnd::Data& jpeg, const JPEGStructure& structure, const fnd::Value& properties,
                          const fnd::Data* source, bool dropThumbnail)
{
    OpenedImage opened;
    if (source) {
        opened.image = openBytes(jpeg);
        const OpenedImage original = openAndRead(*source);
        Exiv2::Image& from = *original.image;
        opened.image->clearMetadata();
        opened.image->setExifData(from.exifData());
        opened.image->setIptcData(from.iptcData());
        opened.image->setXmpData(from.xmpData());
        opened.image->xmpPacket() = from.xmpPacket();
        opened.image->setComment(from.comment());
        if (from.iccProfileDefined())
            opened.image->setIccProfile(*from.iccProfile(), true);
    } else {
        opened = openAndRead(jpeg);
    }
    Exiv2::Image* image = opened.image.get();
    // XMP the toolkit could not decode travels as the packet it came in,
    // rather than being dropped by re-encoding empty data.
    image->writeXmpFromPacket(image->xmpData().empty() && !image->xmpPacket().empty());

    applyGroups(image->exifData(), properties);
    applyOrientation(*image, properties);
    applyPixelDimensions(*image, structure);
    if (dropThumbnail) {
        Exiv2::ExifThumb thumbnail(image->exifData());
        thumbnail.erase();
    }

    image->writeMetadata();
    fnd::Data out = imageBytes(*image);

    if (auto density = wantedDensity(properties)) {
        auto written = parseJPEGStructure(out.data(), out.size());
        if (written && written->jfif) {
            const auto [unit, x, y] = *density;
            patchJFIFDensity(out, *written->jfif, unit, x, y);
        }
    }
    return out;
}

fnd::Result<JPEGStructure> checkedStructure(const fnd::Data& bytes, const char* role)
{
    auto structure = parseJPEGStructure(bytes.data(), bytes.size());
    if (!structure.ok()) {
        fnd::Error e = structure.error();
        e.userInfo.set(fnd::Error::kLocalizedDescriptionKey, std::string(role) + ": " + e.localizedDescription());
        return e;
    }
    return structure;
}

fnd::Result<fnd::Data> writeChecked(const fnd::Data& jpeg, const fnd::Value& properties, const fnd::Data* source)
{
    setUpLibraryOnce();
    if (!properties.isNull() && !properties.isDictionary())
        return metadataError(ImageMetadata::WriteFailed, "The image properties are not a dictionary.");
    const JPEGStructure structure = FND_TRY(checkedStructure(jpeg, "The image to write"));
    if (source)
        FND_TRY(checkedStructure(*source, "The metadata source"));
    const fnd::Value dictionary = properties.isDictionary() ? properties : fnd::Value::dictionary();

    std::string failure;
    for (bool dropThumbnail : {false, true}) {
        try {
            fnd::Data out = writeProperties(jpeg, structure, dictionary, source, dropThumbnail);
            auto check = parseJPEGStructure(out.data(), out.size());
            if (!check)
                return metadataError(ImageMetadata::WriteFailed,
                                     "The written image is not a valid JPEG: " + check.error().localizedDescription());
            if (dropThumbnail)
                logWarning("dropped the embedded thumbnail: the metadata did not fit in a JPEG segment with it (" +
                           failure + ")");
            return out;
        } catch (const Exiv2::AnyError& e) {
            failure = libraryMessage(e);
        } catch (const std::exception& e) {
            failure = libraryMessage(e);
        } catch (...) {
            failure = "unknown error";
        }
    }
    return metadataError(ImageMetadata::WriteFailed, "The image metadata could not be written: " + failure);
}

}  // namespace

fnd::Result<fnd::Value> ImageMetadata::read(const fnd::Data& jpeg)
{
    setUpLibraryOnce();
    const JPEGStructure structure = FND_TRY(checkedStructure(jpeg, "The image"));
    try {
        return readProperties(jpeg, structure);
    } catch (const Exiv2::AnyError& e) {
        return metadataError(Corrupt, "The image metadata could not be read: " + libraryMessage(e));
    } catch (const std::exception& e) {
        return metadataError(Corrupt, "The image metadata could not be read: " + libraryMessage(e));
    } catch (...) {
        return metadataError(Corrupt, "The image metadata could not be read.");
    }
}

fnd::Result<fnd::Data> ImageMetadata::write(const fnd::Data& jpeg, const fnd::Value& properties)
{
    return writeChecked(jpeg, properties, nullptr);
}

fnd::Result<fnd::Data> ImageMetadata::write(const fnd::Data& jpeg, const fnd::Value& properties,
                                            const fnd::Data& metadataSource)
{
    return writeChecked(jpeg, properties, &metadataSource);
}

}  // namespace gfx
