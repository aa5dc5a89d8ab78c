#include "foundation/DateFormatter.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace fnd {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// algorithms, exact for any year that fits).
int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

Civil civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Local time: the C library knows the machine's zone and its rules.
void ensureZoneLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] { tzset(); });
}

bool localTime(double seconds, std::tm& out)
{
    ensureZoneLoaded();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return false;
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    return localtime_r(&t, &out) != nullptr;
}

std::string padded(int64_t value, int digits)
{
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < digits)
        s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

// "+0100", "+01:00", "GMT+01:00", "GMT+1" and "GMT+5:30" forms of an offset.
std::string offsetText(int offset, bool colon)
{
    int a = offset < 0 ? -offset : offset;
    return std::string(offset < 0 ? "-" : "+") + padded(a / 3600, 2) + (colon ? ":" : "") + padded(a / 60 % 60, 2);
}

std::string shortGMT(int offset)
{
    if (offset == 0)
        return "GMT";
    int a = offset < 0 ? -offset : offset;
    std::string s = std::string("GMT") + (offset < 0 ? "-" : "+") + std::to_string(a / 3600);
    if (a / 60 % 60)
        s += ":" + padded(a / 60 % 60, 2);
    return s;
}

std::string longGMT(int offset) { return offset == 0 ? "GMT" : "GMT" + offsetText(offset, true); }

bool isNumericField(const DateFormatter::Field& f)
{
    switch (f.letter) {
    case 'y':
    case 'd':
    case 'D':
    case 'H':
    case 'h':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S': return true;
    case 'M':
    case 'L': return f.count <= 2;
    default: return false;
    }
}

bool isKnownLetter(char c)
{
    switch (c) {
    case 'G':
    case 'y':
    case 'M':
    case 'L':
    case 'd':
    case 'D':
    case 'E':
    case 'a':
    case 'H':
    case 'h':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S':
    case 'z':
    case 'Z': return true;
    default: return false;
    }
}

std::vector<DateFormatter::Field> parsePattern(std::string_view pattern)
{
    std::vector<DateFormatter::Field> fields;
    auto addLiteral = [&](std::string_view text) {
        if (text.empty())
            return;
        if (!fields.empty() && fields.back().letter == 0)
            fields.back().literal += text;
        else
            fields.push_back({0, 0, std::string(text)});
    };
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            fields.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                addLiteral("'");
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote ('' inside is a quote); an
            // unclosed quote runs to the end.
            std::string text;
            size_t j = i + 1;
            while (j < pattern.size()) {
                if (pattern[j] == '\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += pattern[j++];
            }
            addLiteral(text);
            i = j + 1;
        } else {
            addLiteral(pattern.substr(i, 1));
            ++i;
        }
    }
    return fields;
}

struct ZoneName {
    std::string_view name;
    int offset;
};

