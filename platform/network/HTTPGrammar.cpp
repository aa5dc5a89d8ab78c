#include "network/HTTPGrammar.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace net {

namespace {

bool isTokenChar(char c)
{
    if (isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isFieldTextByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Moves `text` past the blanks at its front (the grammar's BWS).
void skipBlanks(std::string_view& text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
}

// Moves `text` past the token at its front; false when there is none.
bool skipToken(std::string_view& text)
{
    const size_t length = static_cast<size_t>(
        std::find_if(text.begin(), text.end(), [](char c) { return !isTokenChar(c); }) - text.begin());
    text.remove_prefix(length);
    return length > 0;
}

// Moves `text` past the quoted string at its front; false when it is not one.
bool skipQuotedString(std::string_view& text)
{
    if (text.empty() || text.front() != '"')
        return false;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return true;
        }
        if (!isFieldTextByte(c))
            return false;
        if (c == '\\' && (++i == text.size() || !isFieldTextByte(text[i])))
            return false;
    }
    return false;
}

// A decimal number of at most 63 bits, nothing else: no sign, no blank.
std::optional<uint64_t> parseDecimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        auto digit = static_cast<uint64_t>(c - '0');
        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHTTPToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar); }

bool isHTTPFieldText(std::string_view text) { return std::all_of(text.begin(), text.end(), isFieldTextByte); }

bool isChunkExtension(std::string_view text)
{
    while (!text.empty()) {
        skipBlanks(text);
        if (text.empty() || text.front() != ';')
            return false;
        text.remove_prefix(1);
        skipBlanks(text);
        if (!skipToken(text))
            return false;
        std::string_view afterName = text;
        skipBlanks(afterName);
        if (afterName.empty() || afterName.front() != '=')
            continue;
        text = afterName.substr(1);
        skipBlanks(text);
        if (!skipToken(text) && !skipQuotedString(text))
            return false;
    }
    return true;
}

std::vector<std::string_view> listElements(std::string_view list)
{
    std::vector<std::string_view> elements;
    for (;;) {
        const size_t comma = list.find(',');
        const std::string_view element = fnd::trimSpacesAndTabs(list.substr(0, comma));
        if (!element.empty())
            elements.push_back(element);
        if (comma == std::string_view::npos)
            return elements;
        list.remove_prefix(comma + 1);
    }
}

ContentLength readContentLength(const std::vector<std::string>& fieldValues)
{
    ContentLength read;
    for (const auto& text : fieldValues) {
        const auto elements = listElements(text);
        if (elements.empty())
            return {std::nullopt, "an empty Content-Length"};
        for (auto element : elements) {
            const auto length = parseDecimal(element);
            if (!length)
                return {std::nullopt, "bad Content-Length \"" + text.substr(0, 40) + "\""};
            if (read.length && *read.length != *length)
                return {std::nullopt, "conflicting Content-Length fields"};
            read.length = length;
        }
    }
    return read;
}

}  // namespace net
