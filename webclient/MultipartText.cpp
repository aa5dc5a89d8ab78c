#include "webclient/MultipartText.h"

#include "foundation/InputStream.h"

#include <vector>

std::string escapedMultipartHeaderText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

bool holdsMultipartDelimiter(std::string_view bytes, std::string_view boundary)
{
    const std::string delimiter = "--" + std::string(boundary);
    return bytes.find(delimiter) != std::string_view::npos;
}

bool fileHoldsMultipartDelimiter(const std::string& path, std::string_view boundary)
{
    constexpr size_t kScanChunk = 262'144;
    const std::string delimiter = "--" + std::string(boundary);
    auto file = fnd::InputStream::withFile(path);
    if (!file->open())
        return false;
    // Each piece is searched after the tail of the one before, so a
    // delimiter split between two reads is found too.
    const size_t overlap = delimiter.size() - 1;
    std::vector<char> window(overlap + kScanChunk);
    size_t kept = 0;
    for (;;) {
        const ssize_t count = file->read(reinterpret_cast<uint8_t*>(window.data() + kept), kScanChunk);
        if (count <= 0)
            return false;
        const size_t filled = kept + static_cast<size_t>(count);
        if (std::string_view(window.data(), filled).find(delimiter) != std::string_view::npos)
            return true;
        kept = std::min(overlap, filled);
        std::copy(window.begin() + static_cast<std::ptrdiff_t>(filled - kept),
                  window.begin() + static_cast<std::ptrdiff_t>(filled), window.begin());
    }
}
