#pragma once

#include "foundation/Value.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A set of bytes, for the scanner's set-driven members. Scanned text is
// UTF-8, and everything the JSON grammar tests for is ASCII, so a byte test
// is all the reader needs.
class PMByteSet {
public:
    constexpr explicit PMByteSet(std::string_view bytes)
    {
        for (char c : bytes)
            members_[static_cast<uint8_t>(c)] = true;
    }
    constexpr bool contains(uint8_t byte) const { return members_[byte]; }

private:
    std::array<bool, 256> members_{};
};

// A cursor over bytes: the reader walks its input with it instead of copying
// pieces out. `scanLocation` counts from the first byte; at the end the
// current character reads as 0. Every scan… member that fails leaves the
// cursor where it was.
class PMDataScanner {
public:
    PMDataScanner() = default;
    explicit PMDataScanner(fnd::Data data) { setData(std::move(data)); }
    virtual ~PMDataScanner() = default;

    // Takes the bytes and puts the cursor on the first.
    void setData(fnd::Data data);
    const fnd::Data& data() const { return data_; }

    size_t scanLocation() const { return current_; }
    // Past the end moves to the end.
    void setScanLocation(size_t location) { current_ = std::min(location, data_.size()); }
    size_t bytesRemaining() const { return data_.size() - current_; }
    bool isAtEnd() const { return current_ >= data_.size(); }

    uint8_t currentCharacter() const { return isAtEnd() ? 0 : data_[current_]; }
    // The current byte, moving past it (0 at the end, not moving).
    uint8_t scanCharacter();
    // Moves past the current byte only when it is `character`.
    bool scanCharacter(uint8_t character);

    // Exact byte matches of `text`; `into` (when given) receives the text.
    bool scanString(std::string_view text, std::string* into);
    bool scanUTF8String(const char* text, std::string* into) { return scanString(text, into); }
    // The longest run of bytes in (or, for the "UpTo" forms, outside) the set;
    // fails on an empty run.
    bool scanCharactersFromSet(const PMByteSet& set, std::string* into) { return scanRun(set, true, into); }
    bool scanUpToCharactersFromSet(const PMByteSet& set, std::string* into) { return scanRun(set, false, into); }
    // Everything before the next occurrence of `text` (or to the end when it
    // does not occur); fails when the cursor is already on it or at the end.
    bool scanUpToString(std::string_view text, std::string* into);

    // A number from the longest run of "0123456789eE-+.": an integer in base
    // 10 when the run has neither a point nor an exponent and fits 64 bits
    // (from 2^63 to 2^64 - 1 of the unsigned kind), otherwise a real. A run
    // that is no number in that form, or out of range, fails.
    bool scanNumber(fnd::Value* into) { return scanNumberRun(false, into); }
    // The same run, always read as a real.
    bool scanDecimalNumber(fnd::Value* into) { return scanNumberRun(true, into); }

    // The next `length` bytes; fails when fewer remain.
    bool scanDataOfLength(size_t length, fnd::Data* into);

    // Skips blank, tab, line feed, vertical tab, form feed and carriage return.
    void skipWhitespace();

    std::string remainingString() const;
    fnd::Data remainingData() const;

private:
    // The number run at the cursor as text, or nothing when it is empty.
    std::string_view numberRun() const;
    bool scanNumberRun(bool alwaysReal, fnd::Value* into);
    std::string_view textAt(size_t begin, size_t end) const;
    // The run of bytes that are (or are not) `set`'s members.
    bool scanRun(const PMByteSet& set, bool members, std::string* into);

    fnd::Data data_;
    size_t current_ = 0;
};
