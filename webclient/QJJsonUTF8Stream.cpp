#include "webclient/QJJsonUTF8Stream.h"

#include <array>
#include <cstring>

void QJJsonUTF8Stream::appendData(const uint8_t* bytes, size_t length)
{
    if (_index > 0) {
        size_t consumed = _index < _data.size() ? _index : _data.size();
        _data.erase(_data.begin(), _data.begin() + static_cast<std::ptrdiff_t>(consumed));
        _index = 0;
    }
    if (length > 0)
        _data.insert(_data.end(), bytes, bytes + length);
}

namespace {

constexpr std::array<bool, 256> makeStops()
{
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c)
        stops[c] = true;
    stops['"'] = true;
    stops['\\'] = true;
    return stops;
}

constexpr std::array<bool, 256> kStringStops = makeStops();

}  // namespace

QJJsonUTF8Stream::Fragment QJJsonUTF8Stream::getStringFragment(std::string_view* fragment)
{
    const size_t start = _index;
    const size_t end = _data.size();
    const uint8_t* bytes = _data.data();
    size_t i = start;
    while (i < end && !kStringStops[bytes[i]])
        ++i;
    _index = i;
    if (i >= end)
        return Fragment::Incomplete;
    *fragment = std::string_view(reinterpret_cast<const char*>(bytes) + start, i - start);
    return Fragment::Complete;
}

void QJJsonUTF8Stream::skipWhitespace()
{
    while (_index < _data.size()) {
        uint8_t ch = _data[_index];
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r')
            break;
        ++_index;
    }
}

bool QJJsonUTF8Stream::skipCharacters(const char* bytes, size_t count)
{
    if (!haveRemainingCharacters(count) || std::memcmp(_data.data() + _index, bytes, count) != 0)
        return false;
    _index += count;
    return true;
}
