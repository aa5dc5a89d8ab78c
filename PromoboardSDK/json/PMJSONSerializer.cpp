#include "PromoboardSDK/json/PMJSONSerializer.h"

#include "foundation/StringFormat.h"
#include "foundation/Utf16.h"

#include <charconv>
#include <cmath>

namespace {

fnd::Error serializerError(std::string description)
{
    return fnd::Error::make(std::string(kPMJSONSerializerErrorDomain), kPMJSONSerializerErrorCode,
                            std::move(description));
}

fnd::Error unsupportedJSONKind(const fnd::Value& object)
{
    return serializerError(fnd::format("Cannot serialize data of type '%@'", fnd::typeName(object.type())));
}

fnd::Error unwritableJSONValue(const fnd::Value& object)
{
    return serializerError(fnd::format("Could not serialize object '%@'", fnd::objectDescription(object)));
}

fnd::Data jsonBytesOf(const std::string& text) { return fnd::Data(text.begin(), text.end()); }

// The escape of a byte that JSON does not allow raw in a string, or nullptr.
// Control characters without a short escape of their own become \u00xx: a
// raw one makes the whole text invalid, and the service refuses it.
const char* jsonEscapeFor(uint8_t byte, char (&unicodeEscape)[7])
{
    switch (byte) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '/': return "\\/";
    case '\\': return "\\\\";
    default: break;
    }
    if (byte >= 0x20)
        return nullptr;
    static constexpr char kHex[] = "0123456789abcdef";
    unicodeEscape[0] = '\\';
    unicodeEscape[1] = 'u';
    unicodeEscape[2] = '0';
    unicodeEscape[3] = '0';
    unicodeEscape[4] = kHex[byte >> 4];
    unicodeEscape[5] = kHex[byte & 0xF];
    unicodeEscape[6] = '\0';
    return unicodeEscape;
}

}  // namespace

fnd::Result<fnd::Data> PMJSONSerializer::serializeObject(const fnd::Value& object) const
{
    std::string out;
    FND_TRY(appendObject(out, object));
    return jsonBytesOf(out);
}

fnd::Result<fnd::Data> PMJSONSerializer::serializeNull() const { return jsonBytesOf("null"); }

fnd::Result<fnd::Data> PMJSONSerializer::serializeNumber(const fnd::Value& number) const
{
    std::string out;
    FND_TRY(appendNumber(out, number));
    return jsonBytesOf(out);
}

fnd::Result<fnd::Data> PMJSONSerializer::serializeString(std::string_view text) const
{
    std::string out;
    appendString(out, text);
    return jsonBytesOf(out);
}

fnd::Result<fnd::Data> PMJSONSerializer::serializeArray(const fnd::Value::Array& array) const
{
    std::string out;
    FND_TRY(appendArray(out, array));
    return jsonBytesOf(out);
}

fnd::Result<fnd::Data> PMJSONSerializer::serializeDictionary(const fnd::Value::Dictionary& dictionary) const
{
    std::string out;
    FND_TRY(appendDictionary(out, dictionary));
    return jsonBytesOf(out);
}

bool PMJSONSerializer::isValidJSONObject(const fnd::Value& object) { return !object.isDate(); }

fnd::Result<void> PMJSONSerializer::appendObject(std::string& out, const fnd::Value& object) const
{
    switch (object.type()) {
    case fnd::Value::Type::Null: out += "null"; return {};
    case fnd::Value::Type::Bool:
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::UnsignedInteger:
    case fnd::Value::Type::Real: return appendNumber(out, object);
    case fnd::Value::Type::String: appendString(out, object.string()); return {};
    case fnd::Value::Type::Data: {
        // Data is written as the UTF-8 text it holds.
        const fnd::Data& bytes = object.data();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!fnd::isValidUtf8(text))
            return unwritableJSONValue(object);
        appendString(out, text);
        return {};
    }
    case fnd::Value::Type::Array: return appendArray(out, object.arrayValue());
    case fnd::Value::Type::Dictionary: return appendDictionary(out, object.dictionaryValue());
    case fnd::Value::Type::Date: break;
    }
    return unsupportedJSONKind(object);
}

fnd::Result<void> PMJSONSerializer::appendNumber(std::string& out, const fnd::Value& number) const
{
    if (number.isBool()) {
        out += number.boolValue() ? "true" : "false";
        return {};
    }
    if (number.isInteger()) {
        out += std::to_string(number.integerValue());
        return {};
    }
    if (number.isUnsignedInteger()) {
        out += std::to_string(number.unsignedIntegerValue());
        return {};
    }
    if (!number.isReal())
        return unsupportedJSONKind(number);
    if (!std::isfinite(number.doubleValue()))
        return unwritableJSONValue(number);
    const double real = number.doubleValue();
    if (std::fabs(real) < 1e16) {
        out += fnd::shortestNumberString(real);
        return {};
    }
    // Larger reals always with an exponent: as digits alone (the shortest
    // form of 2^64 is 18446744073709551616) they would read back as an
    // integer beyond 64 bits, which the reader refuses.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, real, std::chars_format::scientific);
    out.append(text, written.ptr);
    return {};
}

void PMJSONSerializer::appendString(std::string& out, std::string_view text) const
{
    // A string holding malformed UTF-8 is written as the platform would hold
    // it, each bad sequence as U+FFFD, so the text stays valid UTF-8.
    std::string sanitized;
    if (!fnd::isValidUtf8(text)) {
        sanitized = fnd::sanitizedUtf8(text);
        text = sanitized;
    }
    out += '"';
    char unicodeEscape[7];
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escape = jsonEscapeFor(static_cast<uint8_t>(text[i]), unicodeEscape);
        if (!escape)
            continue;
        out.append(text, runStart, i - runStart);
        out += escape;
        runStart = i + 1;
    }
    out.append(text, runStart, text.size() - runStart);
    out += '"';
}

fnd::Result<void> PMJSONSerializer::appendArray(std::string& out, const fnd::Value::Array& array) const
{
    out += '[';
    for (size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ',';
        FND_TRY(appendObject(out, array[i]));
    }
    out += ']';
    return {};
}

fnd::Result<void> PMJSONSerializer::appendDictionary(std::string& out, const fnd::Value::Dictionary& dictionary) const
{
    out += '{';
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        FND_TRY(appendObject(out, value));
    }
    out += '}';
    return {};
}
