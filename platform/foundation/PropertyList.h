#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fnd {

// The platform's XML property-list format: a <plist version="1.0"> document
// holding one value built of <dict>, <array>, <string>, <integer>, <real>,
// <true/>, <false/>, <data> (Base64) and <date> (UTC, "2026-12-12T08:00:00Z").
// A Value round-trips with its type kept (integer, real and boolean stay
// apart); only a date loses its fraction of a second, as the format keeps
// whole seconds. Null has no property-list form.
//
// Reading is strict and safe for untrusted input (downloaded feeds, preset
// codes): malformed or truncated XML, invalid UTF-8, unknown elements, bad
// numbers, dates or Base64 and nesting deeper than kMaxDepth are errors
// (domain NSCocoaErrorDomain, code ReadCorruptError) that name the line.
class PropertyList {
public:
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    enum ErrorCode : int64_t {
        ReadCorruptError = 3840,
        WriteInvalidError = 3852,
    };
    // Containers nested deeper than this are refused, on reading and writing.
    static constexpr size_t kMaxDepth = 512;

    static Result<Value> propertyListWithData(std::span<const uint8_t> bytes);
    static Result<Value> propertyListWithString(std::string_view text);
    static Result<Value> propertyListWithContentsOfFile(std::string_view path);

    // The XML document of a value. Fails (WriteInvalidError) for a null
    // anywhere in it, a string or key that is not valid UTF-8 or holds a
    // character XML 1.0 cannot carry (C0 controls other than tab, line feed
    // and carriage return; U+FFFE, U+FFFF), or nesting beyond kMaxDepth;
    // nothing partial is produced.
    static Result<Data> dataWithPropertyList(const Value& value);
    static Result<std::string> stringWithPropertyList(const Value& value);
    // Written atomically; the old file stays when anything fails. A new file
    // gets `newFilePermissions` less the umask (see writeFileAtomically).
    static Result<void> writePropertyList(const Value& value, std::string_view path,
                                          unsigned newFilePermissions = 0666);

    // True when the value can be written as a property list.
    static bool isValidPropertyList(const Value& value);

    // The format's date text, "2026-12-12T08:00:00Z" (whole seconds, UTC).
    static std::string dateString(Date date);
    static std::optional<Date> dateFromString(std::string_view text);
};

}  // namespace fnd
