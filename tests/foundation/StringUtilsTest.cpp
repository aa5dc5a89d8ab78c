#include "foundation/StringUtils.h"
#include "foundation/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const std::string kEmoji = "\xF0\x9F\x98\x80";                      // U+1F600, outside the BMP
const std::string kThumbTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // two non-BMP characters

TEST(Utf16, LengthCountsUtf16Units)
{
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},      // é
        {"\xE2\x82\xAC", 1},  // €
        {kEmoji, 2},
        {"a" + kEmoji + "b", 4},
        {kThumbTone, 4},
        {"\xFF", 1},      // a stray byte reads as one U+FFFD
        {"\xE2\x82", 2},  // a cut sequence: each byte one U+FFFD
    };
    for (const auto& [text, units] : cases) {
        EXPECT_EQ(fnd::utf16Length(text), units) << text;
        EXPECT_EQ(fnd::utf8ToUtf16(text).size(), units) << text;
    }
}

TEST(Utf16, SubstringsNeverSplitACharacter)
{
    const std::string text = "a" + kEmoji + "b";
    EXPECT_EQ(fnd::utf16Substring(text, 1, 2), kEmoji);
    EXPECT_EQ(fnd::utf16Substring(text, 3, 5), "b");
    EXPECT_EQ(fnd::utf16Substring(text, 0, 1), "a");
    // A range starting between the halves of the pair starts at the pair.
    EXPECT_EQ(fnd::utf16Substring(text, 2, 1), kEmoji);
    EXPECT_EQ(fnd::utf16Substring(text, 9, 2), "");
    EXPECT_EQ(fnd::utf16Substring(text, 1, SIZE_MAX), kEmoji + "b");
}

