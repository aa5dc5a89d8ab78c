// What the promotion client's JSON tests share: bytes from text, and a value
// comparison that also tells an integer from a real.

#pragma once

#include "foundation/Value.h"

#include <string_view>

namespace promo_json_test {

inline fnd::Data bytesOf(std::string_view text) { return fnd::Data(text.begin(), text.end()); }

// Equal, and of the same kinds all the way down (fnd::Value's == takes 10 and
// 10.0 as equal).
inline bool sameValue(const fnd::Value& a, const fnd::Value& b)
{
    if (a.type() != b.type() || a.count() != b.count())
        return false;
    if (a.isArray()) {
        for (size_t i = 0; i < a.count(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.isDictionary()) {
        for (const auto& [key, value] : a.dictionaryValue())
            if (!b.contains(key) || !sameValue(value, b[key]))
                return false;
        return true;
    }
    return a == b;
}

}  // namespace promo_json_test
