#pragma once

#include <string>

// Prices as the order screens show them: US dollars in the "en_US"
// conventions, cents always shown, thousands grouped by ",": "$1,234.50" with
// the symbol, "1,234.50" without. The value is rounded to whole cents.
class PCCurrencyFormatter {
public:
    static std::string stringFromDollars(double value, bool withSymbol);
};
