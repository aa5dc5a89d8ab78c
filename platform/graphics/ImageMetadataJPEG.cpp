#include "graphics/ImageMetadataJPEG.h"

#include "graphics/ImageMetadata.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace gfx::metadata {

namespace {

fnd::Error structureError(ImageMetadata::ErrorCode code, const std::string& what)
{
    return fnd::Error::make(std::string(ImageMetadata::kErrorDomain), code, what);
}

bool isStartOfFrame(uint8_t marker)
{
    // C4 (DHT), C8 (JPG extension) and CC (DAC) share the range but are not frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

unsigned be16(const uint8_t* p) { return (unsigned(p[0]) << 8) | p[1]; }

}  // namespace

fnd::Result<JPEGStructure> parseJPEGStructure(const uint8_t* bytes, size_t size)
{
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return structureError(ImageMetadata::NotJPEG, "The data is not a JPEG image (no start-of-image marker).");

    JPEGStructure info;
    bool haveFrame = false;
    size_t pos = 2;
    for (;;) {
        // Expect a marker: one or more 0xFF fill bytes and a marker code.
        if (pos >= size)
            return structureError(ImageMetadata::Truncated, "The JPEG image ends before its end-of-image marker.");
        if (bytes[pos] != 0xFF)
            return structureError(ImageMetadata::Corrupt,
                                  "The JPEG image has stray bytes where a marker should be (offset " +
                                      std::to_string(pos) + ").");
        while (pos < size && bytes[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return structureError(ImageMetadata::Truncated, "The JPEG image ends inside a marker.");
        const uint8_t marker = bytes[pos++];

        if (marker == 0xD9) {
            if (!haveFrame)
                return structureError(ImageMetadata::Corrupt, "The JPEG image ends before any image data.");
            info.end = pos;
            return info;
        }
        if (marker == 0xD8)
            return structureError(ImageMetadata::Corrupt, "The JPEG image has a second start-of-image marker.");
        if (isStandalone(marker))
            continue;

        if (size - pos < 2)
            return structureError(ImageMetadata::Truncated, "The JPEG image ends inside a segment header.");
        const size_t length = be16(bytes + pos);
        if (length < 2)
            return structureError(ImageMetadata::Corrupt, "The JPEG image has a segment with an invalid length.");
        if (size - pos < length)
            return structureError(ImageMetadata::Truncated, "The JPEG image ends inside a segment.");
        const uint8_t* payload = bytes + pos + 2;
        const size_t payloadSize = length - 2;
        const size_t segmentStart = pos + 2;
        pos += length;

        if (isStartOfFrame(marker)) {
            if (haveFrame)
                continue;  // only the first frame describes the image
            if (payloadSize < 6)
                return structureError(ImageMetadata::Corrupt, "The JPEG image has a short frame header.");
            info.bitsPerComponent = payload[0];
            info.height = int(be16(payload + 1));
            info.width = int(be16(payload + 3));
            info.components = payload[5];
            info.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            if (info.width == 0 || info.height == 0 || info.components == 0 ||
                payloadSize < 6 + size_t(info.components) * 3)
                return structureError(ImageMetadata::Corrupt, "The JPEG image has an invalid frame header.");
            haveFrame = true;
        } else if (marker == 0xE0 && !info.jfif && payloadSize >= 14 && std::memcmp(payload, "JFIF\0", 5) == 0) {
            JPEGStructure::JFIF jfif;
            jfif.versionMajor = payload[5];
            jfif.versionMinor = payload[6];
            jfif.densityUnit = payload[7];
            jfif.xDensity = int(be16(payload + 8));
            jfif.yDensity = int(be16(payload + 10));
            jfif.offset = segmentStart;
            info.jfif = jfif;
        } else if (marker == 0xDA) {
            if (!haveFrame)
                return structureError(ImageMetadata::Corrupt, "The JPEG image has scan data before its frame header.");
            // Entropy-coded data follows the scan header; inside it 0xFF is
            // followed by 0x00 (a stuffed byte) or a restart marker, so the
            // first other marker ends the scan.
            for (;;) {
                const void* ff = pos < size ? std::memchr(bytes + pos, 0xFF, size - pos) : nullptr;
                if (!ff)
                    return structureError(ImageMetadata::Truncated, "The JPEG image ends inside its image data.");
                pos = size_t(static_cast<const uint8_t*>(ff) - bytes);
                if (pos + 1 >= size)
                    return structureError(ImageMetadata::Truncated, "The JPEG image ends inside its image data.");
                const uint8_t next = bytes[pos + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                    pos += (next == 0xFF) ? 1 : 2;
                    continue;
                }
                break;  // pos is at the 0xFF of the next marker
            }
        }
    }
}

fnd::Data withoutColorProfile(const fnd::Data& jpeg)
{
    static constexpr char kICC[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
    fnd::Data out(jpeg.begin(), jpeg.begin() + std::min<size_t>(2, jpeg.size()));
    size_t pos = 2;
    // Segments up to the first scan; everything from there on is copied whole.
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xDA || marker == 0xD9 || marker == 0xFF || isStandalone(marker))
            break;
        const size_t length = be16(jpeg.data() + pos + 2);
        if (length < 2 || pos + 2 + length > jpeg.size())
            break;
        const bool isProfile =
            marker == 0xE2 && length >= 2 + sizeof kICC && std::memcmp(jpeg.data() + pos + 4, kICC, sizeof kICC) == 0;
        if (!isProfile)
            out.insert(out.end(), jpeg.begin() + pos, jpeg.begin() + pos + 2 + length);
        pos += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + std::min(pos, jpeg.size()), jpeg.end());
    return out;
}

void patchJFIFDensity(fnd::Data& jpeg, const JPEGStructure::JFIF& jfif, int unit, int xDensity, int yDensity)
{
    if (jfif.offset + 12 > jpeg.size())
        return;
    const auto clamp16 = [](int v) { return std::clamp(v, 1, 0xFFFF); };
    uint8_t* p = jpeg.data() + jfif.offset;
    p[7] = uint8_t(std::clamp(unit, 0, 2));
    p[8] = uint8_t(clamp16(xDensity) >> 8);
    p[9] = uint8_t(clamp16(xDensity) & 0xFF);
    p[10] = uint8_t(clamp16(yDensity) >> 8);
    p[11] = uint8_t(clamp16(yDensity) & 0xFF);
}

}  // namespace gfx::metadata
