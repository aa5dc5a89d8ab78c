#include "postcard/json/PC_JDSerializer.h"

#include "foundation/Utf16.h"
#include "postcard/json/JDErrors.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr char kLowerHexDigits[] = "0123456789abcdef";

// One call's text and first error.
class JDWriter {
public:
    JDWriter(unsigned serializeOptions, unsigned encodeOption, const PC_JDSerializer::Formatter& formatter)
        : serializeOptions_(serializeOptions), encodeOption_(encodeOption), formatter_(formatter)
    {
    }

    std::optional<fnd::Value> run(const fnd::Value& object, fnd::Error* error);

private:
    bool fail(std::string message)
    {
        if (!error_)
            error_ = makeJDError(std::move(message));
        return false;
    }
    bool pretty() const { return (serializeOptions_ & JDSerializeOptionPretty) != 0; }
    void newLine()
    {
        out_ += '\n';
        out_.append(2 * depth_, ' ');
    }
    void separator()
    {
        out_ += ',';
        if (pretty())
            newLine();
    }

    bool write(const fnd::Value& value);
    bool writeUnsupported(const fnd::Value& value);
    bool writeReal(double value);
    bool writeString(std::string_view text);
    void writeEscapedCodePoint(char32_t codePoint);
    void writeUnicodeEscape(uint32_t unit);
    bool writeArray(const fnd::Value::Array& items);
    bool writeDictionary(const fnd::Value::Dictionary& entries);
    bool open(char bracket);
    void close(char bracket);
    template <class Integer>
    void writeInteger(Integer value)
    {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, value);
        out_.append(text, result.ptr);
    }

    unsigned serializeOptions_;
    unsigned encodeOption_;
    const PC_JDSerializer::Formatter& formatter_;
    std::string out_;
    size_t depth_ = 0;
    std::optional<fnd::Error> error_;
};

std::optional<fnd::Value> JDWriter::run(const fnd::Value& object, fnd::Error* error)
{
    const std::string kind = fnd::typeName(object.type());
    if ((encodeOption_ & JDEncodeOptionCollectionObj) && !object.isArray() && !object.isDictionary())
        fail("Unable to serialize object class " + kind + ", expected a NSArray or NSDictionary.");
    else if ((encodeOption_ & JDEncodeOptionStringObj) && !object.isString())
        fail("Unable to serialize object class " + kind + ", expected a NSString.");
    else if (write(object)) {
        switch (encodeOption_ & JDEncodeAsTypeMask) {
        case JDEncodeAsData: return fnd::Value(fnd::Data(out_.begin(), out_.end()));
        case JDEncodeAsString: return fnd::Value(std::move(out_));
        default: fail("Unknown encode as type.");
        }
    }
    if (error)
        *error = *error_;
    return std::nullopt;
}

bool JDWriter::write(const fnd::Value& value)
{
    switch (value.type()) {
    case fnd::Value::Type::Null: out_ += "null"; return true;
    case fnd::Value::Type::Bool: out_ += value.boolValue() ? "true" : "false"; return true;
    case fnd::Value::Type::Integer: writeInteger(value.integerValue()); return true;
    case fnd::Value::Type::UnsignedInteger: writeInteger(value.unsignedIntegerValue()); return true;
    case fnd::Value::Type::Real: return writeReal(value.doubleValue());
    case fnd::Value::Type::String: return writeString(value.string());
    case fnd::Value::Type::Array: return writeArray(value.arrayValue());
    case fnd::Value::Type::Dictionary: return writeDictionary(value.dictionaryValue());
    case fnd::Value::Type::Data:
    case fnd::Value::Type::Date: return writeUnsupported(value);
    }
    return writeUnsupported(value);
}

bool JDWriter::writeUnsupported(const fnd::Value& value)
{
    const std::string kind = fnd::typeName(value.type());
    std::optional<fnd::Value> replacement;
    if (formatter_)
        replacement = formatter_(value);
    if (!replacement)
        return fail("Unable to serialize object class " + kind + ".");
    if (replacement->isData() || replacement->isDate())
        return fail("Unable to serialize object class " + std::string(fnd::typeName(replacement->type())) +
                    " that was returned by the unsupported class formatter.  Original object class was " + kind + ".");
    return write(*replacement);
}

