#include "PromoboardSDK/service/PMServiceValues.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pm_values {

std::optional<double> number(const fnd::Value& value)
{
    if (value.isNumber() && !value.isBool())
        return value.doubleValue();
    if (!value.isString())
        return std::nullopt;
    const std::string text = fnd::trimWhitespaceAndNewlines(value.string());
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<int64_t> integer(const fnd::Value& value)
{
    if (value.isInteger())
        return value.integerValue();
    const std::optional<double> parsed = number(value);
    // 2^63 itself is not representable: the bound is exclusive.
    if (!parsed || *parsed >= 9223372036854775808.0 || *parsed < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<int64_t>(std::trunc(*parsed));
}

std::optional<int64_t> clampedInteger(const fnd::Value& value, int64_t low, int64_t high)
{
    if (value.isInteger())
        return std::clamp(value.integerValue(), low, high);
    const std::optional<double> parsed = number(value);
    if (!parsed)
        return std::nullopt;
    return static_cast<int64_t>(std::clamp(std::trunc(*parsed), double(low), double(high)));
}

std::optional<std::string> text(const fnd::Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.string();
}

std::string describe(const fnd::Value& value)
{
    if (value.isString())
        return value.string();
    if (value.isInteger())
        return std::to_string(value.integerValue());
    if (value.isUnsignedInteger())
        return std::to_string(value.unsignedIntegerValue());
    if (value.isReal()) {
        const double real = value.doubleValue();
        if (std::trunc(real) == real && std::fabs(real) < 1e15)
            return std::to_string(static_cast<int64_t>(real));
        return std::to_string(real);
    }
    if (value.isBool())
        return value.boolValue() ? "1" : "0";
    return {};
}

}  // namespace pm_values
