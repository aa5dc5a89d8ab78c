#include "facebook/json/FCQJJsonWriter.h"

#include "facebook/json/FCQJJsonErrors.h"

#include <charconv>
#include <cmath>

namespace {

namespace WriterCode = FCQJJsonErrorCode;

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Appends `text` as a JSON string: quote, backslash and the characters below
// 32 escaped, everything else (the slash, non-ASCII) as it is.
void appendEscapedJsonString(std::string_view text, std::string& out)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += '"';
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c))
            continue;
        out.append(text.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(text.substr(runStart));
    out += '"';
}

}  // namespace

std::optional<std::string> FCQJJsonWriter::stringWithObject(const fnd::Value& value)
{
    if (!value.isDictionary() && !value.isArray()) {
        beginOperation();
        addErrorWithCode(WriterCode::NotContainer, "Not valid type for JSON");
        return std::nullopt;
    }
    return stringWithFragment(value);
}

std::optional<std::string> FCQJJsonWriter::stringWithFragment(const fnd::Value& value)
{
    beginOperation();
    std::string out;
    out.reserve(128);
    if (!appendValue(value, out))
        return std::nullopt;
    return out;
}

bool FCQJJsonWriter::appendValue(const fnd::Value& value, std::string& out)
{
    switch (value.type()) {
    case fnd::Value::Type::Dictionary: return appendDictionary(value.dictionaryValue(), out);
    case fnd::Value::Type::Array: return appendArray(value.arrayValue(), out);
    case fnd::Value::Type::String: appendEscapedJsonString(value.string(), out); return true;
    case fnd::Value::Type::Null: out += "null"; return true;
    case fnd::Value::Type::Bool:
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::UnsignedInteger:
    case fnd::Value::Type::Real: return appendNumber(value, out);
    case fnd::Value::Type::Data:
    case fnd::Value::Type::Date: break;
    }
    addErrorWithCode(WriterCode::Unsupported,
                     std::string("JSON serialisation not supported for ") + fnd::typeName(value.type()));
    return false;
}

bool FCQJJsonWriter::appendNumber(const fnd::Value& number, std::string& out)
{
    char text[40];
    if (number.isBool()) {
        out += number.boolValue() ? "true" : "false";
        return true;
    }
    if (number.isInteger()) {
        out.append(text, std::to_chars(text, text + sizeof text, number.integerValue()).ptr);
        return true;
    }
    if (number.isUnsignedInteger()) {
        out.append(text, std::to_chars(text, text + sizeof text, number.unsignedIntegerValue()).ptr);
        return true;
    }
    const double real = number.doubleValue();
    if (!std::isfinite(real)) {
        // "nan" or "inf" would make text no JSON reader takes.
        addErrorWithCode(WriterCode::Unsupported,
                         std::string("JSON serialisation not supported for ") +
                             (std::isnan(real) ? "NaN" : "infinity"));
        return false;
    }
    char* end = std::to_chars(text, text + sizeof text - 2, real).ptr;
    if (std::string_view(text, static_cast<size_t>(end - text)).find_first_of(".e") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    out.append(text, end);
    return true;
}

bool FCQJJsonWriter::appendArray(const fnd::Value::Array& array, std::string& out)
{
    if (!enterContainer())
        return false;
    const bool indented = humanReadable();
    out += '[';
    bool first = true;
    for (const fnd::Value& element : array) {
        if (!first)
            out += ',';
        first = false;
        if (indented)
            appendIndent(out);
        if (!appendValue(element, out))
            return false;
    }
    leaveContainer();
    if (indented && !array.empty())
        appendIndent(out);
    out += ']';
    return true;
}

bool FCQJJsonWriter::appendDictionary(const fnd::Value::Dictionary& dictionary, std::string& out)
{
    if (!enterContainer())
        return false;
    const bool indented = humanReadable();
    out += '{';
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        if (!first)
            out += ',';
        first = false;
        if (indented)
            appendIndent(out);
        appendEscapedJsonString(key, out);
        out += indented ? " : " : ":";
        if (!appendValue(value, out)) {
            addErrorWithCode(WriterCode::Unsupported, "Unsupported value for key " + key + " in object");
            return false;
        }
    }
    leaveContainer();
    if (indented && !dictionary.empty())
        appendIndent(out);
    out += '}';
    return true;
}

void FCQJJsonWriter::appendIndent(std::string& out) const
{
    out += '\n';
    out.append(2 * static_cast<size_t>(depth()), ' ');
}
