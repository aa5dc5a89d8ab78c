#include "services/MailText.h"
#include "services/MailAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(MailAddressTest, OneAddressIsTakenAndAnythingElseIsRefusedNamingTheField)
{
    struct Case {
        const char* text;
        const char* address;  // null: refused
        const char* displayName;
    } cases[] = {
        {"friend@example.test", "friend@example.test", ""},
        {"  Jane Doe <jane.doe+photos@mail.example.test> ", "jane.doe+photos@mail.example.test", "Jane Doe"},
        {"\"Doe, Jane\" <jane@example.test>", "jane@example.test", "Doe, Jane"},
        {"a@example.test, b@example.test", nullptr, ""},
        {"a@example.test\r\nBcc: x@example.test", nullptr, ""},
        {"a@example.test\n", nullptr, ""},
        {"no-at-sign", nullptr, ""},
        {"two@at@example.test", nullptr, ""},
        {"a@-bad-.test", nullptr, ""},
        {"Jane <jane@example.test", nullptr, ""},
        {"Ja<ne <jane@example.test>", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = svc::parseMailAddress(c.text, "Cc");
        ASSERT_EQ(parsed.ok(), c.address != nullptr);
        if (parsed.ok()) {
            EXPECT_EQ(parsed->address, c.address);
            EXPECT_EQ(parsed->displayName, c.displayName);
        } else {
            EXPECT_NE(parsed.error().localizedDescription().find("The Cc field"), std::string::npos);
            EXPECT_EQ(parsed.error().localizedDescription().find('\n'), std::string::npos);
        }
    }
}

TEST(MailAddressTest, AListSplitsAtCommasOutsideQuotesAndRefusesOneBadEntry)
{
    auto list = svc::parseMailAddressList("a@example.test, \"Doe, J\" <j@example.test>,, ", "To");
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].headerForm(), "\"Doe, J\" <j@example.test>");
    EXPECT_FALSE(svc::parseMailAddressList("a@example.test, nonsense", "To").ok());
}

TEST(MailTextTest, HeaderValuesStayOnOneLineAndNonASCIIIsEncoded)
{
    EXPECT_EQ(svc::foldToOneLine("Hi\r\nBcc: x@example.test"), "Hi Bcc: x@example.test");
    EXPECT_EQ(svc::foldToOneLine("a\tb\x7f"), "a b ");
    EXPECT_EQ(svc::encodeHeaderValue("Lumetra Preset Code"), "Lumetra Preset Code");
    std::string mixed(30, 'x');
    mixed.append("ü").append(30, 'y');
    const std::string encoded = svc::encodeHeaderValue(mixed);
    EXPECT_EQ(encoded,
              "=?UTF-8?B?eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4w7x5eXl5eXl5eXl5eXl5?= "
              "=?UTF-8?B?eXl5eXl5eXl5eXl5eXl5eXk=?=");
    // A two-byte character straddling the 45-byte boundary moves whole to the next word.
    std::string straddling(44, 'x');
    straddling.append("é");
    EXPECT_EQ(svc::encodeHeaderValue(straddling),
              "=?UTF-8?B?eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHg=?= =?UTF-8?B?w6k=?=");
}

TEST(MailTextTest, AnHTMLBodyReadsAsTextWithItsLinks)
{
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<body>Made with <a href=\"https://s.example.test/x\">Lumetra</a></body>",
         "Made with Lumetra (https://s.example.test/x)"},
        {"<p>One</p><p>Two<br>Three &amp; &lt;four&gt; &#8364;&#x21;</p>", "One\nTwo\nThree & <four> €!"},
        {"<html><head><title>t</title><style>p{}</style></head><body>  spread\n  out  </body></html>", "spread out"},
        {"<a href='https://a.test/'>https://a.test/</a>", "https://a.test/"},
        {"fish &chips; &bogus", "fish &chips; &bogus"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svc::plainTextFromHTML(c.html), c.text) << c.html;
}

TEST(MailTextTest, TheDateIsRFC5322InUTC)
{
    EXPECT_EQ(svc::mailDate(fnd::Date::fromTimeIntervalSince1970(1797146469)), "Sun, 13 Dec 2026 07:21:09 +0000");
}

}  // namespace
