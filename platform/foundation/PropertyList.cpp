#include "foundation/PropertyList.h"

#include "foundation/Base64.h"
#include "foundation/FileManager.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace fnd {

namespace {

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";

// ---- calendar ---------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Years 1..9999 are what the four-digit form can hold.
constexpr double kFirstWritableSecond = -62135596800.0;  // 0001-01-01T00:00:00Z
constexpr double kLastWritableSecond = 253402300799.0;   // 9999-12-31T23:59:59Z

std::optional<std::string> formatDate(Date date)
{
    double seconds = std::floor(date.timeIntervalSince1970());
    if (!std::isfinite(seconds) || seconds < kFirstWritableSecond || seconds > kLastWritableSecond)
        return std::nullopt;
    int64_t total = static_cast<int64_t>(seconds);
    int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    int64_t secondOfDay = total - days * 86400;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const int second = static_cast<int>(secondOfDay % 60);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(year), month, day, hour, minute,
                  second);
    return std::string(text);
}

std::optional<Date> parseDate(std::string_view text)
{
    auto number = [&](size_t at, size_t digits, int64_t& out) {
        if (at + digits > text.size())
            return false;
        out = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int64_t year, month, day, hour, minute, second;
    if (text.size() < 20 || !number(0, 4, year) || text[4] != '-' || !number(5, 2, month) || text[7] != '-' ||
        !number(8, 2, day) || text[10] != 'T' || !number(11, 2, hour) || text[13] != ':' || !number(14, 2, minute) ||
        text[16] != ':' || !number(17, 2, second))
        return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        size_t digits = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits, scale /= 10)
            fraction += (text[at] - '0') * scale;
        if (digits == 0)
            return std::nullopt;
    }
    if (at + 1 != text.size() || text[at] != 'Z')
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int64_t>(daysInMonth(year, static_cast<unsigned>(month))) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    double seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
    return Date::fromTimeIntervalSince1970(seconds);
}

// ---- writing ------------------------------------------------------------------

struct WriteFailure {
    std::string reason;
};

// XML 1.0 has no way to carry C0 controls other than tab, line feed and
// carriage return (not even as character references) nor U+FFFE and U+FFFF;
// a document holding them would read back different, or not at all.
bool hasCharacterXmlCannotCarry(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return true;
    }
    return false;
}

// Checks a string or key before it is written; `what` names it in the error.
void checkWritableText(std::string_view text, const char* what)
{
    if (!isValidUtf8(text))
        throw WriteFailure{std::string(what) + " is not valid UTF-8"};
    if (hasCharacterXmlCannotCarry(text))
        throw WriteFailure{std::string(what) + " holds a character XML cannot carry"};
}

void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A raw carriage return would come back as a line feed (XML readers
        // normalise line ends); the reference keeps it exactly.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

void appendReal(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
    } else {
        char text[64];
        auto result = std::to_chars(text, text + sizeof text, value);
        out.append(text, result.ptr);
    }
}

