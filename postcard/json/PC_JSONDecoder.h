#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "postcard/json/JDOptions.h"

#include <cstddef>
#include <optional>
#include <string>

// The postcard client's JSON reader: every service reply and the country
// list go through it. Strict by default, relaxed by the parse option bits of
// JDOptions.h; the top level is an array or an object. A failure answers
// nothing and, given an error slot, the first error: domain "JDErrorDomain",
// code -1, the message, the byte index ("JDAtIndexKey") and the line from 1
// ("JDLineNumberKey").
//
// The tree is a plain fnd::Value, so the mutable forms give the same tree as
// the immutable ones; a caller that edits it edits its own copy.
class PC_JSONDecoder {
public:
    // Options above 15 are refused with "Invalid parse options.".
    static fnd::Result<PC_JSONDecoder> decoder();
    static fnd::Result<PC_JSONDecoder> decoderWithParseOptions(unsigned parseOptions);

    unsigned parseOptions() const { return parseOptions_; }

    // `bytes` null fails with "The string argument is NULL.".
    std::optional<fnd::Value> objectWithUTF8String(const char* bytes, size_t length, fnd::Error* error) const;
    std::optional<fnd::Value> mutableObjectWithUTF8String(const char* bytes, size_t length, fnd::Error* error) const;
    // `data` null (no data object) fails with "The jsonData argument is NULL.".
    std::optional<fnd::Value> objectWithData(const fnd::Data* data, fnd::Error* error) const;
    std::optional<fnd::Value> mutableObjectWithData(const fnd::Data* data, fnd::Error* error) const;

    // The forms without an error slot, and the older names.
    std::optional<fnd::Value> objectWithUTF8String(const char* bytes, size_t length) const
    {
        return objectWithUTF8String(bytes, length, nullptr);
    }
    std::optional<fnd::Value> mutableObjectWithUTF8String(const char* bytes, size_t length) const
    {
        return mutableObjectWithUTF8String(bytes, length, nullptr);
    }
    std::optional<fnd::Value> objectWithData(const fnd::Data* data) const { return objectWithData(data, nullptr); }
    std::optional<fnd::Value> mutableObjectWithData(const fnd::Data* data) const
    {
        return mutableObjectWithData(data, nullptr);
    }
    std::optional<fnd::Value> parseUTF8String(const char* bytes, size_t length, fnd::Error* error = nullptr) const
    {
        return objectWithUTF8String(bytes, length, error);
    }
    std::optional<fnd::Value> parseJSONData(const fnd::Data* data, fnd::Error* error = nullptr) const
    {
        return objectWithData(data, error);
    }

    // The decoder keeps nothing between parses, so there is nothing to release.
    void clearCache() {}

    // Compact JSON text of an array or a dictionary (serialize options 0,
    // encode options 10), or nothing when it cannot be written.
    static std::optional<std::string> stringFromObject(const fnd::Value& object);
    static std::optional<std::string> pc_stringFromObject(const fnd::Value& object) { return stringFromObject(object); }

private:
    explicit PC_JSONDecoder(unsigned parseOptions) : parseOptions_(parseOptions) {}

    unsigned parseOptions_;
};