// Zone abbreviations a parsed text may carry: those of Internet mail dates
// and a few common European and Asian ones.
constexpr ZoneName kZoneNames[] = {
    {"GMT", 0},         {"UTC", 0},         {"UT", 0},          {"Z", 0},           {"EST", -5 * 3600},
    {"EDT", -4 * 3600}, {"CST", -6 * 3600}, {"CDT", -5 * 3600}, {"MST", -7 * 3600}, {"MDT", -6 * 3600},
    {"PST", -8 * 3600}, {"PDT", -7 * 3600}, {"BST", 3600},      {"CET", 3600},      {"CEST", 2 * 3600},
    {"EET", 2 * 3600},  {"EEST", 3 * 3600}, {"MSK", 3 * 3600},  {"JST", 9 * 3600},
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    bool literal(std::string_view expected)
    {
        if (text_.substr(pos_, expected.size()) != expected)
            return false;
        pos_ += expected.size();
        return true;
    }

    // Between minDigits and maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int64_t& value, int* digitsRead = nullptr)
    {
        int n = 0;
        int64_t v = 0;
        while (n < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            v = v * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
        if (n < minDigits)
            return false;
        value = v;
        if (digitsRead)
            *digitsRead = n;
        return true;
    }

    // The index of the longest name that the text starts with, ignoring case.
    template <size_t N>
    bool name(const std::array<std::string_view, N>& names, bool shortForm, bool fullForm, int& index)
    {
        size_t best = 0;
        for (size_t k = 0; k < N; ++k) {
            for (bool isShort : {false, true}) {
                if ((isShort && !shortForm) || (!isShort && !fullForm))
                    continue;
                std::string_view candidate = isShort ? names[k].substr(0, 3) : names[k];
                if (candidate.size() > best && text_.size() - pos_ >= candidate.size() &&
                    equalsCaseInsensitive(text_.substr(pos_, candidate.size()), candidate)) {
                    best = candidate.size();
                    index = static_cast<int>(k);
                }
            }
        }
        if (best == 0)
            return false;
        pos_ += best;
        return true;
    }

    bool word(std::string_view w)
    {
        if (text_.size() - pos_ < w.size() || !equalsCaseInsensitive(text_.substr(pos_, w.size()), w))
            return false;
        pos_ += w.size();
        return true;
    }

    // +HH, +HHMM, +HH:MM, +H (after "GMT"), into seconds east.
    bool signedOffset(int& offset)
    {
        if (atEnd() || (text_[pos_] != '+' && text_[pos_] != '-'))
            return false;
        size_t start = pos_;
        int sign = text_[pos_] == '-' ? -1 : 1;
        ++pos_;
        int64_t hours = 0, minutes = 0;
        int digits = 0;
        if (!number(1, 4, hours, &digits)) {
            pos_ = start;
            return false;
        }
        if (digits > 2) {  // HHMM or HMM
            minutes = hours % 100;
            hours /= 100;
        } else if (!atEnd() && text_[pos_] == ':') {
            ++pos_;
            if (!number(2, 2, minutes)) {
                pos_ = start;
                return false;
            }
        }
        if (hours > 23 || minutes > 59) {
            pos_ = start;
            return false;
        }
        offset = sign * static_cast<int>(hours * 3600 + minutes * 60);
        return true;
    }

    bool zone(int& offset)
    {
        if (signedOffset(offset))
            return true;
        for (const auto& z : kZoneNames) {
            size_t start = pos_;
            if (word(z.name)) {
                // A letter right after means a longer name we do not know.
                if (!atEnd() &&
                    ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') || (text_[pos_] >= 'a' && text_[pos_] <= 'z'))) {
                    pos_ = start;
                    continue;
                }
                offset = z.offset;
                if (z.offset == 0 && z.name != "Z") {
                    int extra = 0;
                    if (signedOffset(extra))
                        offset = extra;
                }
                return true;
            }
        }
        return false;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

int localOffset(double seconds)
{
    std::tm tm{};
    if (!localTime(seconds, tm))
        return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

}  // namespace

std::optional<DateFormatter::TimeZone> DateFormatter::TimeZone::named(std::string_view name)
{
    if (equalsCaseInsensitive(name, "local"))
        return local();
    Parser p(name);
    int offset = 0;
    if (!p.zone(offset) || !p.atEnd())
        return std::nullopt;
    bool plainName =
        !name.empty() && name[0] != '+' && name[0] != '-' && name.find_first_of("+-") == std::string_view::npos;
    return fixed(offset, plainName ? std::string(name) : std::string());
}

int DateFormatter::TimeZone::secondsFromGMT(Date date) const
{
    return kind_ == Kind::Local ? localOffset(date.timeIntervalSince1970()) : offset_;
}

std::string DateFormatter::TimeZone::abbreviation(Date date) const
{
    if (kind_ == Kind::Fixed)
        return abbreviation_.empty() ? shortGMT(offset_) : abbreviation_;
    std::tm tm{};
    if (localTime(date.timeIntervalSince1970(), tm) && tm.tm_zone && tm.tm_zone[0] && tm.tm_zone[0] != '+' &&
        tm.tm_zone[0] != '-')
        return tm.tm_zone;
    return shortGMT(secondsFromGMT(date));
}

DateFormatter::DateFormatter(std::string dateFormat, TimeZone zone) : zone_(std::move(zone))
{
    setDateFormat(std::move(dateFormat));
}

void DateFormatter::setDateFormat(std::string format)
{
    format_ = std::move(format);
    fields_ = parsePattern(format_);
    for (const Field& f : fields_) {
        if (f.letter && !isKnownLetter(f.letter))
            fnd::log("date format \"" + format_ + "\": pattern letter '" + std::string(1, f.letter) +
                     "' is not supported; it prints as itself");
    }
}

std::string DateFormatter::stringFromDate(Date date) const
{
    const double t = date.timeIntervalSince1970();
    if (!std::isfinite(t) || std::fabs(t) > 1e15)
        return {};
    const int offset = zone_.secondsFromGMT(date);
    const double local = t + offset;
    int64_t whole = static_cast<int64_t>(std::floor(local));
    // Microseconds, rounded first so that 56.78 does not show as 56.77.
    int64_t micros = std::llround((local - std::floor(local)) * 1e6);
    if (micros >= 1000000) {
        micros -= 1000000;
        ++whole;
    }
    const int64_t days = floorDiv(whole, 86400);
    const int64_t secondOfDay = whole - days * 86400;
    const Civil civil = civilFromDays(days);
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const int second = static_cast<int>(secondOfDay % 60);
    const int weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    const int64_t eraYear = civil.year > 0 ? civil.year : 1 - civil.year;

    std::string out;
    for (const Field& f : fields_) {
        const int n = f.count;
        switch (f.letter) {
        case 0: out += f.literal; break;
        case 'G': out += civil.year > 0 ? "AD" : "BC"; break;
        case 'y': out += n == 2 ? padded(eraYear % 100, 2) : padded(eraYear, n); break;
        case 'M':
        case 'L':
            if (n <= 2)
                out += padded(civil.month, n);
            else if (n == 3)
                out += kMonthNames[civil.month - 1].substr(0, 3);
            else if (n == 4)
                out += kMonthNames[civil.month - 1];
            else
                out += kMonthNames[civil.month - 1].substr(0, 1);
            break;
        case 'd': out += padded(civil.day, n); break;
        case 'D': out += padded(days - daysFromCivil(civil.year, 1, 1) + 1, n); break;
        case 'E':
            if (n <= 3)
                out += kDayNames[weekday].substr(0, 3);
            else if (n == 4)
                out += kDayNames[weekday];
            else
                out += kDayNames[weekday].substr(0, 1);
            break;
        case 'a': out += hour < 12 ? "AM" : "PM"; break;
        case 'H': out += padded(hour, n); break;
        case 'k': out += padded(hour == 0 ? 24 : hour, n); break;
        case 'h': out += padded(hour % 12 == 0 ? 12 : hour % 12, n); break;
        case 'K': out += padded(hour % 12, n); break;
        case 'm': out += padded(minute, n); break;
        case 's': out += padded(second, n); break;
        case 'S': {
            std::string digits = padded(micros, 6);
            if (n <= 6)
                out += digits.substr(0, static_cast<size_t>(n));
            else
                out += digits + std::string(static_cast<size_t>(n - 6), '0');
            break;
        }
        case 'z': out += n < 4 ? zone_.abbreviation(date) : longGMT(offset); break;
        case 'Z':
            if (n <= 3)
                out += offsetText(offset, false);
            else if (n == 4)
                out += longGMT(offset);
            else
                out += offset == 0 ? "Z" : offsetText(offset, true);
            break;
        default: out += std::string(static_cast<size_t>(n), f.letter); break;
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const
{
    Parser p(text);
    int64_t year = 1970;
    bool twoDigitYear = false;
    bool bc = false;
    int64_t month = 1, day = 1, dayOfYear = 0;
    int64_t hour = 0, minute = 0, second = 0;
    double fraction = 0;
    bool hour12 = false;
    int pm = -1;  // unknown
    bool hasMonthOrDay = false;
    std::optional<int> parsedOffset;

    for (size_t k = 0; k < fields_.size(); ++k) {
        const Field& f = fields_[k];
        if (f.letter == 0) {
            if (!p.literal(f.literal))
                return std::nullopt;
            continue;
        }
        // A number directly followed by another number field takes exactly
        // its count of digits; otherwise as many as there are.
        const bool abutting = isNumericField(f) && k + 1 < fields_.size() && isNumericField(fields_[k + 1]);
        const int minDigits = abutting ? f.count : 1;
        const int maxDigits = abutting ? f.count : 9;
        int64_t v = 0;
        int digits = 0;
        switch (f.letter) {
        case 'G': {
            if (p.word("AD"))
                bc = false;
            else if (p.word("BC"))
                bc = true;
            else
                return std::nullopt;
            break;
        }
        case 'y':
            if (!p.number(minDigits, maxDigits, v, &digits))
                return std::nullopt;
            year = v;
            twoDigitYear = f.count == 2 && digits == 2;
            break;
        case 'M':
        case 'L':
            if (f.count <= 2) {
                if (!p.number(minDigits, std::min(maxDigits, 2), v))
                    return std::nullopt;
                month = v;
            } else {
                int index = 0;
                if (!p.name(kMonthNames, true, true, index))
                    return std::nullopt;
                month = index + 1;
            }
            hasMonthOrDay = true;
            break;
        case 'd':
            if (!p.number(minDigits, std::min(maxDigits, 2), v))
                return std::nullopt;
            day = v;
            hasMonthOrDay = true;
            break;
        case 'D':
            if (!p.number(minDigits, std::min(maxDigits, 3), v) || v < 1)
                return std::nullopt;
            dayOfYear = v;
            break;
        case 'E': {
            int index = 0;  // the weekday is read and, as on the platform, not checked
            if (!p.name(kDayNames, true, true, index))
                return std::nullopt;
            break;
        }
        case 'a':
            if (p.word("AM"))
                pm = 0;
            else if (p.word("PM"))
                pm = 1;
            else
                return std::nullopt;
            break;
        case 'H':
        case 'k':
        case 'h':
        case 'K':
            if (!p.number(minDigits, std::min(maxDigits, 2), v))
                return std::nullopt;
            if (f.letter == 'H' && v > 23)
                return std::nullopt;
            if (f.letter == 'k' && (v < 1 || v > 24))
                return std::nullopt;
            if (f.letter == 'h' && (v < 1 || v > 12))
                return std::nullopt;
            if (f.letter == 'K' && v > 11)
                return std::nullopt;
            hour = (f.letter == 'k' && v == 24) ? 0 : v;
            hour12 = f.letter == 'h' || f.letter == 'K';
            break;
        case 'm':
            if (!p.number(minDigits, std::min(maxDigits, 2), v) || v > 59)
                return std::nullopt;
            minute = v;
            break;
        case 's':
            if (!p.number(minDigits, std::min(maxDigits, 2), v) || v > 59)
                return std::nullopt;
            second = v;
            break;
        case 'S':
            if (!p.number(minDigits, maxDigits, v, &digits))
                return std::nullopt;
            fraction = static_cast<double>(v) / std::pow(10.0, digits);
            break;
        case 'z':
        case 'Z': {
            int offset = 0;
            if (!p.zone(offset))
                return std::nullopt;
            parsedOffset = offset;
            break;
        }
        default: return std::nullopt;  // a reserved letter cannot be read back
        }
    }
    if (!p.atEnd())
        return std::nullopt;

    if (twoDigitYear) {
        // The century that puts the year within 80 years before and 20 after now.
        int64_t now = civilFromDays(floorDiv(static_cast<int64_t>(Date::now().timeIntervalSince1970()), 86400)).year;
        int64_t candidate = (now - 80) - floorDiv(now - 80, 100) * 100;  // (now-80) mod 100
        int64_t base = now - 80 - candidate;
        year = base + year;
        if (year < now - 80)
            year += 100;
    }
    if (bc)
        year = 1 - year;
    if (hour12) {
        if (pm == 1)
            hour = hour % 12 + 12;
        else
            hour = hour % 12;
    } else if (pm == 1 && hour < 12) {
        hour += 12;
    }

    int64_t days;
    if (dayOfYear > 0 && !hasMonthOrDay) {
        if (dayOfYear > (isLeapYear(year) ? 366 : 365))
            return std::nullopt;
        days = daysFromCivil(year, 1, 1) + dayOfYear - 1;
    } else {
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)))
            return std::nullopt;
        days = daysFromCivil(year, static_cast<int>(month), static_cast<int>(day));
    }
    const double wall = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;

    if (parsedOffset)
        return Date::fromTimeIntervalSince1970(wall - *parsedOffset);
    if (!zone_.isLocal())
        return Date::fromTimeIntervalSince1970(wall - zone_.secondsFromGMT(Date()));
    // The local offset depends on the instant, which depends on the offset:
    // two rounds settle it (a wall time skipped by a summer-time change lands
    // an hour on, as the platform does).
    int offset = localOffset(wall);
    offset = localOffset(wall - offset);
    return Date::fromTimeIntervalSince1970(wall - offset);
}

}  // namespace fnd