void writeValue(std::string& out, const Value& value, size_t depth)
{
    std::string indent(depth, '\t');
    out += indent;
    switch (value.type()) {
    case Value::Type::Null: throw WriteFailure{"a null value has no property-list form"};
    case Value::Type::Bool: out += value.boolValue() ? "<true/>\n" : "<false/>\n"; return;
    case Value::Type::Integer: out += "<integer>" + std::to_string(value.integerValue()) + "</integer>\n"; return;
    case Value::Type::UnsignedInteger:
        out += "<integer>" + std::to_string(value.unsignedIntegerValue()) + "</integer>\n";
        return;
    case Value::Type::Real:
        out += "<real>";
        appendReal(out, value.doubleValue());
        out += "</real>\n";
        return;
    case Value::Type::String:
        checkWritableText(value.string(), "a string");
        out += "<string>";
        appendEscaped(out, value.string());
        out += "</string>\n";
        return;
    case Value::Type::Data: {
        std::string encoded = Base64::encode(value.data());
        if (encoded.size() <= 76) {
            out += "<data>" + encoded + "</data>\n";
            return;
        }
        out += "<data>\n";
        for (size_t at = 0; at < encoded.size(); at += 76)
            out += indent + encoded.substr(at, 76) + "\n";
        out += indent + "</data>\n";
        return;
    }
    case Value::Type::Date: {
        auto text = formatDate(value.date());
        if (!text)
            throw WriteFailure{"a date lies outside the years 1 to 9999"};
        out += "<date>" + *text + "</date>\n";
        return;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary: break;
    }
    if (depth >= PropertyList::kMaxDepth)
        throw WriteFailure{"the value is nested too deeply"};
    if (value.isArray()) {
        if (value.arrayValue().empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const Value& item : value.arrayValue())
            writeValue(out, item, depth + 1);
        out += indent + "</array>\n";
        return;
    }
    if (value.dictionaryValue().empty()) {
        out += "<dict/>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [key, item] : value.dictionaryValue()) {
        checkWritableText(key, "a key");
        out += indent + "\t<key>";
        appendEscaped(out, key);
        out += "</key>\n";
        writeValue(out, item, depth + 1);
    }
    out += indent + "</dict>\n";
}

// ---- reading ------------------------------------------------------------------

struct ParseFailure {
    size_t position;
    std::string reason;
};

locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    Value parseDocument()
    {
        if (in_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        if (in_.substr(pos_, 6) == "bplist")
            fail("binary property lists are not supported");
        if (!isValidUtf8(in_.substr(pos_)))
            fail("the text is not valid UTF-8");
        skipMisc(true);
        if (atEnd())
            fail("the document holds no property list");
        Tag tag = readStartTag();
        Value result;
        if (tag.name == "plist") {
            if (tag.selfClosing)
                fail("the property list is empty");
            skipMisc(false);
            if (lookingAt("</"))
                fail("the property list is empty");
            result = parseValue(readStartTag(), 0);
            skipMisc(false);
            readEndTag("plist");
        } else {
            // A bare value without the <plist> wrapper is accepted too.
            result = parseValue(tag, 0);
        }
        skipMisc(false);
        if (!atEnd())
            fail("unexpected content after the property list");
        return result;
    }

private:
    struct Tag {
        std::string name;
        bool selfClosing = false;
    };

    [[noreturn]] void fail(std::string reason) const { throw ParseFailure{pos_, std::move(reason)}; }

    bool atEnd() const { return pos_ >= in_.size(); }
    bool lookingAt(std::string_view text) const { return in_.substr(pos_, text.size()) == text; }
    void expect(std::string_view text)
    {
        if (!lookingAt(text))
            fail(atEnd() ? "the document ends too early" : "expected \"" + std::string(text) + "\"");
        pos_ += text.size();
    }
    void skipSpace()
    {
        while (!atEnd() && isXmlSpace(in_[pos_]))
            ++pos_;
    }
    void skipPast(std::string_view terminator, const char* what)
    {
        size_t end = in_.find(terminator, pos_);
        if (end == std::string_view::npos)
            fail(std::string("unterminated ") + what);
        pos_ = end + terminator.size();
    }

    // Whitespace, comments and (in the prolog) the declaration, processing
    // instructions and the document type.
    void skipMisc(bool prolog)
    {
        for (;;) {
            skipSpace();
            if (lookingAt("<!--")) {
                pos_ += 4;
                skipPast("-->", "comment");
            } else if (lookingAt("<?")) {
                pos_ += 2;
                skipPast("?>", "processing instruction");
            } else if (prolog && lookingAt("<!DOCTYPE")) {
                skipDoctype();
            } else {
                return;
            }
        }
    }

    void skipDoctype()
    {
        pos_ += 9;
        char quote = 0;
        int brackets = 0;
        for (; !atEnd(); ++pos_) {
            char c = in_[pos_];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++pos_;
                return;
            }
        }
        fail("unterminated document type");
    }

    static bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }

    std::string readName()
    {
        size_t start = pos_;
        if (atEnd() || !isNameStart(in_[pos_]))
            fail(atEnd() ? "the document ends too early" : "expected an element name");
        while (!atEnd() && isNameChar(in_[pos_]))
            ++pos_;
        return std::string(in_.substr(start, pos_ - start));
    }

    Tag readStartTag()
    {
        if (atEnd())
            fail("the document ends too early");
        if (lookingAt("</"))
            fail("unexpected end tag");
        expect("<");
        Tag tag;
        tag.name = readName();
        for (;;) {
            bool spaced = !atEnd() && isXmlSpace(in_[pos_]);
            skipSpace();
            if (lookingAt("/>")) {
                pos_ += 2;
                tag.selfClosing = true;
                return tag;
            }
            if (lookingAt(">")) {
                ++pos_;
                return tag;
            }
            if (!spaced)
                fail("malformed tag <" + tag.name + ">");
            readName();  // attribute: its value is of no interest
            skipSpace();
            expect("=");
            skipSpace();
            if (atEnd() || (in_[pos_] != '"' && in_[pos_] != '\''))
                fail("an attribute value must be quoted");
            char quote = in_[pos_++];
            size_t end = in_.find(quote, pos_);
            if (end == std::string_view::npos)
                fail("unterminated attribute value");
            if (in_.substr(pos_, end - pos_).find('<') != std::string_view::npos)
                fail("'<' in an attribute value");
            pos_ = end + 1;
        }
    }

    void readEndTag(std::string_view name)
    {
        if (atEnd())
            fail("the document ends too early: </" + std::string(name) + "> is missing");
        expect("</");
        std::string found = readName();
        if (found != name)
            fail("</" + found + "> closes <" + std::string(name) + ">");
        skipSpace();
        expect(">");
    }

    // Character data up to the end tag of `name`, with references resolved,
    // CDATA sections taken literally, comments dropped and line ends
    // normalised as XML requires.
    std::string readText(const Tag& tag)
    {
        std::string out;
        if (tag.selfClosing)
            return out;
        for (;;) {
            if (atEnd())
                fail("the document ends too early: </" + tag.name + "> is missing");
            char c = in_[pos_];
            if (c == '<') {
                if (lookingAt("</")) {
                    readEndTag(tag.name);
                    return out;
                }
                if (lookingAt("<![CDATA[")) {
                    pos_ += 9;
                    size_t end = in_.find("]]>", pos_);
                    if (end == std::string_view::npos)
                        fail("unterminated CDATA section");
                    appendNormalised(out, in_.substr(pos_, end - pos_));
                    pos_ = end + 3;
                    continue;
                }
                if (lookingAt("<!--")) {
                    pos_ += 4;
                    skipPast("-->", "comment");
                    continue;
                }
                fail("an element inside <" + tag.name + ">");
            }
            if (c == '&') {
                readReference(out);
                continue;
            }
            size_t end = pos_;
            while (end < in_.size() && in_[end] != '<' && in_[end] != '&')
                ++end;
            appendNormalised(out, in_.substr(pos_, end - pos_));
            pos_ = end;
        }
    }

    static void appendNormalised(std::string& out, std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                out += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                out += text[i];
            }
        }
    }

    void readReference(std::string& out)
    {
        size_t end = in_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12)
            fail("malformed character reference");
        std::string_view name = in_.substr(pos_ + 1, end - pos_ - 1);
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t code = 0;
            auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
                code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail("invalid character reference &" + std::string(name) + ";");
            appendUtf8(out, static_cast<char32_t>(code));
        } else {
            fail("unknown entity &" + std::string(name) + ";");
        }
        pos_ = end + 1;
    }

    Value parseValue(const Tag& tag, size_t depth)
    {
        const std::string& name = tag.name;
        if (name == "dict" || name == "array") {
            if (depth >= PropertyList::kMaxDepth)
                fail("containers are nested too deeply");
            return name == "dict" ? parseDictionary(tag, depth) : parseArray(tag, depth);
        }
        if (name == "string")
            return Value(readText(tag));
        if (name == "integer")
            return parseInteger(readText(tag));
        if (name == "real")
            return parseReal(readText(tag));
        if (name == "true" || name == "false") {
            if (!tag.selfClosing) {
                skipSpace();
                readEndTag(name);
            }
            return Value(name == "true");
        }
        if (name == "data") {
            auto bytes = Base64::decode(readText(tag));
            if (!bytes)
                fail("invalid Base64 in <data>");
            return Value(std::move(*bytes));
        }
        if (name == "date") {
            std::string text = readText(tag);
            auto date = parseDate(trimmed(text));
            if (!date)
                fail("invalid date \"" + text + "\"");
            return Value(*date);
        }
        if (name == "key")
            fail("<key> outside a dictionary");
        fail("unknown element <" + name + ">");
    }

    Value parseDictionary(const Tag& tag, size_t depth)
    {
        Value::Dictionary items;
        if (tag.selfClosing)
            return Value(std::move(items));
        for (;;) {
            skipMisc(false);
            if (lookingAt("</")) {
                readEndTag("dict");
                return Value(std::move(items));
            }
            if (!atEnd() && in_[pos_] != '<')
                fail("text inside <dict>");
            Tag keyTag = readStartTag();
            if (keyTag.name != "key")
                fail("expected <key> in <dict>, found <" + keyTag.name + ">");
            std::string key = readText(keyTag);
            skipMisc(false);
            if (lookingAt("</") || atEnd())
                fail("the key \"" + key + "\" has no value");
            if (in_[pos_] != '<')
                fail("text inside <dict>");
            Value value = parseValue(readStartTag(), depth + 1);
            items.insert_or_assign(std::move(key), std::move(value));
        }
    }

    Value parseArray(const Tag& tag, size_t depth)
    {
        Value::Array items;
        if (tag.selfClosing)
            return Value(std::move(items));
        for (;;) {
            skipMisc(false);
            if (lookingAt("</")) {
                readEndTag("array");
                return Value(std::move(items));
            }
            if (!atEnd() && in_[pos_] != '<')
                fail("text inside <array>");
            items.push_back(parseValue(readStartTag(), depth + 1));
        }
    }

    Value parseInteger(const std::string& raw)
    {
        std::string_view text = trimmed(raw);
        bool negative = false;
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        int base = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        uint64_t magnitude = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
            fail("invalid integer \"" + raw + "\"");
        if (negative) {
            if (magnitude > uint64_t{1} << 63)
                fail("integer out of range \"" + raw + "\"");
            return Value(static_cast<int64_t>(0 - magnitude));
        }
        // Values beyond the signed range become the unsigned kind.
        return Value(static_cast<unsigned long long>(magnitude));
    }

    Value parseReal(const std::string& raw)
    {
        std::string text(trimmed(raw));
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string_view unsignedText = lower;
        bool negative = false;
        if (!unsignedText.empty() && (unsignedText[0] == '+' || unsignedText[0] == '-')) {
            negative = unsignedText[0] == '-';
            unsignedText.remove_prefix(1);
        }
        if (unsignedText == "nan")
            return Value(std::nan(""));
        if (unsignedText == "inf" || unsignedText == "infinity")
            return Value(negative ? -HUGE_VAL : HUGE_VAL);
        // Only plain decimal notation; the C locale keeps '.' the separator
        // whatever locale the program runs in.
        bool plain = !unsignedText.empty() && std::all_of(unsignedText.begin(), unsignedText.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '+' || c == '-';
        });
        char* end = nullptr;
        double value = plain ? strtod_l(text.c_str(), &end, cLocale()) : 0;
        if (!plain || end != text.c_str() + text.size())
            fail("invalid real \"" + raw + "\"");
        return Value(value);
    }

    std::string_view in_;
    size_t pos_ = 0;
};

