#include "PromoboardSDK/json/PMTextDecoding.h"

#include "foundation/Utf16.h"

namespace {

std::optional<std::string> decodeUtf32Text(const fnd::Data& bytes, fnd::ByteOrder order)
{
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        char32_t unit = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t index = order == fnd::ByteOrder::BigEndian ? i + k : i + 3 - k;
            unit = (unit << 8) | bytes[index];
        }
        if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF))
            return std::nullopt;
        fnd::appendUtf8(text, unit);
    }
    return text;
}

std::string decodeLatin1Text(const fnd::Data& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (uint8_t byte : bytes)
        fnd::appendUtf8(text, byte);
    return text;
}

std::optional<std::string> decodeAsUtf8Text(const fnd::Data& bytes, PMTextEncoding encoding)
{
    switch (encoding) {
    case PMTextEncoding::None: return std::nullopt;
    case PMTextEncoding::UTF8: {
        std::string text(bytes.begin(), bytes.end());
        if (!fnd::isValidUtf8(text))
            return std::nullopt;
        return text;
    }
    case PMTextEncoding::UTF16BigEndian: return fnd::decodeUtf16(bytes.data(), bytes.size(), fnd::ByteOrder::BigEndian);
    case PMTextEncoding::UTF16LittleEndian:
        return fnd::decodeUtf16(bytes.data(), bytes.size(), fnd::ByteOrder::LittleEndian);
    case PMTextEncoding::UTF32BigEndian: return decodeUtf32Text(bytes, fnd::ByteOrder::BigEndian);
    case PMTextEncoding::UTF32LittleEndian: return decodeUtf32Text(bytes, fnd::ByteOrder::LittleEndian);
    case PMTextEncoding::Latin1: return decodeLatin1Text(bytes);
    }
    return std::nullopt;
}

}  // namespace

PMTextEncoding detectJSONEncoding(const fnd::Data& bytes)
{
    if (bytes.size() < 4)
        return PMTextEncoding::UTF8;
    const bool z0 = bytes[0] == 0, z1 = bytes[1] == 0, z2 = bytes[2] == 0, z3 = bytes[3] == 0;
    if (z0 && z1 && z2 && !z3)
        return PMTextEncoding::UTF32BigEndian;
    if (z0 && !z1 && z2 && !z3)
        return PMTextEncoding::UTF16BigEndian;
    if (!z0 && z1 && z2 && z3)
        return PMTextEncoding::UTF32LittleEndian;
    if (!z0 && z1 && !z2 && z3)
        return PMTextEncoding::UTF16LittleEndian;
    return PMTextEncoding::UTF8;
}

std::optional<fnd::Data> transcodeToUtf8(const fnd::Data& bytes, PMTextEncoding encoding)
{
    std::optional<std::string> text = decodeAsUtf8Text(bytes, encoding);
    if (!text)
        return std::nullopt;
    return fnd::Data(text->begin(), text->end());
}
