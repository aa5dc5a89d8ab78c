#include "network/HTTPGrammar.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace net {

namespace {

bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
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

}  // namespace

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

}  // namespace net
