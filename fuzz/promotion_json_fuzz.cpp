// Feeds arbitrary bytes to the promotion client's JSON reader, as the
// service's answers arrive, in every encoding it takes. Beyond "no crash, no
// undefined behaviour", it checks three promises: the same text reads the same
// in UTF-8, UTF-16 and UTF-32 of either byte order; every string it gives is
// well-formed UTF-8; and what it reads, the writer writes and the reader
// reads back equal.

#include "FuzzSupport.h"

#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/json/PMJSONSerializer.h"

#include "foundation/Utf16.h"

#include <cstdint>
#include <optional>
#include <string_view>

using fuzzing::check;

namespace {

fnd::Result<std::optional<fnd::Value>> read(fnd::Data bytes)
{
    return PMJSONDeserializer::deserializer().deserialize(std::move(bytes));
}

fnd::Data utf32(std::string_view text, fnd::ByteOrder order)
{
    fnd::Data bytes;
    for (size_t offset = 0; offset < text.size();) {
        const fnd::Utf8Step step = fnd::decodeUtf8At(text, offset);
        offset += step.length;
        for (int i = 0; i < 4; ++i) {
            const int shift = order == fnd::ByteOrder::BigEndian ? 24 - 8 * i : 8 * i;
            bytes.push_back(static_cast<uint8_t>(step.codePoint >> shift));
        }
    }
    return bytes;
}

bool stringsAreUtf8(const fnd::Value& value)
{
    if (value.isString())
        return fnd::isValidUtf8(value.string());
    if (value.isArray()) {
        for (const fnd::Value& element : value.arrayValue())
            if (!stringsAreUtf8(element))
                return false;
    }
    if (value.isDictionary()) {
        for (const auto& [key, element] : value.dictionaryValue())
            if (!fnd::isValidUtf8(key) || !stringsAreUtf8(element))
                return false;
    }
    return true;
}

bool sameOutcome(const fnd::Result<std::optional<fnd::Value>>& a, const fnd::Result<std::optional<fnd::Value>>& b)
{
    if (a.ok() != b.ok())
        return false;
    if (!a.ok())
        return a.error().code == b.error().code;
    if (a->has_value() != b->has_value())
        return false;
    return !a->has_value() || fuzzing::identical(**a, **b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fnd::Data input(data, data + size);
    const auto whole = read(input);
    if (whole.ok() && whole->has_value()) {
        const fnd::Value& value = **whole;
        check(stringsAreUtf8(value), "every string read is UTF-8");
        const auto json = PMJSONSerializer::serializer().serializeObject(value);
        check(json.ok(), "a value read can be written");
        const auto back = read(*json);
        check(back.ok() && back->has_value(), "what is written reads back");
        // Equal by value: a real with no fraction is written as an integer.
        check(**back == value, "write then read gives the same value");
    }

    // Other encodings are told by zero bytes among the first four, so the
    // text must start with two characters that are neither NUL nor beyond
    // ASCII to be recognised in every one of them.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size >= 2 && data[0] != 0 && data[1] != 0 && data[0] < 0x80 && data[1] < 0x80 && fnd::isValidUtf8(text)) {
        for (fnd::ByteOrder order : {fnd::ByteOrder::LittleEndian, fnd::ByteOrder::BigEndian}) {
            check(sameOutcome(read(fnd::encodeUtf16(text, order, false)), whole), "UTF-16 reads as UTF-8");
            check(sameOutcome(read(utf32(text, order)), whole), "UTF-32 reads as UTF-8");
        }
    }
    return 0;
}
