#pragma once

#include "facebook/json/FCQJJsonBase.h"

#include "foundation/Value.h"

#include <atomic>
#include <optional>
#include <string>

// The Facebook client's JSON writer: an fnd::Value in, UTF-8 text out, or
// nothing with the reasons in the error trace. Reals are written in the
// shortest form that reads back as the same double (with ".0" when integral,
// so they read back as reals); NaN and infinities have no JSON form and fail
// with code 1. One instance per caller and thread; the two options may be
// set from anywhere.
class FCQJJsonWriter : public FCQJJsonBase {
public:
    // A dictionary or an array; any other value fails with code 4.
    std::optional<std::string> stringWithObject(const fnd::Value& value);
    // One value of any kind.
    std::optional<std::string> stringWithFragment(const fnd::Value& value);

    bool humanReadable() const { return humanReadable_; }
    void setHumanReadable(bool on) { humanReadable_ = on; }
    // Dictionaries keep their keys in byte order already, so sorted and
    // unsorted output are the same text; the option is kept for callers.
    bool sortKeys() const { return sortKeys_; }
    void setSortKeys(bool on) { sortKeys_ = on; }

private:
    bool appendValue(const fnd::Value& value, std::string& out);
    bool appendArray(const fnd::Value::Array& array, std::string& out);
    bool appendDictionary(const fnd::Value::Dictionary& dictionary, std::string& out);
    bool appendNumber(const fnd::Value& number, std::string& out);
    void appendIndent(std::string& out) const;

    std::atomic<bool> humanReadable_ = false;
    std::atomic<bool> sortKeys_ = false;
};
