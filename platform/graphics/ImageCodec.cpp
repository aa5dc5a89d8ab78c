#include "graphics/ImageCodec.h"

#include "graphics/LegacyDecoders.h"
#include "graphics/PixelConvert.h"
#include "graphics/Resample.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace gfx {

namespace {

fnd::Error decodeError(const std::string& message)
{
    return fnd::Error::make(kGraphicsErrorDomain, DecodeError, message);
}

fnd::Error encodeError(const std::string& message)
{
    return fnd::Error::make(kGraphicsErrorDomain, EncodeError, message);
}

bool allocate(std::vector<uint8_t>& buffer, size_t size)
{
    try {
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---- EXIF orientation -------------------------------------------------------

uint16_t read16(const uint8_t* p, bool little)
{
    return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}
uint32_t read32(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The orientation tag (0x0112) of IFD0 inside an EXIF APP1 payload; every
// offset is checked against the payload's end.
int orientationFromExifPayload(const uint8_t* p, size_t n)
{
    if (n < 6 + 8 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return 0;
    const uint8_t* tiff = p + 6;
    const size_t size = n - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 0;
    if (read16(tiff + 2, little) != 42)
        return 0;
    const uint32_t ifd = read32(tiff + 4, little);
    if (ifd > size || size - ifd < 2)
        return 0;
    const unsigned count = read16(tiff + ifd, little);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        if (entry + 12 > size)
            return 0;
        if (read16(tiff + entry, little) != 0x0112)
            continue;
        const uint16_t type = read16(tiff + entry + 2, little);
        int value = 0;
        if (type == 3)  // SHORT, stored in the first two bytes of the value field
            value = read16(tiff + entry + 8, little);
        else if (type == 4)  // LONG, written by some tools
            value = int(read32(tiff + entry + 8, little));
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

// ---- JPEG -------------------------------------------------------------------

struct TjHandle {
    tjhandle h;
    explicit TjHandle(tjhandle handle) : h(handle) {}
    ~TjHandle()
    {
        if (h)
            tjDestroy(h);
    }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

// The decoder reports missing or damaged picture data only as a warning and
// fills the rest grey; that is an error here. Warnings that leave the picture
// whole (stray bytes between markers, which cameras write; an unknown JFIF
// revision or colour-transform flag; a bad colour-profile marker) are accepted.
bool harmlessWarning(tjhandle h)
{
    if (tjGetErrorCode(h) != TJERR_WARNING)
        return false;
    static constexpr const char* kHarmless[] = {"extraneous bytes", "JFIF revision", "Adobe color transform",
                                                "bad ICC marker"};
    const std::string why = tjGetErrorStr2(h);
    return std::any_of(std::begin(kHarmless), std::end(kHarmless),
                       [&](const char* w) { return why.find(w) != std::string::npos; });
}

struct JpegHeader {
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
};

fnd::Result<JpegHeader> readJpegHeader(tjhandle h, std::span<const uint8_t> bytes)
{
    JpegHeader header;
    if (tjDecompressHeader3(h, bytes.data(), static_cast<unsigned long>(bytes.size()), &header.width, &header.height,
                            &header.subsamp, &header.colorspace) != 0 &&
        !harmlessWarning(h))
        return decodeError(std::string("JPEG header unreadable: ") + tjGetErrorStr2(h));
    FND_TRY(checkPixelSize(header.width, header.height, "JPEG"));
    return header;
}

// Decodes the whole picture at the given scale (its size is w x h) into
// `pixels` as A,R,G,B bytes (A = 255), rows bytesPerRow apart.
fnd::Result<void> decompressJpeg(tjhandle h, std::span<const uint8_t> bytes, const JpegHeader& header, int w, int rows,
                                 uint8_t* pixels, size_t bytesPerRow)
{
    const bool cmyk = header.colorspace == TJCS_CMYK || header.colorspace == TJCS_YCCK;
    // Limit the number of progressive scans, so a crafted file cannot keep the
    // decoder busy for minutes.
    const int flags = TJFLAG_LIMITSCANS;
    const int rc = tjDecompress2(h, bytes.data(), static_cast<unsigned long>(bytes.size()), pixels, w,
                                 static_cast<int>(bytesPerRow), rows, cmyk ? TJPF_CMYK : TJPF_ARGB, flags);
    if (rc != 0) {
        const std::string why = tjGetErrorStr2(h);
        if (!harmlessWarning(h))
            return decodeError("JPEG data damaged or truncated: " + why);
        fnd::log("JPEG decoded with a warning: " + why);
    }
    if (cmyk) {
        // Four-colour files (as written by print software) store inverted
        // C, M, Y, K; their product is the RGB value.
        for (int y = 0; y < rows; ++y) {
            uint8_t* p = pixels + size_t(y) * bytesPerRow;
            for (int x = 0; x < w; ++x, p += 4) {
                const unsigned c = p[0], m = p[1], yellow = p[2], k = p[3];
                p[0] = 255;
                p[1] = premultiply(c, k);
                p[2] = premultiply(m, k);
                p[3] = premultiply(yellow, k);
            }
        }
    }
    return {};
}

// Decodes at the given scale into A,R,G,B bytes (A = 255).
fnd::Result<BitmapRef> decodeJpegPixels(std::span<const uint8_t> bytes, tjscalingfactor scale)
{
    TjHandle tj(tjInitDecompress());
    if (!tj.h)
        return decodeError("JPEG decoder unavailable");
    const auto header = FND_TRY(readJpegHeader(tj.h, bytes));
    const int w = TJSCALED(header.width, scale);
    const int h = TJSCALED(header.height, scale);
    std::vector<uint8_t> pixels;
    if (!allocate(pixels, size_t(w) * 4 * size_t(h)))
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "JPEG: out of memory");
    FND_TRY(decompressJpeg(tj.h, bytes, header, w, h, pixels.data(), size_t(w) * 4));
    return Bitmap::create(w, h, AlphaInfo::NoneSkipFirst, std::move(pixels));
}

fnd::Result<DecodedImage> decodeJpeg(std::span<const uint8_t> bytes, tjscalingfactor scale = {1, 1})
{
    DecodedImage out;
    out.bitmap = FND_TRY(decodeJpegPixels(bytes, scale));
    out.type = ImageType::JPEG;
    if (auto o = orientationFromExif(readJPEGExifOrientation(bytes)))
        out.orientation = *o;
    return out;
}

// ---- PNG --------------------------------------------------------------------

// Everything the decoder changes after setjmp lives here, in memory reached
// through a pointer, so a longjmp leaves it in a defined state.
struct PngReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    std::string error;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

void pngReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->bytes.size() - r->pos)
        png_error(png, "file ends early");
    std::memcpy(out, r->bytes.data() + r->pos, length);
    r->pos += length;
}

void pngError(png_structp png, png_const_charp message)
{
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    if (r)
        r->error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct PngReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

fnd::Result<DecodedImage> decodePng(std::span<const uint8_t> bytes, bool headerOnly, ImageInfo* infoOut)
{
    PngReader reader;
    reader.bytes = bytes;
    PngReadGuard g;
    g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (!g.png)
        return decodeError("PNG decoder unavailable");
    g.info = png_create_info_struct(g.png);
    if (!g.info)
        return decodeError("PNG decoder unavailable");

    png_uint_32 width = 0, height = 0;
    bool opaque = true;

    if (setjmp(png_jmpbuf(g.png)))
        return decodeError("PNG data damaged: " + (reader.error.empty() ? std::string("unknown error") : reader.error));

    // Any CRC error is fatal, including in ancillary chunks: a damaged file
    // is reported rather than silently shown with parts dropped.
    png_set_crc_action(g.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // Bounds on what a header may ask for; checked by libpng before allocating.
    png_set_user_limits(g.png, 1000000, 1000000);
    png_set_chunk_malloc_max(g.png, 64u << 20);
    png_set_read_fn(g.png, &reader, pngReadData);
    png_read_info(g.png, g.info);

    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(g.png, g.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    FND_TRY(checkPixelSize(int64_t(width), int64_t(height), "PNG"));
    opaque = !(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(g.png, g.info, PNG_INFO_tRNS);
    if (headerOnly) {
        infoOut->width = int(width);
        infoOut->height = int(height);
        infoOut->type = ImageType::PNG;
        return DecodedImage{};
    }

    // Everything becomes 8-bit A, R, G, B (straight alpha, premultiplied below).
    png_set_expand(g.png);
    png_set_scale_16(g.png);
    png_set_gray_to_rgb(g.png);
    if (opaque)
        png_set_filler(g.png, 0xFF, PNG_FILLER_BEFORE);
    else
        png_set_swap_alpha(g.png);
    png_set_interlace_handling(g.png);
    png_read_update_info(g.png, g.info);
    if (png_get_rowbytes(g.png, g.info) != size_t(width) * 4)
        return decodeError("PNG: unexpected row layout");

    std::vector<uint8_t>& pixels = reader.pixels;
    if (!allocate(pixels, size_t(width) * 4 * size_t(height)))
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "PNG: out of memory");
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = pixels.data() + size_t(y) * size_t(width) * 4;
    png_read_image(g.png, reader.rows.data());
    // Reads to the end chunk, so damage after the pixel data is noticed too.
    png_read_end(g.png, nullptr);

    if (!opaque) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i];
            if (a != 255) {
                pixels[i + 1] = premultiply(pixels[i + 1], a);
                pixels[i + 2] = premultiply(pixels[i + 2], a);
                pixels[i + 3] = premultiply(pixels[i + 3], a);
            }
        }
    }
    DecodedImage out;
    out.bitmap = FND_TRY(Bitmap::create(
        int(width), int(height), opaque ? AlphaInfo::NoneSkipFirst : AlphaInfo::PremultipliedFirst, std::move(pixels)));
    out.type = ImageType::PNG;
    return out;
}

struct PngWriter {
    fnd::Data bytes;
    std::string error;
};

void pngWriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
    w->bytes.insert(w->bytes.end(), data, data + length);
}
void pngFlush(png_structp) {}

void pngWriteError(png_structp png, png_const_charp message)
{
    auto* w = static_cast<PngWriter*>(png_get_error_ptr(png));
    if (w)
        w->error = message;
    png_longjmp(png, 1);
}

struct PngWriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteGuard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

ImageType imageTypeFromIdentifier(std::string_view identifier)
{
    if (identifier == kTypeJPEG || identifier == "public.jpg" || identifier == "jpg" || identifier == "jpeg")
        return ImageType::JPEG;
    if (identifier == kTypePNG || identifier == "png")
        return ImageType::PNG;
    if (identifier == "com.compuserve.gif" || identifier == "gif")
        return ImageType::GIF;
    if (identifier == "com.microsoft.bmp" || identifier == "bmp")
        return ImageType::BMP;
    return ImageType::Unknown;
}

ImageType detectImageType(std::span<const uint8_t> b)
{
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageType::JPEG;
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageType::PNG;
    if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
        return ImageType::GIF;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M')
        return ImageType::BMP;
    return ImageType::Unknown;
}

int readJPEGExifOrientation(std::span<const uint8_t> b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF)
            return 0;
        const uint8_t marker = b[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)  // start of scan / end of image: no EXIF before it
            return 0;
        const size_t length = size_t(b[pos + 2]) << 8 | b[pos + 3];
        if (length < 2 || pos + 2 + length > b.size())
            return 0;
        if (marker == 0xE1) {
            const int value = orientationFromExifPayload(b.data() + pos + 4, length - 2);
            if (value)
                return value;
        }
        pos += 2 + length;
    }
    return 0;
}

fnd::Result<DecodedImage> decodeImage(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return decodeError("no image data (empty)");
    switch (detectImageType(bytes)) {
    case ImageType::JPEG: return decodeJpeg(bytes);
    case ImageType::PNG: return decodePng(bytes, false, nullptr);
    case ImageType::GIF:
    case ImageType::BMP: {
        const bool gif = detectImageType(bytes) == ImageType::GIF;
        DecodedImage out;
        out.bitmap =
            FND_TRY(gif ? decodeGIF(bytes, false, nullptr, nullptr) : decodeBMP(bytes, false, nullptr, nullptr));
        out.type = gif ? ImageType::GIF : ImageType::BMP;
        return out;
    }
    case ImageType::Unknown: break;
    }
    return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, "not an image of a known type");
}

