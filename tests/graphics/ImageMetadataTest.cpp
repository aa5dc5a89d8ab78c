#include "graphics/ImageMetadata.h"

#include "support/LogCapture.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using fnd::Data;
using fnd::Value;
using gfx::ImageMetadata;

using testing_support::LogCapture;

namespace {

// ---------------------------------------------------------------------------
// Fixture making: real JPEG pixels from the codec, EXIF put in by the EXIF
// library itself, so the reader is checked against an independent writer.

Data encodeJPEG(int width, int height, int seed = 0)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<unsigned char>((x * 7 + y * 13 + seed * 31) & 0xFF);
        }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    Data data;
    if (rc == 0)
        data.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    EXPECT_EQ(rc, 0) << "the codec could not encode the test image";
    return data;
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Pixels&) const = default;
};

Pixels decodeJPEG(const Data& jpeg)
{
    Pixels px;
    tjhandle handle = tjInitDecompress();
    int subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &px.width, &px.height, &subsamp, &colorspace) == 0) {
        px.rgb.resize(size_t(px.width) * px.height * 3);
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), px.rgb.data(), px.width, 0, px.height, TJPF_RGB, 0) != 0)
            px.rgb.clear();
    }
    tjDestroy(handle);
    return px;
}

Data bytesOf(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    Data out(size_t(io.size()));
    io.read(out.data(), long(out.size()));
    io.close();
    return out;
}

Data withExif(const Data& jpeg, const std::function<void(Exiv2::ExifData&)>& fill)
{
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    fill(image->exifData());
    image->writeMetadata();
    return bytesOf(*image);
}

Exiv2::ExifData exifOf(const Data& jpeg)
{
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    return image->exifData();
}

Data makerNoteBlob()
{
    Data blob(300);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    std::memcpy(blob.data(), "KESTROVA-NOTE", 13);
    return blob;
}

Data makerNoteOf(const Data& jpeg)
{
    const Exiv2::ExifData exif = exifOf(jpeg);
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    if (it == exif.end())
        return {};
    Data bytes(size_t(it->size()));
    it->copy(bytes.data(), Exiv2::littleEndian);
    return bytes;
}

Data thumbnailOf(const Data& jpeg)
{
    const Exiv2::ExifData exif = exifOf(jpeg);
    Exiv2::ExifThumbC thumb(exif);
    Exiv2::DataBuf buf = thumb.copy();
    return Data(buf.pData_, buf.pData_ + buf.size_);
}

const Data& thumbnailJPEG()
{
    static const Data thumb = encodeJPEG(16, 12, 3);
    return thumb;
}

// A 64 x 48 camera shot stored sideways (orientation 6) with the usual EXIF,
// a maker note the library does not know (kept as an opaque blob) and a thumbnail.
const Data& cameraShot()
{
    static const Data shot = withExif(encodeJPEG(64, 48), [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Kestrova Test Camera";
        exif["Exif.Image.Model"] = "KT-1";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.DateTime"] = "2012:06:30 14:05:09";
        exif["Exif.Photo.DateTimeOriginal"] = "2012:06:30 14:05:09";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(10, 2500);  // stored unreduced on purpose
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(3264);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(2448);
        exif["Exif.Photo.LightSource"] = uint16_t(1);
        const Data note = makerNoteBlob();
        Exiv2::DataValue noteValue(note.data(), long(note.size()));
        exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &noteValue);
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(thumbnailJPEG().data(), long(thumbnailJPEG().size()));
    });
    return shot;
}

Value readOK(const Data& jpeg)
{
    auto r = ImageMetadata::read(jpeg);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().localizedDescription());
    return r.ok() ? r.value() : Value();
}

Data writeOK(const Data& jpeg, const Value& props)
{
    auto r = ImageMetadata::write(jpeg, props);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().localizedDescription());
    return r.ok() ? r.value() : Data();
}

Data writeOK(const Data& jpeg, const Value& props, const Data& source)
{
    auto r = ImageMetadata::write(jpeg, props, source);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().localizedDescription());
    return r.ok() ? r.value() : Data();
}

