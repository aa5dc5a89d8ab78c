#include "foundation/StringFormat.h"
#include "foundation/Utf16.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace {

struct FormatCase {
    const char* label;
    std::function<std::string()> run;
    std::string expected;
    bool logs = false;  // the case is a caller's mistake and must be reported
};

TEST(StringFormat, TableOfDirectives)
{
    const fnd::Value integer(42);
    const fnd::Value half(0.5);
    const fnd::Value two(2.0);
    const fnd::Value tenth(0.1);
    const fnd::Value text("words");
    const fnd::Value null;
    const fnd::Value list = fnd::Value::array({1, "b"});
    const fnd::Value yes(true);
    const int dummy = 0;

    const std::vector<FormatCase> cases = {
        // Reals.
        {"progress percent", [] { return fnd::format("%f", 49); }, "49.000000"},
        {"float", [] { return fnd::format("%f", 37.0f); }, "37.000000"},
        {"two decimals", [] { return fnd::format("%.2f", 3.14159); }, "3.14"},
        {"no decimals", [] { return fnd::format("%.0f", 1234.56); }, "1235"},
        {"bare point", [] { return fnd::format("%.f", 1700000000.4); }, "1700000000"},
        {"lf", [] { return fnd::format("%lf,%lf", 48.5, -2.25); }, "48.500000,-2.250000"},
        {"four colour parts", [] { return fnd::format("%f,%f,%f,%f", 1.0f, 0.5f, 0, 1); },
         "1.000000,0.500000,0.000000,1.000000"},
        {"round trip g", [] { return fnd::format("%.17g", 0.1); }, "0.10000000000000001"},
        {"exponent", [] { return fnd::format("%e", 12345.678); }, "1.234568e+04"},
        {"real from number value", [&] { return fnd::format("%.1f", integer); }, "42.0"},
        // Integers.
        {"d and @", [] { return fnd::format("%d of %@", 3, std::string("ten")); }, "3 of ten"},
        {"i", [] { return fnd::format("%i items", 7); }, "7 items"},
        {"u", [] { return fnd::format("%u", 4000000000u); }, "4000000000"},
        {"ld", [] { return fnd::format("%ld", -5L); }, "-5"},
        {"lld minimum", [] { return fnd::format("%lld", std::numeric_limits<long long>::min()); },
         "-9223372036854775808"},
        {"lu maximum", [] { return fnd::format("%lu", ULONG_MAX); }, "18446744073709551615"},
        {"llu", [] { return fnd::format("%llu", 12345678901234ULL); }, "12345678901234"},
        {"zd and zu", [] { return fnd::format("%zdx%zu", ptrdiff_t{640}, size_t{480}); }, "640x480"},
        {"ju", [] { return fnd::format("%ju", uintmax_t{1} << 40); }, "1099511627776"},
        {"d of a huge unsigned keeps its value", [] { return fnd::format("%d", UINT64_MAX); }, "18446744073709551615"},
        {"d of a long long keeps its value", [] { return fnd::format("%d", 5000000000LL); }, "5000000000"},
        {"signs and alignment", [] { return fnd::format("%+d|% d|%-4d|%4d", 5, 5, 5, 5); }, "+5| 5|5   |   5"},
        {"star width and precision", [] { return fnd::format("%*d|%.*f", 5, 42, 2, 3.14159); }, "   42|3.14"},
        {"hh and h cut as C does", [] { return fnd::format("%hhd %hx", 300, 0x12345); }, "44 2345"},
        {"old D spelling", [] { return fnd::format("%D", 12); }, "12"},
        {"integer from number value", [&] { return fnd::format("%d", integer); }, "42"},
        // Hexadecimal.
        {"two-digit upper hex", [] { return fnd::format("%02X", 10); }, "0A"},
        {"byte as hex", [] { return fnd::format("%02X%02X", uint8_t{0xAB}, uint8_t{0x01}); }, "AB01"},
        {"lower hex padded", [] { return fnd::format("%08x", 0xbeefu); }, "0000beef"},
        {"precision hex", [] { return fnd::format("[0x%0.2X] %2.2x \\u%4.4x", 10, 5, 0x1f); }, "[0x0A] 05 \\u001f"},
        {"forty zeros", [] { return fnd::format("%040x", 0); }, std::string(40, '0')},
        {"negative int in hex is 32 bits", [] { return fnd::format("%x", -1); }, "ffffffff"},
        {"negative long in hex is 64 bits", [] { return fnd::format("%lx", -1L); }, "ffffffffffffffff"},
        {"negative char promotes like C", [] { return fnd::format("%X", static_cast<signed char>(-1)); }, "FFFFFFFF"},
        {"octal", [] { return fnd::format("%o", 8); }, "10"},
        {"enumerator",
         [] {
             enum Orientation { Up = 1, Down = 3 };
             return fnd::format("%d/%d", Up, Down);
         },
         "1/3"},
        // Characters and text.
        {"c", [] { return fnd::format("%c%c", 'O', 75); }, "OK"},
        {"C as UTF-16 unit", [] { return fnd::format("%C", 0x263A); }, "\u263A"},
        {"s", [] { return fnd::format("[%s]", "plain"); }, "[plain]"},
        {"s of std::string", [] { return fnd::format("%s", std::string("owned")); }, "owned"},
        {"s of null", [] { return fnd::format("%s", static_cast<const char*>(nullptr)); }, "(null)"},
        {"s precision", [] { return fnd::format("Expected '%s' after initial '%.1s'", "true", "true"); },
         "Expected 'true' after initial 't'"},
        {"s widths", [] { return fnd::format("%5s|%-5s|", "ab", "cd"); }, "   ab|cd   |"},
        {"s precision never splits a character", [] { return fnd::format("%.2s", "\xC3\xA9t\xC3\xA9"); }, "\xC3\xA9"},
        {"percent", [] { return fnd::format("100%% of %d%%", 5); }, "100% of 5%"},
        {"percent in a LIKE pattern", [] { return fnd::format("%%%@%%", "key"); }, "%key%"},
        {"UTF-8 text around directives",
         [] {
             return fnd::format("Gr\xC3\xB6\xC3\x9F"
                                "e %d \xF0\x9F\x98\x80",
                                3);
         },
         "Gr\xC3\xB6\xC3\x9F"
         "e 3 \xF0\x9F\x98\x80"},
        // Objects.
        {"@ string value", [&] { return fnd::format("%@", text); }, "words"},
        {"@ integer value", [&] { return fnd::format("%@", integer); }, "42"},
        {"@ real value", [&] { return fnd::format("%@", half); }, "0.5"},
        {"@ whole real value", [&] { return fnd::format("%@", two); }, "2"},
        {"@ tenth", [&] { return fnd::format("%@", tenth); }, "0.1"},
        {"@ bool value", [&] { return fnd::format("%@", yes); }, "1"},
        {"@ null value", [&] { return fnd::format("%@", null); }, "(null)"},
        {"@ array value", [&] { return fnd::format("%@", list); }, "(1, b)"},
        {"@ plain numbers", [] { return fnd::format("%@ %@ %@", 7, 1.5, 3u); }, "7 1.5 3"},
        {"@ c string", [] { return fnd::format("%@&%@", "secret", "token"); }, "secret&token"},
        {"@ width", [] { return fnd::format("<%8@>", "ab"); }, "<      ab>"},
        {"@ width counts characters", [] { return fnd::format("<%3@>", "\xC3\xA9"); }, "<  \xC3\xA9>"},
        {"positions", [] { return fnd::format("%2$@ before %1$@", "a", "b"); }, "b before a"},
        {"p", [] { return fnd::format("%p", reinterpret_cast<const void*>(0x1234)); }, "0x1234"},
        // Caller mistakes: reported, never undefined.
        {"missing argument", [] { return fnd::format("%d of %@", 3); }, "3 of (null)", true},
        {"no arguments at all", [] { return fnd::format("%@ and %d"); }, "(null) and (null)", true},
        {"missing position", [] { return fnd::format("%3$@", "a"); }, "(null)", true},
        {"text for a number", [] { return fnd::format("%d", "abc"); }, "abc", true},
        {"real for an integer", [] { return fnd::format("%d", 3.7); }, "3", true},
        {"number for a C string", [] { return fnd::format("%s", 42); }, "42", true},
        {"text value for a real", [&] { return fnd::format("%f", text); }, "words", true},
        {"pointer for an object", [&] { return fnd::format("%@", &dummy).substr(0, 3); }, "<0x", true},
        {"unknown conversion", [] { return fnd::format("%k!", 1); }, "%k!", true},
        {"unfinished directive", [] { return fnd::format("50%"); }, "50%", true},
        {"unfinished with flags", [] { return fnd::format("50%-0"); }, "50%-0", true},
        {"%n refused", [] { return fnd::format("a%nb", 1); }, "ab", true},
        {"unused argument", [] { return fnd::format("none", 1); }, "none", true},
        {"huge width is capped", [] { return fnd::format("%99999999999d", 1).size() <= (1u << 20) + 1 ? "ok" : "big"; },
         "ok"},
    };

    for (const FormatCase& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.run(), c.expected) << c.label;
        EXPECT_EQ(!log.lines().empty(), c.logs) << c.label << ": " << log.text();
    }
}