fnd::Result<void> decodeJPEGInto(std::span<const uint8_t> bytes, uint8_t* pixels, size_t bytesPerRow, int width,
                                 int height)
{
    if (detectImageType(bytes) != ImageType::JPEG)
        return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, "not a JPEG");
    TjHandle tj(tjInitDecompress());
    if (!tj.h)
        return decodeError("JPEG decoder unavailable");
    const auto header = FND_TRY(readJpegHeader(tj.h, bytes));
    if (header.width != width || header.height != height)
        return decodeError("JPEG is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                           ", not the expected " + std::to_string(width) + " x " + std::to_string(height));
    if (!pixels || bytesPerRow < size_t(width) * 4)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "JPEG: destination rows too short");
    return decompressJpeg(tj.h, bytes, header, width, height, pixels, bytesPerRow);
}

fnd::Result<DecodedImage> decodeImageFile(const std::string& path)
{
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return fnd::Error::make(kGraphicsErrorDomain, FileError, bytes.error().localizedDescription());
    auto result = decodeImage(bytes.value());
    if (!result)
        return fnd::Error::make(kGraphicsErrorDomain, result.error().code,
                                path + ": " + result.error().localizedDescription());
    return result;
}

fnd::Result<ImageInfo> readImageInfo(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return decodeError("no image data (empty)");
    switch (detectImageType(bytes)) {
    case ImageType::JPEG: {
        TjHandle tj(tjInitDecompress());
        if (!tj.h)
            return decodeError("JPEG decoder unavailable");
        const auto header = FND_TRY(readJpegHeader(tj.h, bytes));
        ImageInfo info{header.width, header.height, Orientation::Up, ImageType::JPEG};
        if (auto o = orientationFromExif(readJPEGExifOrientation(bytes)))
            info.orientation = *o;
        return info;
    }
    case ImageType::PNG: {
        ImageInfo info;
        FND_TRY(decodePng(bytes, true, &info));
        return info;
    }
    case ImageType::GIF:
    case ImageType::BMP: {
        ImageInfo info;
        info.type = detectImageType(bytes);
        FND_TRY(info.type == ImageType::GIF ? decodeGIF(bytes, true, &info.width, &info.height)
                                            : decodeBMP(bytes, true, &info.width, &info.height));
        return info;
    }
    case ImageType::Unknown: break;
    }
    return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, "not an image of a known type");
}

