#include "foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using fnd::Date;
using fnd::DateFormatter;
using Zone = fnd::DateFormatter::TimeZone;

// Tuesday 2013-03-05 14:07:09.25 UTC.
const Date kFixed = Date::fromTimeIntervalSince1970(1362492429.25);

double seconds(const std::optional<Date>& d)
{
    return d ? d->timeIntervalSince1970() : std::numeric_limits<double>::quiet_NaN();
}

TEST(DateFormatter, TheSystemsFormatsFormatAndParseBack)
{
    struct Case {
        const char* pattern;
        std::string text;
        double parsed;  // what the text reads back as: fields the pattern lacks come from 1970-01-01
    };
    const std::vector<Case> cases = {
        {"MMM dd HH:mm", "Mar 05 14:07", 5494020.0},
        {"EEE, dd MMM yyyy HH:mm:ss 'GMT'", "Tue, 05 Mar 2013 14:07:09 GMT", 1362492429.0},
        {"HH:mm:ss.SS", "14:07:09.25", 14 * 3600 + 7 * 60 + 9.25},
        {"yyyy-MM-dd'T'HH:mm:ss", "2013-03-05T14:07:09", 1362492429.0},
        {"yyyy-MM-dd HH:mm:ss", "2013-03-05 14:07:09", 1362492429.0},
        {"EEEE, MMMM d, yyyy", "Tuesday, March 5, 2013", 1362441600.0},
        {"hh:mm a", "02:07 PM", 14 * 3600 + 7 * 60},
        {"DDD/yy G", "064/13 AD", 1362441600.0},
        {"dd MMM yyyy HH:mm:ss z", "05 Mar 2013 14:07:09 GMT", 1362492429.0},
        {"yyyyMMddHHmmss", "20130305140709", 1362492429.0},
    };
    for (const Case& c : cases) {
        DateFormatter f(c.pattern, Zone::utc());
        EXPECT_EQ(f.stringFromDate(kFixed), c.text) << c.pattern;
        EXPECT_DOUBLE_EQ(seconds(f.dateFromString(c.text)), c.parsed) << c.pattern;
    }
}

TEST(DateFormatter, OffsetsAndZoneNames)
{
    const Zone west = Zone::fixed(-(5 * 3600 + 30 * 60));
    DateFormatter f("HH:mm z|zzzz|Z|ZZZZ|ZZZZZ", west);
    EXPECT_EQ(f.stringFromDate(kFixed), "08:37 GMT-5:30|GMT-05:30|-0530|GMT-05:30|-05:30");
    f.setTimeZone(Zone::utc());
    EXPECT_EQ(f.stringFromDate(kFixed), "14:07 GMT|GMT|+0000|GMT|Z");

    // A zone in the text wins over the formatter's.
    DateFormatter rfc("dd MMM yyyy HH:mm:ss z", Zone::fixed(7200));
    EXPECT_DOUBLE_EQ(seconds(rfc.dateFromString("05 Mar 2013 15:07:09 +0100")), 1362492429.0);
    EXPECT_DOUBLE_EQ(seconds(rfc.dateFromString("05 Mar 2013 06:07:09 PST")), 1362492429.0);
    EXPECT_DOUBLE_EQ(seconds(rfc.dateFromString("05 Mar 2013 08:37:09 GMT-05:30")), 1362492429.0);
    EXPECT_DOUBLE_EQ(seconds(rfc.dateFromString("05 Mar 2013 14:07:09 UTC")), 1362492429.0);
    EXPECT_FALSE(rfc.dateFromString("05 Mar 2013 14:07:09 XYZ"));
    // Without a zone in the text, the formatter's zone applies.
    DateFormatter plain("yyyy-MM-dd HH:mm", Zone::fixed(7200));
    EXPECT_DOUBLE_EQ(seconds(plain.dateFromString("2013-03-05 16:07")), 1362492420.0);

    auto named = Zone::named("UTC+2");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->secondsFromGMT(kFixed), 7200);
    EXPECT_EQ(Zone::named("GMT")->abbreviation(kFixed), "GMT");
    EXPECT_EQ(Zone::named("-0330")->secondsFromGMT(kFixed), -12600);
    EXPECT_FALSE(Zone::named("Mars/Olympus"));
}