// What the main screen does to a loaded photo's dictionary before saving.
Value withoutOrientationWithGPS(Value props, Value gps)
{
    props.remove("Orientation");
    Value tiff = props["{TIFF}"];
    tiff.remove("Orientation");
    props.set("{TIFF}", tiff);
    props.set("{GPS}", std::move(gps));
    return props;
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(ImageMetadata, ReadsCameraShotAsPropertyGroups)
{
    const Value props = readOK(cameraShot());

    EXPECT_EQ(props["Orientation"], Value(6));
    EXPECT_EQ(props["PixelWidth"], Value(64));
    EXPECT_EQ(props["PixelHeight"], Value(48));
    EXPECT_EQ(props["ColorModel"], Value("RGB"));
    EXPECT_EQ(props["Depth"], Value(8));

    const Value& tiff = props["{TIFF}"];
    EXPECT_EQ(tiff["Make"], Value("Kestrova Test Camera"));
    EXPECT_EQ(tiff["Model"], Value("KT-1"));
    EXPECT_EQ(tiff["Orientation"], Value(6));
    EXPECT_TRUE(tiff["Orientation"].isInteger());
    EXPECT_EQ(tiff["DateTime"], Value("2012:06:30 14:05:09"));

    const Value& exif = props["{Exif}"];
    EXPECT_EQ(exif["DateTimeOriginal"], Value("2012:06:30 14:05:09"));
    EXPECT_TRUE(exif["ExposureTime"].isReal());
    EXPECT_DOUBLE_EQ(exif["ExposureTime"].doubleValue(), 0.004);
    EXPECT_DOUBLE_EQ(exif["FNumber"].doubleValue(), 2.8);
    EXPECT_DOUBLE_EQ(exif["ExposureBiasValue"].doubleValue(), -2.0 / 3.0);
    EXPECT_EQ(exif["ISOSpeedRatings"], Value::array({200}));
    EXPECT_EQ(exif["PixelXDimension"], Value(3264));
    EXPECT_EQ(exif["LightSource"], Value(1));
    EXPECT_FALSE(exif.contains("MakerNote"));  // an opaque blob is no dictionary value

    const Value& jfif = props["{JFIF}"];
    EXPECT_EQ(jfif["JFIFVersion"], Value::array({1, 0, 1}));
    EXPECT_EQ(jfif["IsProgressive"], Value(false));
    EXPECT_TRUE(jfif.contains("XDensity"));
    EXPECT_FALSE(props.contains("{GPS}"));
}

TEST(ImageMetadata, PlainJPEGHasOnlyImageFacts)
{
    const Value props = readOK(encodeJPEG(20, 10));
    EXPECT_EQ(props["PixelWidth"], Value(20));
    EXPECT_EQ(props["PixelHeight"], Value(10));
    EXPECT_FALSE(props.contains("Orientation"));
    EXPECT_FALSE(props.contains("{TIFF}"));
    EXPECT_FALSE(props.contains("{Exif}"));
    EXPECT_FALSE(props.contains("{GPS}"));
    EXPECT_TRUE(props.contains("{JFIF}"));
}

// The editor's save: freshly encoded upright pixels, all metadata of the
// original, orientation gone and a location fix added.
TEST(ImageMetadata, SavesEditedPixelsWithOriginalMetadata)
{
    const Value gps = Value::dictionary({{"Latitude", -33.9}, {"Longitude", 151.2}, {"TimeStamp", "14:05:09.25"}});
    const Value props = withoutOrientationWithGPS(readOK(cameraShot()), gps);
    const Data edited = encodeJPEG(48, 64, 7);  // upright: width and height swapped

    const Data saved = writeOK(edited, props, cameraShot());
    ASSERT_FALSE(saved.empty());
    const Value back = readOK(saved);

    EXPECT_FALSE(back.contains("Orientation"));
    EXPECT_FALSE(back["{TIFF}"].contains("Orientation"));
    EXPECT_EQ(back["{TIFF}"]["Make"], Value("Kestrova Test Camera"));
    EXPECT_EQ(back["{TIFF}"]["Model"], Value("KT-1"));
    EXPECT_EQ(back["{Exif}"]["DateTimeOriginal"], Value("2012:06:30 14:05:09"));
    EXPECT_DOUBLE_EQ(back["{Exif}"]["ExposureTime"].doubleValue(), 0.004);
    EXPECT_EQ(back["{Exif}"]["ISOSpeedRatings"], Value::array({200}));

    const Value& g = back["{GPS}"];
    EXPECT_NEAR(g["Latitude"].doubleValue(), 33.9, 1e-7);
    EXPECT_EQ(g["LatitudeRef"], Value("S"));
    EXPECT_NEAR(g["Longitude"].doubleValue(), 151.2, 1e-7);
    EXPECT_EQ(g["LongitudeRef"], Value("E"));
    EXPECT_EQ(g["TimeStamp"], Value("14:05:09.25"));
    EXPECT_EQ(g["Version"], Value::array({2, 2, 0, 0}));

    // The stated size is the saved image's, not the camera's.
    EXPECT_EQ(back["PixelWidth"], Value(48));
    EXPECT_EQ(back["PixelHeight"], Value(64));
    EXPECT_EQ(back["{Exif}"]["PixelXDimension"], Value(48));
    EXPECT_EQ(back["{Exif}"]["PixelYDimension"], Value(64));

    // What the dictionary cannot carry comes from the original file.
    EXPECT_EQ(makerNoteOf(saved), makerNoteBlob());
    EXPECT_EQ(thumbnailOf(saved), thumbnailJPEG());

    // Only metadata changed: the pixels are the edited ones, untouched.
    EXPECT_EQ(decodeJPEG(saved), decodeJPEG(edited));
    EXPECT_EQ(decodeJPEG(saved).width, 48);
}

// The same changes applied to the original file in place of fresh pixels.
TEST(ImageMetadata, RewritesOwnMetadata)
{
    Value props = readOK(cameraShot());
    props = withoutOrientationWithGPS(props, Value::dictionary({{"Latitude", 48.8584}, {"Longitude", -2.2945}}));
    const Data saved = writeOK(cameraShot(), props);
    const Value back = readOK(saved);
    EXPECT_FALSE(back.contains("Orientation"));
    EXPECT_EQ(back["{TIFF}"]["Model"], Value("KT-1"));
    EXPECT_EQ(back["{GPS}"]["LongitudeRef"], Value("W"));
    EXPECT_NEAR(back["{GPS}"]["Longitude"].doubleValue(), 2.2945, 1e-7);
    EXPECT_EQ(makerNoteOf(saved), makerNoteBlob());
    EXPECT_EQ(thumbnailOf(saved), thumbnailJPEG());
    EXPECT_EQ(decodeJPEG(saved), decodeJPEG(cameraShot()));
}

// The sharing side writes fresh pixels with a dictionary alone.
TEST(ImageMetadata, WritesDictionaryOntoPlainJPEG)
{
    const Value props = Value::dictionary({
        {"Orientation", 3},
        {"{TIFF}", Value::dictionary({{"Make", "Acme"}, {"Software", "Kestrova"}})},
        {"{Exif}", Value::dictionary({{"DateTimeOriginal", "2013:01:02 03:04:05"}, {"FNumber", 4.0}})},
    });
    const Data plain = encodeJPEG(30, 20);
    const Data saved = writeOK(plain, props);
    const Value back = readOK(saved);
    EXPECT_EQ(back["Orientation"], Value(3));
    EXPECT_EQ(back["{TIFF}"]["Make"], Value("Acme"));
    EXPECT_EQ(back["{TIFF}"]["Software"], Value("Kestrova"));
    EXPECT_EQ(back["{Exif}"]["DateTimeOriginal"], Value("2013:01:02 03:04:05"));
    EXPECT_DOUBLE_EQ(back["{Exif}"]["FNumber"].doubleValue(), 4.0);
    EXPECT_EQ(back["{Exif}"]["PixelXDimension"], Value(30));
    EXPECT_TRUE(makerNoteOf(saved).empty());
    EXPECT_TRUE(thumbnailOf(saved).empty());
    EXPECT_FALSE(back.contains("{GPS}"));

    // No dictionary at all leaves a plain file plain.
    const Data untouched = writeOK(plain, Value());
    EXPECT_FALSE(readOK(untouched).contains("{Exif}"));
    EXPECT_EQ(decodeJPEG(untouched), decodeJPEG(plain));
}

// Every key the layer maps goes out and comes back with its name and shape.
TEST(ImageMetadata, EveryKnownKeyRoundTrips)
{
    const Value tiff = Value::dictionary({
        {"Make", "Acme"},
        {"Model", "One"},
        {"Software", "Kestrova 1.0"},
        {"DateTime", "2014:05:06 07:08:09"},
        {"Artist", "A. Person"},
        {"Copyright", "(c) A. Person"},
        {"ImageDescription", "A test"},
        {"HostComputer", "linux"},
        {"DocumentName", "doc"},
        {"XResolution", 300.0},
        {"YResolution", 300.0},
        {"ResolutionUnit", 2},
        {"WhitePoint", Value::array({0.3127, 0.329})},
        {"PrimaryChromaticities", Value::array({0.64, 0.33, 0.3, 0.6, 0.15, 0.06})},
    });
    const Value exif = Value::dictionary({
        {"ExposureTime", 0.0125},
        {"FNumber", 5.6},
        {"ExposureProgram", 2},
        {"ISOSpeedRatings", Value::array({400})},
        {"SensitivityType", 2},
        {"RecommendedExposureIndex", 400},
        {"ExifVersion", Value::array({2, 3, 2})},
        {"DateTimeOriginal", "2014:05:06 07:08:09"},
        {"DateTimeDigitized", "2014:05:06 07:08:10"},
        {"OffsetTime", "+02:00"},
        {"OffsetTimeOriginal", "+02:00"},
        {"OffsetTimeDigitized", "+02:00"},
        {"ComponentsConfiguration", Value::array({1, 2, 3, 0})},
        {"CompressedBitsPerPixel", 2.0},
        {"ShutterSpeedValue", 6.32},
        {"ApertureValue", 4.97},
        {"BrightnessValue", -1.25},
        {"ExposureBiasValue", -0.5},
        {"MaxApertureValue", 2.97},
        {"SubjectDistance", 3.5},
        {"MeteringMode", 5},
        {"LightSource", 0},
        {"Flash", 16},
        {"FocalLength", 35.0},
        {"SubjectArea", Value::array({10, 20, 30, 40})},
        {"UserComment", "Café au lait"},
        {"SubsecTime", "25"},
        {"SubsecTimeOriginal", "25"},
        {"SubsecTimeDigitized", "26"},
        {"FlashPixVersion", Value::array({1, 0})},
        {"ColorSpace", 1},
        {"FocalPlaneXResolution", 4000.0},
        {"FocalPlaneYResolution", 4000.0},
        {"FocalPlaneResolutionUnit", 2},
        {"SubjectLocation", Value::array({5, 6})},
        {"ExposureIndex", 400.0},
        {"SensingMethod", 2},
        {"FileSource", 3},
        {"SceneType", 1},
        {"CustomRendered", 0},
        {"ExposureMode", 0},
        {"WhiteBalance", 1},
        {"DigitalZoomRatio", 1.5},
        {"FocalLenIn35mmFilm", 50},
        {"SceneCaptureType", 0},
        {"GainControl", 0},
        {"Contrast", 0},
        {"Saturation", 1},
        {"Sharpness", 2},
        {"SubjectDistRange", 3},
        {"ImageUniqueID", "ABC123"},
        {"CameraOwnerName", "Owner"},
        {"BodySerialNumber", "SN1"},
        {"LensSpecification", Value::array({24.0, 70.0, 2.8, 2.8})},
        {"LensMake", "LensCo"},
        {"LensModel", "24-70"},
        {"LensSerialNumber", "L1"},
        {"Gamma", 2.2},
        {"ISOSpeed", 400},
        {"StandardOutputSensitivity", 400},
        {"FlashEnergy", 12.5},
        {"RelatedSoundFile", "SND00001.WAV"},
    });
    const Value gps = Value::dictionary({
        {"Version", Value::array({2, 3, 0, 0})},
        {"Latitude", 51.5007},
        {"LatitudeRef", "N"},
        {"Longitude", 0.1246},
        {"LongitudeRef", "W"},
        {"Altitude", 12.25},
        {"AltitudeRef", 0},
        {"TimeStamp", "09:30:00"},
        {"DateStamp", "2014:05:06"},
        {"Satellites", "7"},
        {"Status", "A"},
        {"MeasureMode", "3"},
        {"DOP", 1.5},
        {"SpeedRef", "K"},
        {"Speed", 3.25},
        {"TrackRef", "T"},
        {"Track", 90.5},
        {"ImgDirectionRef", "M"},
        {"ImgDirection", 270.25},
        {"MapDatum", "WGS-84"},
        {"DestLatitude", 48.8584},
        {"DestLatitudeRef", "N"},
        {"DestLongitude", 2.2945},
        {"DestLongitudeRef", "E"},
        {"DestBearingRef", "T"},
        {"DestBearing", 120.0},
        {"DestDistanceRef", "K"},
        {"DestDistance", 340.5},
        {"ProcessingMethod", "GPS"},
        {"AreaInformation", "London"},
        {"Differental", 0},
        {"HPositioningError", 5.0},
    });
    const Value props = Value::dictionary({{"{TIFF}", tiff}, {"{Exif}", exif}, {"{GPS}", gps}});

    LogCapture log;
    const Value back = readOK(writeOK(encodeJPEG(40, 30), props));
    EXPECT_FALSE(log.contains("ignored")) << "a value was refused";
    for (const auto& [groupName, group] : props.dictionaryValue()) {
        for (const auto& [key, want] : group.dictionaryValue()) {
            SCOPED_TRACE(groupName + " " + key);
            const Value& got = back[groupName][key];
            if (groupName == "{Exif}" && (key == "PixelXDimension" || key == "PixelYDimension"))
                continue;
            ASSERT_EQ(got.type(), want.type());
            if (want.isReal()) {
                EXPECT_NEAR(got.doubleValue(), want.doubleValue(), 1e-7);
            } else if (want.isArray() && want[size_t(0)].isReal()) {
                ASSERT_EQ(got.count(), want.count());
                for (size_t i = 0; i < want.count(); ++i)
                    EXPECT_NEAR(got[i].doubleValue(), want[i].doubleValue(), 1e-7);
            } else {
                EXPECT_EQ(got, want);
            }
        }
    }
    EXPECT_DOUBLE_EQ(back["DPIWidth"].doubleValue(), 300.0);
}

// Location fixes give signed positions; files store unsigned ones and letters.
TEST(ImageMetadata, SignedPositionsBecomeReferenceLetters)
{
    struct Case {
        const char* name;
        Value gps;
        const char* key;
        double value;
        const char* refKey;
        Value ref;
    };
    const Case cases[] = {
        {"south without letter", Value::dictionary({{"Latitude", -33.9}}), "Latitude", 33.9, "LatitudeRef", "S"},
        {"north without letter", Value::dictionary({{"Latitude", 33.9}}), "Latitude", 33.9, "LatitudeRef", "N"},
        {"letter kept", Value::dictionary({{"Latitude", 33.9}, {"LatitudeRef", "S"}}), "Latitude", 33.9, "LatitudeRef",
         "S"},
        {"lower-case letter", Value::dictionary({{"Longitude", 7.5}, {"LongitudeRef", "w"}}), "Longitude", 7.5,
         "LongitudeRef", "W"},
        {"sign beats letter", Value::dictionary({{"Latitude", -10.0}, {"LatitudeRef", "N"}}), "Latitude", 10.0,
         "LatitudeRef", "S"},
        {"west", Value::dictionary({{"Longitude", -0.5}}), "Longitude", 0.5, "LongitudeRef", "W"},
        {"below sea level", Value::dictionary({{"Altitude", -12.5}}), "Altitude", 12.5, "AltitudeRef", 1},
        {"above sea level", Value::dictionary({{"Altitude", 440.0}}), "Altitude", 440.0, "AltitudeRef", 0},
        {"integer degrees", Value::dictionary({{"Latitude", 45}}), "Latitude", 45.0, "LatitudeRef", "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value back = readOK(writeOK(encodeJPEG(8, 8), Value::dictionary({{"{GPS}", c.gps}})));
        EXPECT_NEAR(back["{GPS}"][c.key].doubleValue(), c.value, 1e-7);
        EXPECT_EQ(back["{GPS}"][c.refKey], c.ref);
    }
}

TEST(ImageMetadata, GPSTimeStampsKeepTheirText)
{
    const char* kept[] = {"14:05:09.25", "07:00:00", "23:59:59.123456", "00:00:00.5"};
    for (const char* text : kept) {
        SCOPED_TRACE(text);
        const Value props = Value::dictionary({{"{GPS}", Value::dictionary({{"TimeStamp", text}})}});
        EXPECT_EQ(readOK(writeOK(encodeJPEG(8, 8), props))["{GPS}"]["TimeStamp"], Value(text));
    }
    // Camera files store the time in other shapes.
    const std::pair<const char*, const char*> stored[] = {
        {"14/1 5/1 925/100", "14:05:09.25"},
        {"1400/100 30/1 0/1", "14:30:00"},
        {"3/1 7/1 1/3", "03:07:00.33"},
        {"12/1 30/1 4567/1000", "12:30:04.567"},
    };
    for (const auto& [rationals, text] : stored) {
        SCOPED_TRACE(rationals);
        const Data jpeg = withExif(encodeJPEG(8, 8), [&, &rationals = rationals](Exiv2::ExifData& exif) {
            exif["Exif.GPSInfo.GPSTimeStamp"] = rationals;
        });
        EXPECT_EQ(readOK(jpeg)["{GPS}"]["TimeStamp"], Value(text));
    }
    const char* refused[] = {"24:00:00", "12:61:00", "noon", "12:00:7x", "", "-1:00:00"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        LogCapture log;
        const Value props = Value::dictionary({{"{GPS}", Value::dictionary({{"TimeStamp", text}, {"Latitude", 1.0}})}});
        const Value back = readOK(writeOK(encodeJPEG(8, 8), props));
        EXPECT_FALSE(back["{GPS}"].contains("TimeStamp"));
        EXPECT_NEAR(back["{GPS}"]["Latitude"].doubleValue(), 1.0, 1e-9);
        EXPECT_TRUE(log.contains("TimeStamp"));
    }
}

// Values that do not fit their tag are left out with a log line, the rest is written.
TEST(ImageMetadata, RefusesValuesThatDoNotFitTheirTag)
{
    LogCapture log;
    const Value props = Value::dictionary({
        {"Orientation", 12},
        {"{TIFF}", Value::dictionary({{"Make", 5}, {"Model", "Fine"}})},
        {"{Exif}",
         Value::dictionary({{"ISOSpeedRatings", Value::array({-1})},
                            {"FNumber", "wide"},
                            {"ExposureTime", -0.5},
                            {"ExifVersion", Value::array({2})},
                            {"Flash", 1.5},
                            {"ColorSpace", 70000}})},
        {"{GPS}", 7},
    });
    const Value back = readOK(writeOK(encodeJPEG(8, 8), props));
    EXPECT_FALSE(back.contains("Orientation"));
    EXPECT_FALSE(back["{TIFF}"].contains("Make"));
    EXPECT_EQ(back["{TIFF}"]["Model"], Value("Fine"));
    for (const char* key : {"ISOSpeedRatings", "FNumber", "ExposureTime", "Flash", "ColorSpace"})
        EXPECT_FALSE(back["{Exif}"].contains(key)) << key;
    EXPECT_FALSE(back.contains("{GPS}"));
    EXPECT_TRUE(log.contains("\"Make\""));
    EXPECT_TRUE(log.contains("orientation 12"));
    EXPECT_TRUE(log.contains("{GPS}"));

    auto notDictionary = ImageMetadata::write(encodeJPEG(8, 8), Value("not a dictionary"));
    ASSERT_FALSE(notDictionary.ok());
    EXPECT_EQ(notDictionary.error().code, ImageMetadata::WriteFailed);
}

// A group in the dictionary describes the group; a missing group leaves the
// file's; unchanged values keep their stored form; a new fix replaces the old.
TEST(ImageMetadata, GroupsReplaceKeepOrReplaceWholeFix)
{
    const Data source = withExif(encodeJPEG(32, 24), [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Image.Software"] = "Old editor";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(10, 2500);
        exif["Exif.Photo.OECF"] = "1 2 3 4";  // a tag the dictionary cannot express
        exif["Exif.GPSInfo.GPSLatitude"] = "10/1 0/1 0/1";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSSatellites"] = "5";
        exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(100, 1);
    });
    const Value original = readOK(source);
    ASSERT_EQ(original["{GPS}"]["Satellites"], Value("5"));

    // Unchanged: the same dictionary keeps every stored value as it was.
    {
        const Data saved = writeOK(encodeJPEG(32, 24, 1), original, source);
        const Exiv2::ExifData exif = exifOf(saved);
        const auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
        ASSERT_NE(exposure, exif.end());
        EXPECT_EQ(exposure->toRational(0), Exiv2::Rational(10, 2500));
        EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.Photo.OECF")), exif.end());
        EXPECT_EQ(readOK(saved)["{GPS}"]["Satellites"], Value("5"));
    }
    // A key removed from a present group removes the tag; an absent group stays.
    {
        Value props = original;
        Value tiff = props["{TIFF}"];
        tiff.remove("Software");
        props.set("{TIFF}", tiff);
        props.remove("{Exif}");
        const Value back = readOK(writeOK(encodeJPEG(32, 24, 1), props, source));
        EXPECT_FALSE(back["{TIFF}"].contains("Software"));
        EXPECT_EQ(back["{TIFF}"]["Make"], Value("Acme"));
        EXPECT_DOUBLE_EQ(back["{Exif}"]["ExposureTime"].doubleValue(), 0.004);
    }
    // A new position drops every field of the old fix.
    {
        Value props = original;
        props.set("{GPS}", Value::dictionary({{"Latitude", -1.5}, {"Longitude", 2.5}}));
        const Value back = readOK(writeOK(encodeJPEG(32, 24, 1), props, source));
        EXPECT_EQ(back["{GPS}"]["LatitudeRef"], Value("S"));
        EXPECT_FALSE(back["{GPS}"].contains("Satellites"));
        EXPECT_FALSE(back["{GPS}"].contains("Altitude"));
    }
}

TEST(ImageMetadata, DensityGoesIntoTheJFIFHeader)
{
    const Data plain = encodeJPEG(8, 8);
    const Value jfif = readOK(
        writeOK(plain,
                Value::dictionary(
                    {{"{JFIF}", Value::dictionary({{"XDensity", 300}, {"YDensity", 150}, {"DensityUnit", 1}})}})));
    EXPECT_EQ(jfif["{JFIF}"]["XDensity"], Value(300));
    EXPECT_EQ(jfif["{JFIF}"]["YDensity"], Value(150));
    EXPECT_DOUBLE_EQ(jfif["DPIWidth"].doubleValue(), 300.0);
    EXPECT_DOUBLE_EQ(jfif["DPIHeight"].doubleValue(), 150.0);

    const Value dpi = readOK(writeOK(plain, Value::dictionary({{"DPIWidth", 72.0}, {"DPIHeight", 72.0}})));
    EXPECT_EQ(dpi["{JFIF}"]["DensityUnit"], Value(1));
    EXPECT_EQ(dpi["{JFIF}"]["XDensity"], Value(72));
}

TEST(ImageMetadata, OrientationIsKeptOnlyWhenTheDictionaryStatesIt)
{
    const Value props = readOK(cameraShot());
    // Top level wins over the group; the group alone also counts.
    Value topLevel = props;
    topLevel.set("Orientation", 8);
    EXPECT_EQ(readOK(writeOK(encodeJPEG(8, 8), topLevel, cameraShot()))["Orientation"], Value(8));
    Value groupOnly = props;
    groupOnly.remove("Orientation");
    EXPECT_EQ(readOK(writeOK(encodeJPEG(8, 8), groupOnly, cameraShot()))["Orientation"], Value(6));

    // XMP repeating the orientation is cleared with it.
    const Data withXmp = [] {
        auto image = Exiv2::ImageFactory::open(cameraShot().data(), long(cameraShot().size()));
        image->readMetadata();
        image->xmpData()["Xmp.tiff.Orientation"] = "6";
        image->xmpData()["Xmp.dc.title"] = "Harbour";
        image->writeMetadata();
        return bytesOf(*image);
    }();
    const Value none = withoutOrientationWithGPS(readOK(withXmp), Value::dictionary({{"Latitude", 1.0}}));
    const Data saved = writeOK(encodeJPEG(8, 8), none, withXmp);
    auto image = Exiv2::ImageFactory::open(saved.data(), long(saved.size()));
    image->readMetadata();
    EXPECT_EQ(image->xmpData().findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")), image->xmpData().end());
    EXPECT_NE(image->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title")), image->xmpData().end());
    EXPECT_EQ(image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation")), image->exifData().end());
}

// Stand-in profile bytes: the library checks only the stated size.
Data colourProfile(size_t size)
{
    Data profile(size);
    for (size_t i = 0; i < profile.size(); ++i)
        profile[i] = uint8_t(i * 13);
    profile[0] = uint8_t(size >> 24), profile[1] = uint8_t(size >> 16);
    profile[2] = uint8_t(size >> 8), profile[3] = uint8_t(size);
    return profile;
}

// Everything else a photo carries comes along with its EXIF.
TEST(ImageMetadata, TakesProfileXMPAndCommentFromTheSource)
{
    const Data profile = colourProfile(560);
    const Data source = [&] {
        auto image = Exiv2::ImageFactory::open(cameraShot().data(), long(cameraShot().size()));
        image->readMetadata();
        Exiv2::DataBuf icc(profile.data(), long(profile.size()));
        image->setIccProfile(icc, true);
        image->xmpData()["Xmp.dc.title"] = "Harbour";
        image->setComment("shot on a boat");
        image->writeMetadata();
        return bytesOf(*image);
    }();
    const Data saved = writeOK(encodeJPEG(8, 8), readOK(source), source);
    auto image = Exiv2::ImageFactory::open(saved.data(), long(saved.size()));
    image->readMetadata();
    ASSERT_TRUE(image->iccProfileDefined());
    EXPECT_EQ(Data(image->iccProfile()->pData_, image->iccProfile()->pData_ + image->iccProfile()->size_), profile);
    EXPECT_EQ(image->xmpData()["Xmp.dc.title"].toString(), "lang=\"x-default\" Harbour");
    EXPECT_EQ(image->comment(), "shot on a boat");

    // The pixels' own metadata is replaced, not merged.
    const Data ownExif = withExif(encodeJPEG(8, 8), [](Exiv2::ExifData& exif) { exif["Exif.Image.Artist"] = "Me"; });
    const Value back = readOK(writeOK(ownExif, Value::dictionary(), cameraShot()));
    EXPECT_FALSE(back["{TIFF}"].contains("Artist"));
    EXPECT_EQ(back["{TIFF}"]["Model"], Value("KT-1"));
}

// XMP of a namespace the library does not know travels with the source's
// metadata. Reading it registers the namespace with the library, which keeps
// it until its XMP toolkit is shut down: the asan stage's leak check at exit
// fails this suite unless the reader's set-up shuts the toolkit down then.
TEST(ImageMetadata, XMPOfAnUnknownNamespaceTravelsWithTheSource)
{
    const Data source = [&] {
        auto image = Exiv2::ImageFactory::open(cameraShot().data(), long(cameraShot().size()));
        image->readMetadata();
        image->setXmpPacket(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                            R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                            R"(<rdf:Description rdf:about="" xmlns:kv="http://kestrova.example/ns/1.0/">)"
                            R"(<kv:Look>Harbour at dusk</kv:Look></rdf:Description></rdf:RDF></x:xmpmeta>)");
        image->writeXmpFromPacket(true);
        image->writeMetadata();
        return bytesOf(*image);
    }();
    const Data saved = writeOK(encodeJPEG(8, 8), readOK(source), source);
    auto image = Exiv2::ImageFactory::open(saved.data(), long(saved.size()));
    image->readMetadata();
    EXPECT_NE(image->xmpPacket().find("http://kestrova.example/ns/1.0/"), std::string::npos) << image->xmpPacket();
    EXPECT_NE(image->xmpPacket().find("Harbour at dusk"), std::string::npos) << image->xmpPacket();
}

// A damaged colour profile costs the profile, not the photo's EXIF.
TEST(ImageMetadata, DamagedColourProfileIsDroppedNotFatal)
{
    Data profile = colourProfile(300);
    const Data withProfile = [&] {
        auto image = Exiv2::ImageFactory::open(cameraShot().data(), long(cameraShot().size()));
        image->readMetadata();
        Exiv2::DataBuf icc(profile.data(), long(profile.size()));
        image->setIccProfile(icc, true);
        image->writeMetadata();
        return bytesOf(*image);
    }();
    // Break the stated size inside the file's APP2 segment.
    const auto at = std::search(withProfile.begin(), withProfile.end(), profile.begin(), profile.begin() + 8);
    ASSERT_NE(at, withProfile.end());
    Data damaged = withProfile;
    damaged[size_t(at - withProfile.begin()) + 3] ^= 0x55;

    LogCapture log;
    const Value props = readOK(damaged);
    EXPECT_EQ(props["{TIFF}"]["Model"], Value("KT-1"));
    EXPECT_TRUE(log.contains("colour profile"));

    const Data saved = writeOK(encodeJPEG(8, 8), props, damaged);
    EXPECT_EQ(readOK(saved)["{TIFF}"]["Model"], Value("KT-1"));
    EXPECT_EQ(makerNoteOf(saved), makerNoteBlob());
    const Data rewritten = writeOK(damaged, props);
    EXPECT_EQ(readOK(rewritten)["{TIFF}"]["Model"], Value("KT-1"));
    EXPECT_EQ(decodeJPEG(rewritten), decodeJPEG(damaged));
}

// A JPEG segment holds at most 64 KB: when the source's metadata plus the
// additions no longer fit, the thumbnail gives way rather than the save failing.
TEST(ImageMetadata, DropsThumbnailWhenMetadataOutgrowsItsSegment)
{
    Data bigThumbnail(60000);
    std::mt19937 random(7);
    for (auto& b : bigThumbnail)
        b = uint8_t(random());
    bigThumbnail[0] = 0xFF, bigThumbnail[1] = 0xD8;
    bigThumbnail[bigThumbnail.size() - 2] = 0xFF, bigThumbnail[bigThumbnail.size() - 1] = 0xD9;
    const Data source = withExif(encodeJPEG(16, 16), [&](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Acme";
        Exiv2::ExifThumb thumb(exif);
        thumb.setJpegThumbnail(bigThumbnail.data(), long(bigThumbnail.size()));
    });
    ASSERT_EQ(thumbnailOf(source), bigThumbnail);

    Value props = readOK(source);
    Value exif = props["{Exif}"];
    exif.set("UserComment", std::string(8000, 'x'));
    props.set("{Exif}", exif);
    LogCapture log;
    const Data saved = writeOK(encodeJPEG(16, 16, 1), props, source);
    const Value back = readOK(saved);
    EXPECT_EQ(back["{TIFF}"]["Make"], Value("Acme"));
    EXPECT_EQ(back["{Exif}"]["UserComment"].string().size(), 8000u);
    EXPECT_TRUE(thumbnailOf(saved).empty());
    EXPECT_TRUE(log.contains("Thumbnail") || log.contains("thumbnail"));

    // A single value too large for any segment is left out, with a logged reason.
    exif.set("UserComment", std::string(70000, 'y'));
    props.set("{Exif}", exif);
    const Value trimmed = readOK(writeOK(encodeJPEG(16, 16, 1), props, source));
    EXPECT_EQ(trimmed["{TIFF}"]["Make"], Value("Acme"));
    EXPECT_FALSE(trimmed["{Exif}"].contains("UserComment"));
    EXPECT_TRUE(log.contains("UserComment"));
}

// Exports write on background queues while the main screen reads.
TEST(ImageMetadata, WorksFromSeveralThreadsAtOnce)
{
    const Data source = [] {
        auto image = Exiv2::ImageFactory::open(cameraShot().data(), long(cameraShot().size()));
        image->readMetadata();
        image->xmpData()["Xmp.dc.title"] = "Harbour";
        image->writeMetadata();
        return bytesOf(*image);
    }();
    const Value props = withoutOrientationWithGPS(readOK(source), Value::dictionary({{"Latitude", 10.5}}));
    const Data pixels = encodeJPEG(24, 24);
    const Data expected = writeOK(pixels, props, source);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                auto written = ImageMetadata::write(pixels, props, source);
                auto read = ImageMetadata::read(source);
                if (!written.ok() || written.value() != expected || !read.ok())
                    ++mismatches;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// ---------------------------------------------------------------------------
// Bad input

namespace {

Data concat(std::initializer_list<Data> parts)
{
    Data out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An APP1 EXIF segment with the given TIFF body (little-endian).
Data exifSegment(const Data& tiff)
{
    Data payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    const size_t length = payload.size() + 2;
    Data seg;
    seg.reserve(length + 2);
    for (uint8_t b : {uint8_t(0xFF), uint8_t(0xE1), uint8_t(length >> 8), uint8_t(length & 0xFF)})
        seg.push_back(b);
    seg.insert(seg.end(), payload.begin(), payload.end());
    return seg;
}

Data le16(unsigned v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Data le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A valid JPEG with `segment` inserted right after its start-of-image marker.
Data withSegment(const Data& segment)
{
    const Data plain = encodeJPEG(16, 16);
    Data out(plain.begin(), plain.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
}

Data truncated(const Data& d, size_t size) { return Data(d.begin(), d.begin() + std::min(size, d.size())); }

}  // namespace

TEST(ImageMetadata, RejectsBadFilesWithClearErrors)
{
    const Data good = cameraShot();
    const Data text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    const Data png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    struct Case {
        const char* name;
        Data bytes;
        ImageMetadata::ErrorCode code;
    };
    const Case cases[] = {
        {"empty", {}, ImageMetadata::NotJPEG},
        {"text", text, ImageMetadata::NotJPEG},
        {"png", png, ImageMetadata::NotJPEG},
        {"start marker only", {0xFF, 0xD8}, ImageMetadata::Truncated},
        {"cut in the EXIF segment", truncated(good, 100), ImageMetadata::Truncated},
        {"cut in the image data", truncated(good, good.size() - 40), ImageMetadata::Truncated},
        {"cut before the end marker", truncated(good, good.size() - 2), ImageMetadata::Truncated},
        {"no image data", {0xFF, 0xD8, 0xFF, 0xD9}, ImageMetadata::Corrupt},
        {"segment length below two", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}, ImageMetadata::Corrupt},
        {"stray bytes between segments", concat({{0xFF, 0xD8, 0x12, 0x34}, Data(good.begin() + 2, good.end())}),
         ImageMetadata::Corrupt},
        {"scan before frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x00, 0xFF, 0xD9}, ImageMetadata::Corrupt},
        {"zero-width frame",
         {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 0, 1, 1, 0x11, 0, 0xFF, 0xD9},
         ImageMetadata::Corrupt},
    };
    const Data fresh = encodeJPEG(8, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ImageMetadata::read(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().domain, ImageMetadata::kErrorDomain);
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_FALSE(r.error().localizedDescription().empty());

        auto asImage = ImageMetadata::write(c.bytes, Value::dictionary());
        ASSERT_FALSE(asImage.ok());
        EXPECT_EQ(asImage.error().code, c.code);
        auto asSource = ImageMetadata::write(fresh, Value::dictionary(), c.bytes);
        ASSERT_FALSE(asSource.ok());
        EXPECT_EQ(asSource.error().code, c.code);
        EXPECT_NE(asSource.error().localizedDescription().find("metadata source"), std::string::npos);
    }
}

// EXIF blocks whose offsets and counts point anywhere: the image is still
// read (its EXIF entries are skipped with a logged reason) and never crashes.
TEST(ImageMetadata, SurvivesEXIFWithAbsurdOffsets)
{
    const Data header = concat({{'I', 'I'}, le16(42)});
    struct Case {
        const char* name;
        Data tiff;
    };
    const Case cases[] = {
        {"first directory beyond the block", concat({header, le32(0xFFFFFFF0)})},
        {"entry value beyond the block",
         concat({header, le32(8), le16(1), le16(0x010F), le16(2), le32(40), le32(0x7FFFFFF0), le32(0)})},
        {"huge entry count", concat({header, le32(8), le16(0xFFFF), le16(0x010F), le16(2), le32(4), le32(0)})},
        {"EXIF directory pointing at itself",
         concat({header, le32(8), le16(1), le16(0x8769), le16(4), le32(1), le32(8), le32(0)})},
        {"huge component count",
         concat({header, le32(8), le16(1), le16(0x0110), le16(5), le32(0x40000000), le32(26), le32(0)})},
        {"unknown type", concat({header, le32(8), le16(1), le16(0x010F), le16(99), le32(3), le32(0), le32(0)})},
        {"cut TIFF header", {'I', 'I'}},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Data jpeg = withSegment(exifSegment(c.tiff));
        auto r = ImageMetadata::read(jpeg);
        if (r.ok()) {
            EXPECT_EQ(r.value()["PixelWidth"], Value(16));
            EXPECT_FALSE(r.value()["{TIFF}"].contains("Make"));
        } else {
            EXPECT_EQ(r.error().code, ImageMetadata::Corrupt);
        }
        auto w = ImageMetadata::write(encodeJPEG(8, 8), Value::dictionary(), jpeg);
        if (w.ok()) {
            EXPECT_TRUE(ImageMetadata::read(w.value()).ok());
        } else {
            EXPECT_EQ(w.error().code, ImageMetadata::WriteFailed);
        }
    }
}

// Random damage inside the metadata of a real fixture: every outcome is a
// dictionary or an error, never a crash (run under the sanitizers too).
TEST(ImageMetadata, SurvivesDamagedMetadata)
{
    const Data good = cameraShot();
    // The EXIF segment starts after the start marker (and JFIF header, if any).
    size_t begin = 2, end = 2;
    for (size_t pos = 2; pos + 4 < good.size();) {
        const size_t length = (size_t(good[pos + 2]) << 8) | good[pos + 3];
        if (good[pos + 1] == 0xE1) {
            begin = pos + 10;
            end = pos + 2 + length;
            break;
        }
        pos += 2 + length;
    }
    ASSERT_GT(end, begin);
    LogCapture quiet;  // the library has much to say about damage
    std::mt19937 random(12345);
    const Data fresh = encodeJPEG(8, 8);
    int readable = 0;
    for (int round = 0; round < 300; ++round) {
        Data damaged = good;
        const int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i)
            damaged[begin + random() % (end - begin)] = uint8_t(random());
        auto r = ImageMetadata::read(damaged);
        if (r.ok()) {
            ++readable;
            EXPECT_EQ(r.value()["PixelWidth"], Value(64));
        } else {
            EXPECT_EQ(r.error().domain, ImageMetadata::kErrorDomain);
        }
        auto w = ImageMetadata::write(fresh, Value::dictionary({{"{GPS}", Value::dictionary({{"Latitude", 1.0}})}}),
                                      damaged);
        if (w.ok()) {
            EXPECT_TRUE(ImageMetadata::read(w.value()).ok());
        }
    }
    EXPECT_GT(readable, 0);
}

TEST(ImageMetadata, RoutesLibraryWarningsToTheLog)
{
    LogCapture log;
    const Data header = concat({{'I', 'I'}, le16(42)});
    const Data jpeg = withSegment(
        exifSegment(concat({header, le32(8), le16(1), le16(0x010F), le16(2), le32(40), le32(0x7FFFFFF0), le32(0)})));
    (void)ImageMetadata::read(jpeg);
    EXPECT_TRUE(log.contains("ImageMetadata: exiv2"));
}

// ---------------------------------------------------------------------------
// Real camera files

TEST(ImageMetadata, ReadsAndRewritesRealCameraPhotos)
{
    const std::filesystem::path folder = "/usr/share/backgrounds/mate";
    std::vector<std::filesystem::path> photos;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.path().extension() == ".jpg")
                photos.push_back(entry.path());
    if (photos.empty())
        GTEST_SKIP() << "no photos in " << folder;
    std::sort(photos.begin(), photos.end());

    int withCamera = 0;
    for (const auto& path : photos) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Value props = readOK(bytes);
        const Pixels header = [&] {
            Pixels p;
            tjhandle h = tjInitDecompress();
            int s = 0, cs = 0;
            tjDecompressHeader3(h, bytes.data(), bytes.size(), &p.width, &p.height, &s, &cs);
            tjDestroy(h);
            return p;
        }();
        EXPECT_EQ(props["PixelWidth"], Value(header.width));
        EXPECT_EQ(props["PixelHeight"], Value(header.height));
        if (!props["{TIFF}"].contains("Make"))
            continue;
        ++withCamera;

        // The editor's save of this photo.
        const Value saveProps = withoutOrientationWithGPS(
            props, Value::dictionary({{"Latitude", 59.33}, {"Longitude", 18.07}, {"TimeStamp", "10:11:12.50"}}));
        const Data saved = writeOK(encodeJPEG(40, 30), saveProps, bytes);
        const Value back = readOK(saved);
        EXPECT_EQ(back["{TIFF}"]["Make"], props["{TIFF}"]["Make"]);
        EXPECT_EQ(back["{TIFF}"]["Model"], props["{TIFF}"]["Model"]);
        EXPECT_EQ(back["{Exif}"]["DateTimeOriginal"], props["{Exif}"]["DateTimeOriginal"]);
        EXPECT_EQ(back["{Exif}"]["ExposureTime"], props["{Exif}"]["ExposureTime"]);
        EXPECT_FALSE(back.contains("Orientation"));
        EXPECT_EQ(back["{GPS}"]["TimeStamp"], Value("10:11:12.50"));
        EXPECT_EQ(back["{Exif}"]["PixelXDimension"], Value(40));

        // The maker note travels, as far as the file had one the library could place.
        const Exiv2::ExifData before = exifOf(bytes);
        const Exiv2::ExifData after = exifOf(saved);
        const auto hasMakerNote = [](const Exiv2::ExifData& exif) {
            return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& d) {
                return d.key() == "Exif.Photo.MakerNote" || d.key().rfind("Exif.MakerNote.", 0) == 0;
            });
        };
        EXPECT_EQ(hasMakerNote(after), hasMakerNote(before));

        // XMP travels too, even a packet the toolkit cannot decode.
        auto beforeImage = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
        beforeImage->readMetadata();
        auto afterImage = Exiv2::ImageFactory::open(saved.data(), long(saved.size()));
        afterImage->readMetadata();
        EXPECT_EQ(afterImage->xmpPacket().empty(), beforeImage->xmpPacket().empty());
    }
    if (withCamera == 0)
        GTEST_SKIP() << "none of the photos carries camera EXIF";
}