fnd::Result<DecodedImage> decodeImageCovering(std::span<const uint8_t> bytes, int minLongerSide)
{
    if (minLongerSide <= 0)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError,
                                "reduced decode: invalid size " + std::to_string(minLongerSide));
    if (detectImageType(bytes) != ImageType::JPEG)
        return decodeImage(bytes);
    TjHandle tj(tjInitDecompress());
    if (!tj.h)
        return decodeError("JPEG decoder unavailable");
    const auto header = FND_TRY(readJpegHeader(tj.h, bytes));
    // The smallest factor whose longer side still reaches the target: the
    // decoder then skips most of the inverse transform and colour work, and
    // the caller's exact resize starts from little more than it needs.
    int count = 0;
    tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    const int longer = std::max(header.width, header.height);
    long bestSide = longer;
    for (int i = 0; factors && i < count; ++i) {
        const long side = TJSCALED(longer, factors[i]);
        if (side >= minLongerSide && side < bestSide) {
            best = factors[i];
            bestSide = side;
        }
    }
    return decodeJpeg(bytes, best);
}

fnd::Result<DecodedImage> decodeThumbnail(std::span<const uint8_t> bytes, int maxPixelSize)
{
    if (maxPixelSize <= 0)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "thumbnail: invalid size");
    fnd::Result<DecodedImage> decoded = decodeImageCovering(bytes, maxPixelSize);
    if (!decoded)
        return decoded.error();
    BitmapRef bitmap = decoded->bitmap;
    const int w = bitmap->width(), h = bitmap->height();
    if (std::max(w, h) > maxPixelSize) {
        const double k = double(maxPixelSize) / std::max(w, h);
        const int tw = std::max(1, int(std::lround(w * k)));
        const int th = std::max(1, int(std::lround(h * k)));
        bitmap = resampleArea(*bitmap, tw, th);
        if (!bitmap)
            return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "thumbnail: out of memory");
    }
    bitmap = applyOrientation(bitmap, decoded->orientation);
    if (!bitmap)
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "thumbnail: out of memory");
    DecodedImage out;
    out.bitmap = bitmap;
    out.type = decoded->type;
    return out;
}

