#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// Readings of the promotion service's values. The service sends numbers
// both as JSON numbers and as decimal texts; anything else under a key (an
// object where a number belongs, a number where a title belongs) is an
// unusable value, and the caller skips the key, never the whole answer.
namespace pm_values {

// A number, or a text that is a whole decimal number (blanks around it
// allowed, a fraction cut off); nullopt otherwise, and for values outside
// int64's range.
std::optional<int64_t> integer(const fnd::Value& value);
// The same, clamped into [low, high].
std::optional<int64_t> clampedInteger(const fnd::Value& value, int64_t low, int64_t high);
// A number or a numeric text as a double; nullopt otherwise.
std::optional<double> number(const fnd::Value& value);
// A text; nullopt for anything else.
std::optional<std::string> text(const fnd::Value& value);
// A text as it is, a number as its decimal text ("%@" of either); "" for
// anything else.
std::string describe(const fnd::Value& value);

}  // namespace pm_values
