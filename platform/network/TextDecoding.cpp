#include "network/TextDecoding.h"

#include "foundation/Utf16.h"

#include <cerrno>
#include <iconv.h>

namespace net {

namespace {

std::string latin1ToUTF8(const fnd::Data& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (uint8_t byte : bytes)
        fnd::appendUtf8(text, byte);
    return text;
}

// Nothing when iconv does not know the charset; an empty optional inside
// when it knows it but the bytes are not valid in it.
std::optional<std::optional<std::string>> convert(const fnd::Data& bytes, const std::string& charset)
{
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string text;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    char buffer[4096];
    bool valid = true;
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        text.append(buffer, static_cast<size_t>(out - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            valid = false;
            break;
        }
    }
    iconv_close(converter);
    return valid ? std::optional<std::string>(std::move(text)) : std::optional<std::string>();
}

}  // namespace

std::optional<std::string> decodeText(const fnd::Data& bytes, const std::optional<std::string>& charset)
{
    if (charset) {
        if (auto converted = convert(bytes, *charset))
            return *converted;
    }
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (fnd::isValidUtf8(raw))
        return std::string(raw);
    return latin1ToUTF8(bytes);
}

}  // namespace net
