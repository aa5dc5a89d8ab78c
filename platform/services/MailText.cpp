#include "services/MailText.h"

#include "foundation/Base64.h"

#include <array>
#include <cctype>
#include <ctime>
#include <span>

namespace svc {

namespace {

bool isPrintableASCII(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so
// that broken input still advances).
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string lowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void appendUTF8(std::string& out, unsigned long codePoint)
{
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// The entity starting at text[0] == '&': appends its character and answers
// how many bytes it took, or 0 when it is no entity we know (the '&' then
// stands for itself).
size_t decodeEntity(std::string_view text, std::string& out)
{
    const size_t end = text.find(';');
    if (end == std::string_view::npos || end > 10)
        return 0;
    const std::string name = lowercase(text.substr(1, end - 1));
    static const std::array<std::pair<const char*, const char*>, 6> named = {
        {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
    for (const auto& [entity, replacement] : named) {
        if (name == entity) {
            out += replacement;
            return end + 1;
        }
    }
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") != std::string::npos)
            return 0;
        appendUTF8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
        return end + 1;
    }
    return 0;
}

// The value of attribute `name` inside a tag's text, or empty.
std::string attribute(std::string_view tag, std::string_view name)
{
    const std::string lower = lowercase(tag);
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1])))
            continue;
        size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ')
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && tag[i] == ' ')
            ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const size_t close = tag.find(tag[i], i + 1);
            return std::string(
                tag.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        }
        const size_t stop = tag.find_first_of(" \t\r\n>", i);
        return std::string(tag.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i));
    }
    return {};
}

class HTMLTextWriter {
public:
    void text(std::string_view chunk)
    {
        for (size_t i = 0; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                pendingSpace_ = true;
                continue;
            }
            flushSpace();
            std::string decoded;
            size_t used = c == '&' ? decodeEntity(chunk.substr(i), decoded) : 0;
            if (used > 0) {
                out_ += decoded;
                i += used - 1;
            } else {
                out_ += c;
            }
        }
    }
    void lineBreak()
    {
        pendingSpace_ = false;
        while (!out_.empty() && out_.back() == ' ')
            out_.pop_back();
        out_ += '\n';
    }
    void blockBreak()
    {
        if (!out_.empty() && out_.back() != '\n')
            lineBreak();
    }
    size_t size() const { return out_.size(); }
    std::string_view since(size_t start) const { return std::string_view(out_).substr(start); }
    void raw(std::string_view text)
    {
        flushSpace();
        out_ += text;
    }
    std::string finish()
    {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' '))
            out_.pop_back();
        return out_;
    }

private:
    void flushSpace()
    {
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n')
            out_ += ' ';
        pendingSpace_ = false;
    }

    std::string out_;
    bool pendingSpace_ = false;
};

bool isBlockTag(const std::string& name)
{
    static const std::array<const char*, 14> blocks = {"p",  "div", "h1", "h2", "h3", "h4",    "h5",
                                                       "h6", "li",  "tr", "ul", "ol", "table", "blockquote"};
    for (const char* block : blocks)
        if (name == block)
            return true;
    return false;
}

}  // namespace

std::string foldToOneLine(std::string_view text)
{
    std::string out;
    bool inBreak = false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            if (!inBreak)
                out += ' ';
            inBreak = true;
            continue;
        }
        inBreak = false;
        out += char(c);
    }
    return out;
}

std::string encodeHeaderValue(std::string_view utf8)
{
    if (isPrintableASCII(utf8))
        return std::string(utf8);
    // "=?UTF-8?B?" + "?=" leave 63 characters of Base64: 45 bytes of text.
    constexpr size_t kMaxBytesPerWord = 45;
    std::string out;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = start;
        while (end < utf8.size()) {
            const size_t next = std::min(utf8.size(), end + utf8SequenceLength(static_cast<unsigned char>(utf8[end])));
            if (next - start > kMaxBytesPerWord)
                break;
            end = next;
        }
        if (end == start)  // cannot happen with sequences of at most 4 bytes; never loop
            end = std::min(utf8.size(), start + kMaxBytesPerWord);
        if (!out.empty())
            out += ' ';
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data()) + start;
        out += "=?UTF-8?B?" + fnd::Base64::encode(std::span<const uint8_t>(bytes, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string plainTextFromHTML(std::string_view html)
{
    HTMLTextWriter writer;
    std::string href;
    size_t linkStart = 0;
    std::string skipUntil;  // the closing tag that ends a script, style or head
    size_t i = 0;
    while (i < html.size()) {
        const size_t open = html.find('<', i);
        if (skipUntil.empty())
            writer.text(html.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i));
        if (open == std::string_view::npos)
            break;
        const size_t close = html.find('>', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = html.substr(open + 1, close - open - 1);
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        const std::string_view rest = tag.substr(closing ? 1 : 0);
        const std::string name = lowercase(rest.substr(0, rest.find_first_of(" \t\r\n/")));
        if (!skipUntil.empty()) {
            if (closing && name == skipUntil)
                skipUntil.clear();
            continue;
        }
        if (!closing && (name == "script" || name == "style" || name == "head")) {
            skipUntil = name;
        } else if (name == "br") {
            writer.lineBreak();
        } else if (isBlockTag(name)) {
            writer.blockBreak();
        } else if (name == "a" && !closing) {
            href = attribute(tag, "href");
            linkStart = writer.size();
        } else if (name == "a" && closing && !href.empty()) {
            if (writer.since(linkStart) != href)
                writer.raw(" (" + href + ")");
            href.clear();
        }
    }
    return writer.finish();
}

std::string mailDate(fnd::Date date)
{
    const std::time_t seconds = std::time_t(date.timeIntervalSince1970());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Day and month names are fixed English in mail headers, whatever the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace svc