fnd::Result<fnd::Data> encodeJPEG(const Bitmap& bitmap, float quality)
{
    TjHandle tj(tjInitCompress());
    if (!tj.h)
        return encodeError("JPEG encoder unavailable");
    if (!(quality >= 0))  // also catches NaN
        quality = 0;
    const int q = std::clamp(int(std::lround(std::min(quality, 1.0f) * 100)), 1, 100);
    const int subsamp = q >= 90 ? TJSAMP_444 : TJSAMP_420;
    const int format = alphaFirst(bitmap.alphaInfo()) ? TJPF_ARGB : TJPF_RGBA;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj.h, bitmap.data(), bitmap.width(), int(bitmap.bytesPerRow()), bitmap.height(), format,
                               &out, &size, subsamp, q, 0);
    if (rc != 0) {
        const std::string why = tjGetErrorStr2(tj.h);
        tjFree(out);
        return encodeError("JPEG encoding failed: " + why);
    }
    fnd::Data bytes(out, out + size);
    tjFree(out);
    return bytes;
}

fnd::Result<fnd::Data> encodePNG(const Bitmap& bitmap)
{
    const bool opaque = bitmap.isOpaque();
    const int w = bitmap.width(), h = bitmap.height();
    const size_t rowBytes = size_t(w) * (opaque ? 3 : 4);
    // Straight-alpha (or RGB) rows, converted before libpng runs so that no
    // object with a destructor is created after setjmp.
    std::vector<uint8_t> rowsData;
    if (!allocate(rowsData, rowBytes * size_t(h)))
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "PNG: out of memory");
    const bool first = alphaFirst(bitmap.alphaInfo());
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.row(y);
        uint8_t* d = rowsData.data() + size_t(y) * rowBytes;
        for (int x = 0; x < w; ++x, s += 4) {
            const unsigned a = first ? s[0] : s[3];
            const uint8_t* rgb = first ? s + 1 : s;
            if (opaque) {
                d[0] = rgb[0];
                d[1] = rgb[1];
                d[2] = rgb[2];
                d += 3;
            } else {
                d[0] = unpremultiply(rgb[0], a);
                d[1] = unpremultiply(rgb[1], a);
                d[2] = unpremultiply(rgb[2], a);
                d[3] = uint8_t(a);
                d += 4;
            }
        }
    }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = rowsData.data() + size_t(y) * rowBytes;

    PngWriter writer;
    PngWriteGuard g;
    g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, pngWriteError, pngWarning);
    if (!g.png)
        return encodeError("PNG encoder unavailable");
    g.info = png_create_info_struct(g.png);
    if (!g.info)
        return encodeError("PNG encoder unavailable");
    if (setjmp(png_jmpbuf(g.png)))
        return encodeError("PNG encoding failed: " + writer.error);
    png_set_write_fn(g.png, &writer, pngWriteData, pngFlush);
    png_set_IHDR(g.png, g.info, png_uint_32(w), png_uint_32(h), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(g.png, 6);
    png_write_info(g.png, g.info);
    png_write_image(g.png, rows.data());
    png_write_end(g.png, nullptr);
    return std::move(writer.bytes);
}

fnd::Result<fnd::Data> encodeImage(const Bitmap& bitmap, ImageType type, float quality)
{
    switch (type) {
    case ImageType::JPEG: return encodeJPEG(bitmap, quality);
    case ImageType::PNG: return encodePNG(bitmap);
    default: break;
    }
    return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, "images are written as JPEG or PNG only");
}

fnd::Result<void> writeImageFile(const std::string& path, const Bitmap& bitmap, ImageType type, float quality)
{
    const fnd::Data bytes = FND_TRY(encodeImage(bitmap, type, quality));
    auto written = fnd::FileManager::writeFileAtomically(path, bytes);
    if (!written)
        return fnd::Error::make(kGraphicsErrorDomain, FileError, written.error().localizedDescription());
    return {};
}

}  // namespace gfx
