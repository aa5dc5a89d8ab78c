#include "JSONTestSupport.h"

#include <gtest/gtest.h>

using postcard_test::decode;

namespace {

std::string quotedArray(std::string_view content) { return "[\"" + std::string(content) + "\"]"; }

// A string read strictly fails with `strictError` (or, with none, reads as
// `loose`); read with loose Unicode it reads as `loose`.
void expectStrictThenLoose(std::string_view content, const char* strictError, std::string_view loose)
{
    const auto strict = decode(quotedArray(content));
    if (strictError) {
        EXPECT_FALSE(strict.value);
        EXPECT_EQ(strict.message, strictError);
    } else {
        ASSERT_TRUE(strict.value) << strict.message;
        EXPECT_EQ((*strict.value)[0].string(), loose);
    }
    const auto relaxed = decode(quotedArray(content), 4);
    ASSERT_TRUE(relaxed.value) << relaxed.message;
    EXPECT_EQ((*relaxed.value)[0].string(), loose);
}

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    const char* strictError;
    std::string_view loose;  // the string read with loose Unicode
};

TEST(PostcardJSONDecoder, IllFormedUtf8IsAnErrorOrReplacedWhenLoose)
{
    using namespace std::string_view_literals;
    const std::string_view illegal = "Illegal UTF8 sequence found in \"\" string.";
    const Utf8Case cases[] = {
        // Overlong, surrogate, noncharacter, past U+10FFFF, lone continuation;
        // each ill-formed start is replaced once.
        {"overlong", "a\xC0\x80z"sv, illegal.data(), "a\xEF\xBF\xBD\xEF\xBF\xBDz"sv},
        {"surrogate", "\xED\xA0\x80"sv, illegal.data(), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        {"noncharacter", "\xEF\xB7\x90"sv, illegal.data(), "\xEF\xBF\xBD"sv},
        {"beyond", "\xF4\x90\x80\x80"sv, illegal.data(), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        {"continuation", "x\x80"sv, illegal.data(), "x\xEF\xBF\xBD"sv},
        {"last of a plane", "\xF0\x9F\xBF\xBF"sv, illegal.data(), "\xEF\xBF\xBD"sv},
        {"well formed", "\xC3\xA9\xF0\x9F\x98\x80"sv, nullptr, "\xC3\xA9\xF0\x9F\x98\x80"sv},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectStrictThenLoose(c.bytes, c.strictError, c.loose);
    }
}

TEST(PostcardJSONDecoder, ASequenceCutByTheEndFailsEvenWhenLoose)
{
    for (unsigned options : {0u, 4u}) {
        const auto decoded = decode("[\"ab\xE2\x82", options);
        EXPECT_FALSE(decoded.value);
        EXPECT_EQ(decoded.message, "End of buffer reached while parsing UTF8 in \"\" string.");
        EXPECT_EQ(decoded.index, 4);
    }
}

struct EscapeCase {
    std::string_view escape;
    const char* strictError;
    std::string_view loose;
};

TEST(PostcardJSONDecoder, UnicodeEscapesFollowTheSurrogateAndCharacterRules)
{
    using namespace std::string_view_literals;
    const char* second = "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape "
                         "sequence.";
    const char* illegal = "Illegal \\u Unicode escape sequence.";
    const EscapeCase cases[] = {
        {"\\ud83d\\ude00", nullptr, "\xF0\x9F\x98\x80"},
        {"\\u00e9", nullptr, "\xC3\xA9"},
        {"\\u00E9\\n\\t\\\"\\\\\\/\\b\\f\\r", nullptr, "\xC3\xA9\n\t\"\\/\b\f\r"},
        {"\\ud800", second, "\xEF\xBF\xBD"},
        {"\\ud800x", second, "\xEF\xBF\xBDx"},
        {"\\udc00", illegal, "\xEF\xBF\xBD"},
        {"\\u0000", illegal, "\xEF\xBF\xBD"},
        {"\\ufdd0", illegal, "\xEF\xBF\xBD"},
        {"\\uffff", illegal, "\xEF\xBF\xBD"},
        // The second escape that is no low surrogate is read on its own.
        {"\\ud800\\u0041", illegal,
         "\xEF\xBF\xBD"
         "A"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.escape));
        expectStrictThenLoose(c.escape, c.strictError, c.loose);
    }
}

TEST(PostcardJSONDecoder, AnEscapedCharacterEqualsItsRawBytesAlsoAsAKey)
{
    const auto decoded = decode("{\"caf\\u00e9\": \"\\u00e9\", \"x\": \"\xC3\xA9\"}");
    ASSERT_TRUE(decoded.value) << decoded.message;
    EXPECT_EQ((*decoded.value)["x"], (*decoded.value)["caf\xC3\xA9"]);
}

}  // namespace
