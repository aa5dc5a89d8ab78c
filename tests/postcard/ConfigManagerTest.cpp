#include "foundation/RunLoop.h"
#include "foundation/Utf16.h"
#include "postcard/session/PCConfigManager.h"

#include <gtest/gtest.h>

namespace {

std::string linesOfText(int count, const std::string& last = "Line")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\n" : "") + (i == count ? last : "Line " + std::to_string(i));
    return text;
}

struct PriceCase {
    const char* name;
    fnd::Value value;
    float price;
};

TEST(PostcardConfigManager, PricesTakeNumbersAndNumericTextOnly)
{
    const PriceCase cases[] = {
        {"number", fnd::Value(1.25), 1.25f},   {"integer", fnd::Value(2), 2.0f},
        {"text", fnd::Value("1.49"), 1.49f},   {"list", fnd::Value::array({fnd::Value(3.0)}), 0.99f},
        {"words", fnd::Value("cheap"), 0.99f}, {"empty text", fnd::Value(""), 0.99f},
        {"absent", fnd::Value(), 0.99f},       {"text and more", fnd::Value("1.5 USD"), 0.99f},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = PCConfigManager::initWithApplicationKey("K");
        config->updatePrice(c.value);
        config->updatePriceInternational(c.value);
        EXPECT_FLOAT_EQ(config->price(), c.price);
        EXPECT_FLOAT_EQ(config->priceInternational(), c.price == 0.99f ? 1.99f : c.price);
    }
}

TEST(PostcardConfigManager, TwelveLinesFitThirteenDoNot)
{
    EXPECT_TRUE(PCConfigManager::_messageIsUnderLengthConstraints(""));
    EXPECT_TRUE(PCConfigManager::_messageIsUnderLengthConstraints(linesOfText(12)));
    EXPECT_FALSE(PCConfigManager::_messageIsUnderLengthConstraints(linesOfText(13)));
    // Word wrap counts: one long paragraph of many lines does not fit.
    std::string paragraph;
    for (int i = 0; i < 200; ++i)
        paragraph += "word ";
    EXPECT_FALSE(PCConfigManager::_messageIsUnderLengthConstraints(paragraph));
}

struct DeletionCase {
    const char* text;
    const char* left;
};

TEST(PostcardConfigManager, ShorteningDeletesWholeCodePoints)
{
    const DeletionCase cases[] = {
        {"abcdef", "abc"},
        {"abcd\xC3\xA9", "ab"},  // "é" is one character
        {"a\xF0\x9F\x98\x80"
         "bc",
         "a"},  // so is an emoji
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"ab", ""},
        {"", ""},
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PCConfigManager::messageByDeletingLastCharacters(c.text), c.left);
    }
}

TEST(PostcardConfigManager, AMessageTooLongIsShortenedInTheBackgroundUntilItFits)
{
    for (const std::string& last :
         {std::string("Lin\xC3\xA9 \xC3\xA9t\xC3\xA9"), std::string("x\xF0\x9F\x98\x80yz\xF0\x9F\x98\x80")}) {
        SCOPED_TRACE(last);
        auto config = PCConfigManager::initWithApplicationKey("K");
        const std::string message = linesOfText(13, last);
        config->updateMessage(message);
        EXPECT_FALSE(config->message());
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return config->message().has_value(); }, 20));
        const std::string& shortened = *config->message();
        EXPECT_TRUE(PCConfigManager::_messageIsUnderLengthConstraints(shortened));
        EXPECT_TRUE(fnd::isValidUtf8(shortened));
        EXPECT_TRUE(message.starts_with(shortened));
        EXPECT_LT(shortened.size(), message.size());
        // Twelve lines and a bit of the thirteenth at most.
        EXPECT_GE(std::count(shortened.begin(), shortened.end(), '\n'), 11);
    }
    auto config = PCConfigManager::initWithApplicationKey("K");
    config->updateMessage(linesOfText(3));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return config->message().has_value(); }, 20));
    EXPECT_EQ(config->message(), linesOfText(3));
}

}  // namespace