bool JDWriter::writeReal(double value)
{
    if (!std::isfinite(value))
        return fail("Floating point values must be finite.  JSON does not support NaN or Infinity.");
    // As "%.17g" prints it, but never with the process locale's decimal mark.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    out_.append(text, result.ptr);
    return true;
}

void JDWriter::writeUnicodeEscape(uint32_t unit)
{
    out_ += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out_ += kLowerHexDigits[(unit >> shift) & 0xF];
}

void JDWriter::writeEscapedCodePoint(char32_t codePoint)
{
    if (codePoint <= 0xFFFF) {
        writeUnicodeEscape(codePoint);
        return;
    }
    const uint32_t offset = codePoint - 0x10000;
    writeUnicodeEscape(0xD800 + (offset >> 10));
    writeUnicodeEscape(0xDC00 + (offset & 0x3FF));
}

bool JDWriter::writeString(std::string_view text)
{
    if (!fnd::isValidUtf8(text))
        return fail("Error converting UTF8.");
    const bool quoted = !(encodeOption_ & JDEncodeOptionStringObjTrimQuotes);
    const bool escapeSlash = serializeOptions_ & JDSerializeOptionEscapeForwardSlashes;
    const bool escapeUnicode = serializeOptions_ & JDSerializeOptionEscapeUnicode;
    if (quoted)
        out_ += '"';
    size_t runStart = 0;
    size_t at = 0;
    while (at < text.size()) {
        const auto b = static_cast<uint8_t>(text[at]);
        const bool plain =
            b >= 0x20 && b != '"' && b != '\\' && (b != '/' || !escapeSlash) && (b < 0x80 || !escapeUnicode);
        if (plain) {
            ++at;
            continue;
        }
        out_.append(text.substr(runStart, at - runStart));
        size_t length = 1;
        switch (b) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '/': out_ += "\\/"; break;
        case '\b': out_ += "\\b"; break;
        case '\t': out_ += "\\t"; break;
        case '\n': out_ += "\\n"; break;
        case '\f': out_ += "\\f"; break;
        case '\r': out_ += "\\r"; break;
        default:
            if (b < 0x20) {
                writeUnicodeEscape(b);
            } else {
                const fnd::Utf8Step step = fnd::decodeUtf8At(text, at);
                writeEscapedCodePoint(step.codePoint);
                length = step.length;
            }
        }
        at += length;
        runStart = at;
    }
    out_.append(text.substr(runStart));
    if (quoted)
        out_ += '"';
    return true;
}

bool JDWriter::open(char bracket)
{
    if (depth_ + 1 > kJDMaxNestingDepth)
        return fail(std::string(kJDNestingTooDeepMessage));
    ++depth_;
    out_ += bracket;
    if (pretty())
        newLine();
    return true;
}

void JDWriter::close(char bracket)
{
    --depth_;
    if (pretty())
        newLine();
    out_ += bracket;
}

bool JDWriter::writeArray(const fnd::Value::Array& items)
{
    if (!open('['))
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            separator();
        if (!write(items[i]))
            return false;
    }
    close(']');
    return true;
}

bool JDWriter::writeDictionary(const fnd::Value::Dictionary& entries)
{
    if (!open('{'))
        return false;
    // The dictionary keeps its keys sorted, which pretty printing asks for.
    bool first = true;
    for (const auto& [key, item] : entries) {
        if (!first)
            separator();
        first = false;
        if (!writeString(key))
            return false;
        out_ += pretty() ? ": " : ":";
        if (!write(item))
            return false;
    }
    close('}');
    return true;
}

}  // namespace

std::optional<fnd::Value> PC_JDSerializer::serializeObject(const fnd::Value& object, unsigned serializeOptions,
                                                           unsigned encodeOption, const Formatter& formatter,
                                                           fnd::Error* error)
{
    return JDWriter(serializeOptions, encodeOption, formatter).run(object, error);
}
