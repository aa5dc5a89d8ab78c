#pragma once

#include "foundation/Value.h"

#include <cmath>
#include <string>

namespace json_test {

// Equal values of the same types all the way down: an integer 1 and a real
// 1.0 are different here, although Value's own == treats them as equal.
inline bool identical(const fnd::Value& a, const fnd::Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case fnd::Value::Type::Array: {
        const auto& x = a.arrayValue();
        const auto& y = b.arrayValue();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!identical(x[i], y[i]))
                return false;
        return true;
    }
    case fnd::Value::Type::Dictionary: {
        const auto& x = a.dictionaryValue();
        const auto& y = b.dictionaryValue();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !identical(i->second, j->second))
                return false;
        return true;
    }
    case fnd::Value::Type::Real:
        return a.doubleValue() == b.doubleValue() && std::signbit(a.doubleValue()) == std::signbit(b.doubleValue());
    default: return a == b;
    }
}

}  // namespace json_test