TEST(Utf16, DecodingFollowsTheByteOrderMark)
{
    const std::string expected = "A" + kEmoji;
    const fnd::Data little = {0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    const fnd::Data big = {0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00};
    const fnd::Data unmarked = {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(fnd::decodeUtf16(little), expected);
    EXPECT_EQ(fnd::decodeUtf16(big), expected);
    EXPECT_EQ(fnd::decodeUtf16(unmarked), expected) << "no mark reads as little-endian";

    for (auto order : {fnd::ByteOrder::LittleEndian, fnd::ByteOrder::BigEndian}) {
        const std::string text = "Caf\xC3\xA9 " + kThumbTone + " \xD0\xAF";
        EXPECT_EQ(fnd::decodeUtf16(fnd::encodeUtf16(text, order, true)), text);
        const fnd::Data bare = fnd::encodeUtf16(text, order, false);
        EXPECT_EQ(fnd::decodeUtf16(bare.data(), bare.size(), order), text);
    }
    // A mark of the other byte order is not a mark: it reads as U+FFFE.
    const fnd::Data swapped = {0xFE, 0xFF, 0x41, 0x00};
    EXPECT_EQ(fnd::decodeUtf16(swapped.data(), swapped.size(), fnd::ByteOrder::LittleEndian),
              "\xEF\xBF\xBE"
              "A");
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::pair<fnd::Data, std::string>> cases = {
        {{0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}, fffd + "A"},                 // high half then a letter
        {{0xFF, 0xFE, 0x00, 0xDC, 0x41, 0x00}, fffd + "A"},                 // low half alone
        {{0xFF, 0xFE, 0x41, 0x00, 0x00, 0xD8}, "A" + fffd},                 // high half at the end
        {{0xFF, 0xFE, 0x00, 0xDC, 0x00, 0xD8}, fffd + fffd},                // halves in the wrong order
        {{0xFE, 0xFF, 0xD8, 0x00, 0xD8, 0x3D, 0xDE, 0x00}, fffd + kEmoji},  // big-endian, then a good pair
        {{0xFF, 0xFE, 0x41, 0x00, 0x42}, "A" + fffd},                       // odd trailing byte
        {{}, ""},
    };
    for (const auto& [bytes, text] : cases) {
        std::string decoded = fnd::decodeUtf16(bytes);
        EXPECT_EQ(decoded, text);
        EXPECT_TRUE(fnd::isValidUtf8(decoded));
    }
    EXPECT_EQ(fnd::utf16ToUtf8(u"x\xD800y"), "x" + fffd + "y");
}

TEST(Utf16, FactsFileSplitsIntoOneEntryPerLine)
{
    // A UTF-16 resource with a mark, one entry per line: every newline ends a
    // line on its own, and the final line ending leaves a final empty entry.
    const fnd::Data file =
        fnd::encodeUtf16("First fact\r\nSecond \xE2\x80\x94 fact\nThird\n", fnd::ByteOrder::BigEndian, true);
    EXPECT_EQ(fnd::componentsSeparatedByNewlines(fnd::decodeUtf16(file)),
              (Strings{"First fact", "", "Second \xE2\x80\x94 fact", "Third", ""}));
    EXPECT_EQ(fnd::componentsSeparatedByNewlines("a\xE2\x80\xA8"
                                                 "b\xC2\x85"
                                                 "c\x0B"
                                                 "d"),
              (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(fnd::componentsSeparatedByNewlines(""), (Strings{""}));
}

TEST(Utf8, Validation)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"h\xC3\xA9llo " + kEmoji, true},
        {"\xEF\xBF\xBD", true},          // a real U+FFFD
        {"\xC0\xAF", false},             // overlong '/'
        {"\xE0\x80\xAF", false},         // overlong, three bytes
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xE2\x82", false},             // cut short
        {"\x80", false},                 // a lone continuation byte
        {std::string("a\0b", 3), true},  // NUL is a character
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(fnd::isValidUtf8(text), valid) << text;
    EXPECT_EQ(fnd::sanitizedUtf8("a\xFF"
                                 "b\xC0\xAF"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringUtils, CaseInsensitiveComparison)
{
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC", 0},
        {"a", "B", -1},
        {"B", "a", 1},
        {"abc", "abcd", -1},
        {"\xC3\x89"
         "COLE",
         "\xC3\xA9"
         "cole",
         0},                                                              // ÉCOLE / école
        {"\xC5\xBB\xC3\x93\xC5\x81W", "\xC5\xBC\xC3\xB3\xC5\x82w", 0},    // ŻÓŁW / żółw
        {"\xCE\xA3\xCE\x8A\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3",      // ΣΊΣΥΦΟΣ
         "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82", 0},  // σίσυφος (final ς)
        {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",              // ПРИВЕТ
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 0},          // привет
        {"\xD0\x81", "\xD1\x91", 0},                                      // Ё / ё
        {"stra\xC3\x9F"
         "e",
         "STRASSE", 1},  // simple folding only: ß is not "ss"
    };
    for (const Case& c : cases) {
        int r = fnd::caseInsensitiveCompare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(fnd::equalsCaseInsensitive(c.a, c.b), c.sign == 0);
    }
    EXPECT_EQ(fnd::lowercaseString("\xC3\x80\xC3\x89 \xCE\xA3\xCE\x91\xCE\xA3 \xD0\x9F\xD0\xA0\xD0\x98 ABC"),
              "\xC3\xA0\xC3\xA9 \xCF\x83\xCE\xB1\xCF\x83 \xD0\xBF\xD1\x80\xD0\xB8 abc");
    EXPECT_EQ(fnd::uppercaseString("stra\xC3\x9F"
                                   "e \xC3\xBF \xC5\xBF"),
              "STRA\xC3\x9F"
              "E \xC5\xB8 S");
    EXPECT_EQ(fnd::lowercaseString("\xCF\x82"), "\xCF\x82") << "final sigma stays itself";
}

TEST(StringUtils, LocalizedSortPutsAccentsWithTheirLetters)
{
    Strings names = {"zebra", "\xC3\x89mile", "apple", "Eagle", "_draft", "10", "2", "Apple", "\xC3\xA6on"};
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return fnd::localizedCaseInsensitiveCompare(a, b) < 0;
    });
    EXPECT_EQ(names, (Strings{"_draft", "10", "2", "\xC3\xA6on", "apple", "Apple", "Eagle", "\xC3\x89mile", "zebra"}));
    EXPECT_EQ(fnd::localizedCaseInsensitiveCompare("Hidden", "hidden"), 0);
    EXPECT_LT(fnd::localizedCaseInsensitiveCompare("e", "\xC3\xA9"), 0) << "accent breaks the tie";
}

TEST(StringUtils, RangeOfString)
{
    using fnd::TextRange;
    struct Case {
        std::string haystack, needle;
        unsigned options;
        TextRange expected;
    };
    const unsigned ci = fnd::kCaseInsensitiveSearch;
    const std::vector<Case> cases = {
        {"Hello World", "WORLD", ci, {6, 5}},
        {"Hello World", "WORLD", 0, {}},
        {"Hello World", "World", 0, {6, 5}},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x9C\xD0\x98\xD0\xA0",
         "\xD0\xBC\xD0\xB8\xD1\x80",
         ci,
         {13, 6}},  // "Привет МИР" / "мир"
        {"a b A B", "a", ci | fnd::kBackwardsSearch, {4, 1}},
        {"a b A B", "a", fnd::kBackwardsSearch, {0, 1}},
        {"Hello", "he", ci | fnd::kAnchoredSearch, {0, 2}},
        {"xHello", "he", ci | fnd::kAnchoredSearch, {}},
        {"photo.JPG", ".jpg", ci | fnd::kBackwardsSearch | fnd::kAnchoredSearch, {5, 4}},
        {"photo.JPG.bak", ".jpg", ci | fnd::kBackwardsSearch | fnd::kAnchoredSearch, {}},
        {"\xC5\xBFtop", "ST", ci, {0, 3}},  // long s matches s, in three bytes
        {"caf\xC3\xA9 CAF\xC3\x89", "caf\xC3\xA9", ci | fnd::kBackwardsSearch, {6, 5}},
        {"abc", "", ci, {}},
        {"", "a", ci, {}},
        {"ab", "abc", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fnd::rangeOfString(c.haystack, c.needle, c.options), c.expected)
            << c.haystack << " / " << c.needle << " / " << c.options;

    // The facts list's word filter.
    EXPECT_TRUE(fnd::containsString("Some SEX fact", " sex", ci));
    EXPECT_FALSE(fnd::containsString("Facts about Essex", " sex", ci));
    EXPECT_FALSE(fnd::containsString("sexagesimal", " sex", ci));
}

TEST(StringUtils, PrefixesAndSuffixes)
{
    EXPECT_TRUE(fnd::hasPrefix("http://host", "http://"));
    EXPECT_FALSE(fnd::hasPrefix("HTTP://host", "http://"));
    EXPECT_TRUE(fnd::hasPrefixCaseInsensitive("HTTP://host", "http://"));
    EXPECT_TRUE(fnd::hasSuffix("image.jpg", ".jpg"));
    EXPECT_FALSE(fnd::hasSuffix("image.JPG", ".jpg"));
    EXPECT_TRUE(fnd::hasSuffixCaseInsensitive("image.JPG", ".jpg"));
    EXPECT_FALSE(fnd::hasSuffixCaseInsensitive("jpg", ".jpg"));
    EXPECT_TRUE(fnd::hasPrefix("anything", ""));
    EXPECT_TRUE(fnd::hasSuffixCaseInsensitive("anything", ""));
}

TEST(StringUtils, Trimming)
{
    EXPECT_EQ(fnd::trimWhitespace("  \t hello world \n"), "hello world \n");
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines("  \t hello world \r\n"), "hello world");
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break and ideographic spaces
    EXPECT_EQ(fnd::trimWhitespace("   "), "");
    EXPECT_EQ(fnd::trimWhitespace(""), "");
    EXPECT_EQ(fnd::trimWhitespace("\xC3\xA9"), "\xC3\xA9");
}

