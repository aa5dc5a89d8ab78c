#pragma once

#include "foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Turns dates into text and back by a pattern of the platform's Unicode date
// pattern letters, in a time zone:
//   G        era: "AD" (or "BC")
//   y yyyy   year in full, at least as many digits as letters; yy: two digits
//            (parsed into the century within 80 years before and 20 after now)
//   M MM     month number; MMM "Jan"; MMMM "January"; L is the same as M
//   d dd     day of month            D   day of year
//   E..EEE   "Mon"; EEEE "Monday"    a   "AM" or "PM"
//   H HH     hour 0-23               k   hour 1-24
//   h hh     hour 1-12               K   hour 0-11
//   m mm     minute                  s ss second
//   S...     fraction of a second, as many digits as letters (truncated)
//   z..zzz   zone abbreviation ("GMT", "CET", or "GMT+1" for an offset without
//            one); zzzz "GMT+01:00"
//   Z..ZZZ   "+0100"; ZZZZ "GMT+01:00"; ZZZZZ "+01:00" or "Z"
//   'text'   literal text; '' is a single quote
// Any other ASCII letter is reserved: it prints as itself and fails a parse.
// Everything else is literal.
//
// Names are English, whatever the locale: the system asks for "en_US" or
// "en_US_POSIX" where it parses, and shows English elsewhere. Parsing is
// strict about literals and wants the whole text used; names match ignoring
// case (short or full form), numbers take as many digits as are there (or
// exactly the pattern's count when a number field follows with nothing
// between). Fields the pattern lacks take 1970-01-01 00:00:00 in the
// formatter's zone. Impossible values (month 13, 30 February) fail.
//
// A formatter is a plain value: copy it freely; its const members may run on
// several threads at once.
class DateFormatter {
public:
    // The zone in which a date is shown: UTC, the machine's local zone (with
    // its summer time as it applies at each date), or a fixed offset.
    class TimeZone {
    public:
        static TimeZone utc() { return TimeZone(Kind::Fixed, 0, "GMT"); }
        static TimeZone local() { return TimeZone(Kind::Local, 0, {}); }
        // Seconds east of Greenwich; the abbreviation is shown by "z" when given.
        static TimeZone fixed(int secondsFromGMT, std::string abbreviation = {})
        {
            return TimeZone(Kind::Fixed, secondsFromGMT, std::move(abbreviation));
        }
        // "GMT", "UTC", "UTC+2", "GMT-05:30", "+0100", or "local"; nothing for
        // a name it does not know.
        static std::optional<TimeZone> named(std::string_view name);

        bool isLocal() const { return kind_ == Kind::Local; }
        // The offset in seconds east of Greenwich in force at the date.
        int secondsFromGMT(Date date) const;
        // The short name shown for the date ("GMT", "CET", or "GMT+1" when the
        // zone has no abbreviation of its own).
        std::string abbreviation(Date date) const;

    private:
        enum class Kind { Fixed, Local };
        TimeZone(Kind kind, int offset, std::string abbreviation)
            : kind_(kind), offset_(offset), abbreviation_(std::move(abbreviation))
        {
        }
        Kind kind_;
        int offset_;
        std::string abbreviation_;
    };

    // The device's zone and an empty pattern, as a new platform formatter.
    DateFormatter() = default;
    explicit DateFormatter(std::string dateFormat, TimeZone zone = TimeZone::local());

    const std::string& dateFormat() const { return format_; }
    void setDateFormat(std::string format);
    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }
    // Kept for the record; names are English in every locale (see above).
    const std::string& localeIdentifier() const { return locale_; }
    void setLocaleIdentifier(std::string identifier) { locale_ = std::move(identifier); }

    std::string stringFromDate(Date date) const;
    // The date the text names, or nothing when it does not match the pattern.
    std::optional<Date> dateFromString(std::string_view text) const;

    struct Field {
        char letter = 0;  // 0 for literal text
        int count = 0;
        std::string literal;
    };

private:
    std::string format_;
    std::vector<Field> fields_;
    TimeZone zone_ = TimeZone::local();
    std::string locale_ = "en_US";
};

}  // namespace fnd
