#include "JSONTestSupport.h"

#include "PromoboardSDK/json/PMDataScanner.h"
#include "PromoboardSDK/json/PMJSONScanner.h"

#include <gtest/gtest.h>

namespace {

using promo_json_test::bytesOf;
using promo_json_test::sameValue;

TEST(PMDataScannerTest, TheCursorWalksTheBytes)
{
    PMDataScanner scanner(bytesOf("ab"));
    EXPECT_EQ(scanner.bytesRemaining(), 2u);
    EXPECT_EQ(scanner.currentCharacter(), 'a');
    EXPECT_FALSE(scanner.scanCharacter('b'));
    EXPECT_TRUE(scanner.scanCharacter('a'));
    EXPECT_EQ(scanner.scanCharacter(), 'b');
    EXPECT_TRUE(scanner.isAtEnd());
    EXPECT_EQ(scanner.currentCharacter(), 0);
    EXPECT_EQ(scanner.scanCharacter(), 0);
    EXPECT_EQ(scanner.scanLocation(), 2u);

    scanner.setScanLocation(99);
    EXPECT_EQ(scanner.scanLocation(), 2u);
    scanner.setData(bytesOf("xyz"));
    EXPECT_EQ(scanner.scanLocation(), 0u);
    EXPECT_EQ(scanner.remainingString(), "xyz");
}

TEST(PMDataScannerTest, TextScansTakeWhatMatchesAndStayPutOtherwise)
{
    PMDataScanner scanner(bytesOf(" \t\r\n\v\fkey=value;rest"));
    scanner.skipWhitespace();
    EXPECT_EQ(scanner.scanLocation(), 6u);

    std::string text;
    EXPECT_FALSE(scanner.scanString("kex", &text));
    EXPECT_EQ(scanner.scanLocation(), 6u);
    EXPECT_TRUE(scanner.scanUTF8String("ke", &text));
    EXPECT_EQ(text, "ke");
    EXPECT_TRUE(scanner.scanCharactersFromSet(PMByteSet("abcdefghijklmnopqrstuvwxyz"), &text));
    EXPECT_EQ(text, "y");
    EXPECT_FALSE(scanner.scanCharactersFromSet(PMByteSet("abc"), &text));
    EXPECT_TRUE(scanner.scanCharacter('='));
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(PMByteSet(";,"), &text));
    EXPECT_EQ(text, "value");
    EXPECT_FALSE(scanner.scanUpToString(";", &text));
    EXPECT_TRUE(scanner.scanCharacter(';'));
    EXPECT_TRUE(scanner.scanUpToString("never", &text));
    EXPECT_EQ(text, "rest");
    EXPECT_FALSE(scanner.scanUpToString("x", &text));
    EXPECT_EQ(scanner.remainingData(), fnd::Data());
}

TEST(PMDataScannerTest, DataOfALength)
{
    PMDataScanner scanner(bytesOf("abcd"));
    fnd::Data piece;
    EXPECT_TRUE(scanner.scanDataOfLength(3, &piece));
    EXPECT_EQ(piece, bytesOf("abc"));
    EXPECT_FALSE(scanner.scanDataOfLength(2, &piece));
    EXPECT_EQ(scanner.remainingData(), bytesOf("d"));
}

TEST(PMDataScannerTest, Numbers)
{
    const struct {
        const char* text;
        std::optional<fnd::Value> number;
        std::optional<fnd::Value> decimal;
        size_t end;
    } cases[] = {
        {"42,", fnd::Value(42), fnd::Value(42.0), 2},
        {"-0", fnd::Value(0), fnd::Value(-0.0), 2},
        {"007", fnd::Value(7), fnd::Value(7.0), 3},
        {"2.50]", fnd::Value(2.5), fnd::Value(2.5), 4},
        {"1E+2", fnd::Value(100.0), fnd::Value(100.0), 4},
        {"1-2", std::nullopt, std::nullopt, 0},
        {"e5", std::nullopt, std::nullopt, 0},
        {"x", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool decimal : {false, true}) {
            PMDataScanner scanner(bytesOf(c.text));
            fnd::Value number;
            const bool scanned = decimal ? scanner.scanDecimalNumber(&number) : scanner.scanNumber(&number);
            const auto& expected = decimal ? c.decimal : c.number;
            ASSERT_EQ(scanned, expected.has_value());
            EXPECT_EQ(scanner.scanLocation(), c.end);
            if (expected) {
                EXPECT_TRUE(sameValue(number, *expected)) << number.description();
            }
        }
    }
}

TEST(PMDataScannerTest, TheJSONScannerTakesRunsUpToAQuoteOrABackslash)
{
    PMJSONScanner scanner;
    ASSERT_TRUE(scanner.setData(promo_json_test::bytesOf(R"(ab\c"d)")).ok());
    std::string run;
    EXPECT_TRUE(scanner.scanNotQuoteCharactersIntoString(&run));
    EXPECT_EQ(run, "ab");
    EXPECT_FALSE(scanner.scanNotQuoteCharactersIntoString(&run));
    EXPECT_EQ(scanner.scanLocation(), 2u);
}

}  // namespace
