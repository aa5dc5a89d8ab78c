#include "network/CookieDate.h"

#include <array>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

namespace net {

namespace {

bool isDelimiter(unsigned char c)
{
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E);
}

std::vector<std::string_view> tokens(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        size_t start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            result.push_back(text.substr(start, i - start));
    }
    return result;
}

// Reads minDigits to maxDigits digits at `pos`; the value, with `pos` after them.
std::optional<int> digits(std::string_view token, size_t& pos, size_t minDigits, size_t maxDigits)
{
    size_t start = pos;
    int value = 0;
    while (pos < token.size() && pos - start < maxDigits && std::isdigit(static_cast<unsigned char>(token[pos])))
        value = value * 10 + (token[pos++] - '0');
    if (pos - start < minDigits)
        return std::nullopt;
    return value;
}

// A token that starts with the digits and continues with no digit.
std::optional<int> leadingNumber(std::string_view token, size_t minDigits, size_t maxDigits)
{
    size_t pos = 0;
    auto value = digits(token, pos, minDigits, maxDigits);
    if (!value || (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos]))))
        return std::nullopt;
    return value;
}

struct Time {
    int hour, minute, second;
};

std::optional<Time> timeOf(std::string_view token)
{
    size_t pos = 0;
    auto hour = digits(token, pos, 1, 2);
    if (!hour || pos >= token.size() || token[pos++] != ':')
        return std::nullopt;
    auto minute = digits(token, pos, 1, 2);
    if (!minute || pos >= token.size() || token[pos++] != ':')
        return std::nullopt;
    auto second = digits(token, pos, 1, 2);
    if (!second || (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos]))))
        return std::nullopt;
    return Time{*hour, *minute, *second};
}

std::optional<int> monthOf(std::string_view token)
{
    static constexpr std::array<std::string_view, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return std::nullopt;
    std::string prefix;
    for (size_t i = 0; i < 3; ++i)
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
    for (size_t i = 0; i < names.size(); ++i)
        if (prefix == names[i])
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

}  // namespace

std::optional<fnd::Date> parseCookieDate(std::string_view text)
{
    std::optional<Time> time;
    std::optional<int> day, month, year;
    for (auto token : tokens(text)) {
        if (!time && (time = timeOf(token)))
            continue;
        if (!day && (day = leadingNumber(token, 1, 2)))
            continue;
        if (!month && (month = monthOf(token)))
            continue;
        if (!year)
            year = leadingNumber(token, 2, 4);
    }
    if (!time || !day || !month || !year)
        return std::nullopt;
    if (*year >= 70 && *year <= 99)
        *year += 1900;
    else if (*year >= 0 && *year <= 69)
        *year += 2000;
    if (*day < 1 || *day > 31 || *year < 1601 || time->hour > 23 || time->minute > 59 || time->second > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = time->hour;
    fields.tm_min = time->minute;
    fields.tm_sec = time->second;
    time_t seconds = timegm(&fields);
    // A day past the end of its month ("Feb 30") would roll over: refused.
    if (fields.tm_mday != *day)
        return std::nullopt;
    return fnd::Date::fromTimeIntervalSince1970(static_cast<double>(seconds));
}

}  // namespace net