TEST(StringUtils, ComponentsAndJoining)
{
    struct Case {
        std::string text, separator;
        Strings pieces;
    };
    const std::vector<Case> cases = {
        {"a,,b", ",", {"a", "", "b"}}, {"", ",", {""}},      {"a,b,", ",", {"a", "b", ""}},
        {"a::b", "::", {"a", "b"}},    {"abc", "", {"abc"}}, {"jpg,JPEG,png", ",", {"jpg", "JPEG", "png"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fnd::componentsSeparatedByString(c.text, c.separator), c.pieces) << c.text;
        if (!c.separator.empty()) {
            EXPECT_EQ(fnd::componentsJoinedByString(c.pieces, c.separator), c.text);
        }
    }
}

TEST(StringUtils, SplitLinesTreatsCrLfAsOneEnding)
{
    EXPECT_EQ(fnd::splitLines("a\r\nb\rc\nd"), (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(fnd::splitLines("a\n"), (Strings{"a"}));
    EXPECT_EQ(fnd::splitLines("\n\n"), (Strings{"", ""}));
    EXPECT_EQ(fnd::splitLines("\r\r\n"), (Strings{"", ""}));
    EXPECT_EQ(fnd::splitLines(""), Strings{});
}

TEST(StringUtils, ReplacingOccurrences)
{
    EXPECT_EQ(fnd::replaceOccurrences("aaa", "a", "aa"), "aaaaaa") << "replaced text is not scanned again";
    EXPECT_EQ(fnd::replaceOccurrences("Cat cat CAT", "cat", "dog", fnd::kCaseInsensitiveSearch), "dog dog dog");
    EXPECT_EQ(fnd::replaceOccurrences("Cat cat CAT", "cat", "dog"), "Cat dog CAT");
    EXPECT_EQ(fnd::replaceOccurrences("a.b.c", ".", ""), "abc");
    EXPECT_EQ(fnd::replaceOccurrences("unchanged", "", "x"), "unchanged");
    EXPECT_EQ(fnd::replaceOccurrences("a+b c", "+", "%2B"), "a%2Bb c");
}

}  // namespace
