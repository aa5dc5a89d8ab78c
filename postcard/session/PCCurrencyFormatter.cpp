#include "postcard/session/PCCurrencyFormatter.h"

#include <cmath>
#include <cstdint>

std::string PCCurrencyFormatter::stringFromDollars(double value, bool withSymbol)
{
    if (!std::isfinite(value))
        value = 0;
    const bool negative = value < 0;
    // Half a cent away from zero rounds up, as the platform's formatter does.
    const auto cents = static_cast<uint64_t>(std::llround(std::fabs(value) * 100));
    const std::string whole = std::to_string(cents / 100);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    const uint64_t fraction = cents % 100;
    std::string text = negative && cents ? "-" : "";
    if (withSymbol)
        text += '$';
    text += grouped + '.' + static_cast<char>('0' + fraction / 10) + static_cast<char>('0' + fraction % 10);
    return text;
}