// The machine's zone, swapped for a known one for the length of a test.
class LocalZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        // A rule string, so the test needs no zone database.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(LocalZone, FollowsSummerTimeAtEachDate)
{
    const Date winter = Date::fromTimeIntervalSince1970(1358251200.0);  // 2013-01-15 12:00 UTC
    const Date summer = Date::fromTimeIntervalSince1970(1373889600.0);  // 2013-07-15 12:00 UTC
    DateFormatter f("yyyy-MM-dd HH:mm z", Zone::local());
    EXPECT_EQ(f.stringFromDate(winter), "2013-01-15 13:00 CET");
    EXPECT_EQ(f.stringFromDate(summer), "2013-07-15 14:00 CEST");

    DateFormatter noZone("yyyy-MM-dd HH:mm");  // a new formatter shows the local zone
    EXPECT_DOUBLE_EQ(seconds(noZone.dateFromString("2013-01-15 13:00")), winter.timeIntervalSince1970());
    EXPECT_DOUBLE_EQ(seconds(noZone.dateFromString("2013-07-15 14:00")), summer.timeIntervalSince1970());

    DateFormatter gps("HH:mm:ss.SS");
    EXPECT_EQ(gps.stringFromDate(kFixed), "15:07:09.25");
}

TEST(DateFormatter, ParsingIsStrictAboutValuesAndLenientAboutCaseAndDigits)
{
    DateFormatter listing("MMM dd HH:mm", Zone::utc());
    DateFormatter http("EEE, dd MMM yyyy HH:mm:ss 'GMT'", Zone::utc());
    DateFormatter clock("HH:mm:ss.SS", Zone::utc());
    DateFormatter twelve("hh:mm a", Zone::utc());

    const std::vector<std::pair<const DateFormatter*, std::string>> rejected = {
        {&listing, "Feb 30 10:00"},
        {&listing, "Xyz 05 10:00"},
        {&listing, "Mar 05 24:00"},
        {&listing, "Mar 05 10:60"},
        {&listing, "Mar 05 14:07 extra"},
        {&listing, "Mar 05"},
        {&listing, ""},
        {&http, "Tue 05 Mar 2013 14:07:09 GMT"},
        {&http, "Tue, 05 Mar 2013 14:07:09 UTC"},
        {&http, "Tue, 29 Feb 2013 14:07:09 GMT"},
        {&clock, "14:07:09"},
        {&twelve, "13:00 PM"},
        {&twelve, "01:00 XM"},
    };
    for (const auto& [formatter, text] : rejected)
        EXPECT_FALSE(formatter->dateFromString(text)) << formatter->dateFormat() << " / " << text;

    EXPECT_DOUBLE_EQ(seconds(http.dateFromString("tue, 05 MAR 2013 14:07:09 GMT")), 1362492429.0);
    EXPECT_DOUBLE_EQ(seconds(listing.dateFromString("Mar 5 14:07")), 5494020.0);
    EXPECT_DOUBLE_EQ(seconds(listing.dateFromString("March 05 14:07")), 5494020.0);
    EXPECT_DOUBLE_EQ(seconds(http.dateFromString("Thu, 29 Feb 2024 00:00:00 GMT")), 1709164800.0);
    EXPECT_DOUBLE_EQ(seconds(twelve.dateFromString("12:00 AM")), 0.0);
    EXPECT_DOUBLE_EQ(seconds(twelve.dateFromString("12:30 pm")), 12 * 3600 + 30 * 60);
}

