#include "AmazingFacts/MessagesDB.h"

#include "foundation/Bundle.h"
#include "foundation/StringUtils.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace {

// Text as UTF-16 with a byte-order mark, in either byte order.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A bundle of its own for each test: the resources it writes, nothing else.
class MessagesDBTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedRoots_ = fnd::Bundle::main().resourceRoots();
        folder_ = testing_support::makeTempFolder("facts");
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override { fnd::Bundle::main().setResourceRoots(savedRoots_); }

    // A list loaded from the resource `name`.txt holding `bytes`, drawing
    // from a seeded generator (or `random`).
    MessagesDB load(const std::string& name, const std::string& bytes, MessagesDB::RandomSource random = {})
    {
        std::ofstream(folder_ + "/" + name + ".txt", std::ios::binary) << bytes;
        if (!random) {
            auto engine = std::make_shared<std::mt19937>(7);
            random = [engine] { return uint32_t((*engine)()); };
        }
        MessagesDB db(random);
        db.load_nf(name);
        return db;
    }

    static std::map<std::string, int> draws(MessagesDB& db, int count)
    {
        std::map<std::string, int> seen;
        for (int i = 0; i < count; ++i) {
            auto message = db.get_random_message();
            if (!message)
                return {};
            ++seen[message->m_msg];
        }
        return seen;
    }

    std::string folder_;
    std::vector<std::string> savedRoots_;
};

TEST_F(MessagesDBTest, EveryLineIsAnEntryAndTheFinalEmptyOneIsNeverDrawn)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
        MessagesDB db = load("three", utf16(u"one\ntwo\nthree\n", bigEndian));
        EXPECT_EQ(db.get_num_messages(), 4u);
        const auto seen = draws(db, 10000);
        EXPECT_EQ(seen.size(), 3u);
        for (const char* fact : {"one", "two", "three"})
            EXPECT_GT(seen.count(fact) ? seen.at(fact) : 0, 0) << fact;
    }
}

TEST_F(MessagesDBTest, AnyNewlineCharacterEndsALine)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"crlf", u"a\r\nb", {"a", "", "b"}},
        {"line-separator", u"a\u2028b", {"a", "b"}},
        {"paragraph-separator", u"a\u2029b\n", {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws from index 0 upwards: each entry but the last in turn.
        auto next = std::make_shared<uint32_t>(0);
        MessagesDB db = load(c.name, utf16(c.text, false), [next] { return (*next)++; });
        ASSERT_EQ(db.get_num_messages(), c.lines.size());
        for (size_t i = 0; i + 1 < c.lines.size(); ++i)
            EXPECT_EQ(db.get_random_message()->m_msg, c.lines[i]);
    }
}

TEST_F(MessagesDBTest, TheFilteredWordAfterASpaceIsNeverShown)
{
    MessagesDB db = load("filtered", utf16(u"plain\n\nSo SEX here\nsex first\n", false));
    const auto seen = draws(db, 10000);
    EXPECT_EQ(seen.count("So SEX here"), 0u);
    EXPECT_GT(seen.count("sex first"), 0u);
    EXPECT_GT(seen.count(""), 0u) << "an empty line inside the file is an empty fact";
    EXPECT_GT(seen.count("plain"), 0u);
}

TEST_F(MessagesDBTest, WithoutADrawableCleanEntryThereIsNoFact)
{
    MessagesDB missing([] { return 0u; });
    missing.load_nf("absent");
    EXPECT_EQ(missing.get_num_messages(), 0u);
    EXPECT_FALSE(missing.get_random_message());
    const std::pair<const char*, std::u16string> cases[] = {
        {"empty", u""},
        {"one-entry", u"lonely"},
        {"all-filtered", u"a sex\nb Sex\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(load(name, utf16(text, false)).get_random_message());
    }
    // Draws that keep landing on a filtered line still end, with a clean one.
    MessagesDB unlucky = load("unlucky", utf16(u"x sex\nclean\n", false), [] { return 0u; });
    auto message = unlucky.get_random_message();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->m_msg, "clean");
}

TEST(MessagesDBIndexTest, NextStringOfAtLeastThreeCharacters)
{
    const std::vector<std::string> strings{"ab", "abc", "x", "long"};
    EXPECT_EQ(MessagesDB::new_str_idx(strings, 0), 1);
    EXPECT_EQ(MessagesDB::new_str_idx(strings, 1), 3);
    EXPECT_EQ(MessagesDB::new_str_idx(strings, 3), -1);
    EXPECT_EQ(MessagesDB::new_str_idx(strings, -1), 1);
    // Length counts UTF-16 units: two emoji are four.
    EXPECT_EQ(MessagesDB::new_str_idx({"a", "\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7"}, 0), 1);
    EXPECT_EQ(MessagesDB::new_str_idx({"a", "\xC3\xA9\xC3\xA9"}, 0), -1);
}

TEST(MessagesDBBundleTest, TheShippedFactsAreManyAndClean)
{
    EXPECT_GE(MessagesDB().get_num_messages(), 101u);
    // Drawn in order, every entry but the final empty one comes up once.
    auto next = std::make_shared<uint32_t>(0);
    MessagesDB db([next] { return (*next)++; });
    db.load_nf(MessagesDB::kResourceName);
    ASSERT_GE(db.get_num_messages(), 101u);
    for (size_t i = 0; i + 1 < db.get_num_messages(); ++i) {
        auto message = db.get_random_message();
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->m_msg.empty()) << "entry " << i;
        EXPECT_FALSE(fnd::containsString(message->m_msg, "sex", fnd::kCaseInsensitiveSearch)) << message->m_msg;
    }
}

}  // namespace
