#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kPMJSONSerializerErrorDomain = "TODO_DOMAIN";
inline constexpr int kPMJSONSerializerErrorCode = -1;

// Writes values as compact JSON in UTF-8 (no white space): what the client
// sends as device facts, events and form data. Dictionaries are written in
// their key order. A string's control characters are always escaped, so the
// text is valid JSON whatever the string holds; a number that JSON cannot
// write (NaN, an infinity) fails, as does a value of no JSON kind (a date).
class PMJSONSerializer {
public:
    static PMJSONSerializer serializer() { return {}; }

    fnd::Result<fnd::Data> serializeObject(const fnd::Value& object) const;
    fnd::Result<fnd::Data> serializeNull() const;
    fnd::Result<fnd::Data> serializeNumber(const fnd::Value& number) const;
    fnd::Result<fnd::Data> serializeString(std::string_view text) const;
    fnd::Result<fnd::Data> serializeArray(const fnd::Value::Array& array) const;
    fnd::Result<fnd::Data> serializeDictionary(const fnd::Value::Dictionary& dictionary) const;

    // Whether `serializeObject` takes the kind of value (null, number,
    // string, data, array, dictionary); the contents are not looked at.
    static bool isValidJSONObject(const fnd::Value& object);

private:
    // Each appends its value's text to `out`, or fails leaving `out` cut short.
    fnd::Result<void> appendObject(std::string& out, const fnd::Value& object) const;
    fnd::Result<void> appendNumber(std::string& out, const fnd::Value& number) const;
    void appendString(std::string& out, std::string_view text) const;
    fnd::Result<void> appendArray(std::string& out, const fnd::Value::Array& array) const;
    fnd::Result<void> appendDictionary(std::string& out, const fnd::Value::Dictionary& dictionary) const;
};
