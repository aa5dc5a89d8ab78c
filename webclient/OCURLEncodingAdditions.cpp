#include "webclient/OCURLEncodingAdditions.h"

#include "webclient/UTF8Validation.h"

#include "foundation/HexDigit.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

enum : uint8_t { kKeepAlways = 1, kKeepInURLString = 2 };

constexpr std::array<uint8_t, 256> makeClasses()
{
    std::array<uint8_t, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = kKeepAlways | kKeepInURLString;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = kKeepAlways | kKeepInURLString;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = kKeepAlways | kKeepInURLString;
    for (char c : std::string_view("-._~"))
        table[static_cast<uint8_t>(c)] = kKeepAlways | kKeepInURLString;
    // Reserved characters that are legal in a URL and that the weaker
    // encoding leaves alone ("?", "=", "&" and "+" are not among them).
    for (char c : std::string_view(":/@!$'()*,;#[]"))
        table[static_cast<uint8_t>(c)] = kKeepInURLString;
    return table;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();
constexpr char kHex[] = "0123456789ABCDEF";

std::string encode(std::string_view text, uint8_t keepMask)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        uint8_t b = static_cast<uint8_t>(ch);
        if (kClasses[b] & keepMask) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

}  // namespace

std::string encodedURLParameterString(std::string_view text) { return encode(text, kKeepAlways); }

std::string encodedURLString(std::string_view text) { return encode(text, kKeepInURLString); }

std::optional<std::string> decodedURLString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (text.size() - i < 3)
            return std::nullopt;
        int high = fnd::hexDigitValue(text[i + 1]);
        int low = fnd::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!webclient::isValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> decodedFormValue(std::string_view text)
{
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return decodedURLString(spaced);
}

std::string removeQuotes(std::string_view text)
{
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

std::string URLStringWithoutQuery(std::string_view absoluteURLString)
{
    return std::string(absoluteURLString.substr(0, absoluteURLString.find('?')));
}
