#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A byte buffer over UTF-8 input with a read position. Input arrives in
// pieces; consumed bytes are dropped only when the next piece is appended, so
// a complete input handed over once is never moved.
class QJJsonUTF8Stream {
public:
    QJJsonUTF8Stream() { _data.reserve(4096); }

    void appendData(const uint8_t* bytes, size_t length);

    // The byte at the read position, without moving; false at the end.
    bool getUnichar(uint8_t* ch) const
    {
        if (_index >= _data.size())
            return false;
        *ch = _data[_index];
        return true;
    }
    // Advances by one, then as getUnichar.
    bool getNextUnichar(uint8_t* ch)
    {
        ++_index;
        return getUnichar(ch);
    }

    enum class Fragment { Complete, Incomplete };
    // Scans from the read position to the first byte below 0x20, a double
    // quote or a backslash. Complete: `fragment` holds the bytes before it (not
    // yet checked as UTF-8) and the read position is on the stop byte.
    // Incomplete: the input ended first; the read position is at the end.
    Fragment getStringFragment(std::string_view* fragment);

    void skip() { ++_index; }
    void skipWhitespace();
    bool haveRemainingCharacters(size_t count) const
    {
        return _index <= _data.size() && _data.size() - _index >= count;
    }
    bool skipCharacters(const char* bytes, size_t count);
    std::string stringWithRange(size_t offset, size_t length) const
    {
        return std::string(reinterpret_cast<const char*>(_data.data()) + offset, length);
    }

    size_t index() const { return _index; }
    void setIndex(size_t index) { _index = index; }
    const uint8_t* bytes() const { return _data.data(); }
    size_t length() const { return _data.size(); }

private:
    std::vector<uint8_t> _data;
    size_t _index = 0;
};