TEST(StringFormat, ShortestNumberText)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.5"},
        {0.1, "0.1"},
        {2.0, "2"},
        {-3.0, "-3"},
        {1.0 / 3, "0.3333333333333333"},
        {123.456, "123.456"},
        {1e20, "1e+20"},
        {1e-7, "1e-07"},
        {1e15, "1000000000000000"},
        {-0.25, "-0.25"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(fnd::shortestNumberString(value), text) << value;
    EXPECT_EQ(fnd::shortestNumberString(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(fnd::shortestNumberString(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(StringFormat, RuntimeFormatAndArgumentLifetimes)
{
    // A format read at run time (a localized string) goes through formatArgs.
    const std::string localized = "%2$@ has %1$d photos";
    const std::string name = "Anna";
    const fnd::FormatArg args[] = {12, name};
    EXPECT_EQ(fnd::formatArgs(localized, args), "Anna has 12 photos");

    // Types that would only reach a Value or a string through a temporary are
    // refused at compile time rather than left dangling.
    static_assert(!std::is_constructible_v<fnd::FormatArg, fnd::Date>);
    static_assert(!std::is_constructible_v<fnd::FormatArg, fnd::Value::Array>);
    static_assert(std::is_constructible_v<fnd::FormatArg, const fnd::Value&>);
}

TEST(StringFormat, ArbitraryFormatsNeverMisbehave)
{
    // Formats built from directive pieces at random, against a fixed set of
    // arguments of every kind: whatever the mix, the result is well-formed
    // text and every byte outside a directive survives. Run under the
    // sanitizers this also proves there is no out-of-range read.
    const std::string pieces[] = {"%",  "%%", "-",  "+", " ", "#", "0", "7", "12", ".", "*",        "1$",  "3$", "h",
                                  "hh", "l",  "ll", "q", "L", "z", "j", "d", "i",  "u", "o",        "x",   "X",  "c",
                                  "C",  "s",  "f",  "e", "g", "a", "p", "@", "n",  "k", "\xC3\xA9", "text"};
    const fnd::Value value = fnd::Value::dictionary({{"k", 1.5}});
    const int local = 0;
    LogCapture quiet;
    std::mt19937 random(12345);
    for (int round = 0; round < 4000; ++round) {
        std::string format;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k)
            format += pieces[random() % std::size(pieces)];
        const std::string out = fnd::format(format, -7, 2.5, "str", value, &local, 300u, nullptr);
        EXPECT_TRUE(fnd::isValidUtf8(out)) << format;
        if (format.find('%') == std::string::npos) {
            EXPECT_EQ(out, format);
        }
    }
}

}  // namespace