TEST(DateFormatter, EdgesOfTime)
{
    DateFormatter f("yyyy-MM-dd HH:mm:ss.SS", Zone::utc());
    EXPECT_EQ(f.stringFromDate(Date::fromTimeIntervalSince1970(-0.5)), "1969-12-31 23:59:59.50");
    EXPECT_EQ(f.stringFromDate(Date::fromTimeIntervalSince1970(1362492429.78)), "2013-03-05 14:07:09.78")
        << "a fraction that is not exact in binary must not lose a digit";
    EXPECT_EQ(f.stringFromDate(Date::fromTimeIntervalSince1970(1362492429.999)), "2013-03-05 14:07:09.99")
        << "fractions are cut, not rounded into the next second";
    EXPECT_EQ(f.stringFromDate(Date::fromTimeIntervalSince1970(std::numeric_limits<double>::quiet_NaN())), "");
    EXPECT_EQ(f.stringFromDate(Date::fromTimeIntervalSince1970(253402300799.0)), "9999-12-31 23:59:59.00");

    // Two-digit years land within 80 years before and 20 after today.
    DateFormatter shortYear("yy-MM-dd", Zone::utc());
    EXPECT_DOUBLE_EQ(seconds(shortYear.dateFromString("13-03-05")), 1362441600.0);
    EXPECT_DOUBLE_EQ(seconds(shortYear.dateFromString("70-01-01")), 0.0);
}

TEST(DateFormatter, QuotesAndReservedLetters)
{
    DateFormatter f("'o''clock' H '' h", Zone::utc());
    EXPECT_EQ(f.stringFromDate(kFixed), "o'clock 14 ' 2");
    // A quote left open runs to the end, as literal text.
    f.setDateFormat("HH 'h");
    EXPECT_EQ(f.stringFromDate(kFixed), "14 h");
    EXPECT_DOUBLE_EQ(seconds(f.dateFromString("14 h")), 14 * 3600.0);
    // An unsupported letter prints as itself and cannot be read back.
    f.setDateFormat("HH:mm Q");
    EXPECT_EQ(f.stringFromDate(kFixed), "14:07 Q");
    EXPECT_FALSE(f.dateFromString("14:07 Q"));
}

TEST(DateFormatter, DamagedTextIsRejectedOrReadConsistently)
{
    // Valid texts with characters replaced, dropped or doubled at random:
    // each either fails to parse or names a date whose text reads back to
    // the same date.
    const std::vector<const char*> patterns = {"MMM dd HH:mm", "EEE, dd MMM yyyy HH:mm:ss 'GMT'",
                                               "HH:mm:ss.SS",  "dd MMM yyyy HH:mm:ss z",
                                               "hh:mm a",      "yyyyMMddHHmmss"};
    const std::string alphabet = "0123456789:., +-ADFGMPSTUaemnprtu'\xC3\xA9";
    std::mt19937 random(2013);
    for (const char* pattern : patterns) {
        DateFormatter f(pattern, Zone::utc());
        const std::string valid = f.stringFromDate(kFixed);
        for (int round = 0; round < 1500; ++round) {
            std::string text = valid;
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits && !text.empty(); ++e) {
                size_t at = random() % text.size();
                switch (random() % 3) {
                case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                case 1: text.erase(at, 1); break;
                default: text.insert(at, 1, text[at]); break;
                }
            }
            auto parsed = f.dateFromString(text);
            if (!parsed)
                continue;
            // Extra fraction digits read in are cut when shown, so compare
            // the shown text, which must be a fixed point.
            const std::string shown = f.stringFromDate(*parsed);
            auto again = f.dateFromString(shown);
            ASSERT_TRUE(again) << pattern << " / " << text << " / " << shown;
            EXPECT_EQ(f.stringFromDate(*again), shown) << pattern << " / " << text;
            EXPECT_NEAR(again->timeIntervalSince1970(), parsed->timeIntervalSince1970(), 0.01)
                << pattern << " / " << text;
        }
    }
}

}  // namespace