size_t lineOf(std::string_view text, size_t position)
{
    position = std::min(position, text.size());
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(position), '\n'));
}

}  // namespace

Result<Value> PropertyList::propertyListWithString(std::string_view text)
{
    try {
        return Reader(text).parseDocument();
    } catch (const ParseFailure& failure) {
        return Error::make(kErrorDomain, ReadCorruptError,
                           "The property list could not be read: " + failure.reason + " (line " +
                               std::to_string(lineOf(text, failure.position)) + ").");
    }
}

Result<Value> PropertyList::propertyListWithData(std::span<const uint8_t> bytes)
{
    return propertyListWithString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<Value> PropertyList::propertyListWithContentsOfFile(std::string_view path)
{
    auto value = propertyListWithData(FND_TRY(FileManager::readFile(path)));
    if (!value) {
        Error error = value.error();
        error.userInfo.set(Error::kLocalizedDescriptionKey,
                           "\"" + std::string(path) + "\": " + error.localizedDescription());
        error.userInfo.set(FileManager::kFilePathKey, std::string(path));
        return error;
    }
    return value;
}

Result<std::string> PropertyList::stringWithPropertyList(const Value& value)
{
    std::string out(kHeader);
    try {
        writeValue(out, value, 0);
    } catch (const WriteFailure& failure) {
        return Error::make(kErrorDomain, WriteInvalidError,
                           "The value cannot be written as a property list: " + failure.reason + ".");
    }
    out += kFooter;
    return out;
}

Result<Data> PropertyList::dataWithPropertyList(const Value& value)
{
    const std::string text = FND_TRY(stringWithPropertyList(value));
    return Data(text.begin(), text.end());
}

Result<void> PropertyList::writePropertyList(const Value& value, std::string_view path, unsigned newFilePermissions)
{
    return FileManager::writeFileAtomically(path, FND_TRY(stringWithPropertyList(value)), newFilePermissions);
}

bool PropertyList::isValidPropertyList(const Value& value)
{
    std::string scratch;
    try {
        writeValue(scratch, value, 0);
    } catch (const WriteFailure&) {
        return false;
    }
    return true;
}

std::string PropertyList::dateString(Date date) { return formatDate(date).value_or(std::string()); }

std::optional<Date> PropertyList::dateFromString(std::string_view text) { return parseDate(text); }

}  // namespace fnd
