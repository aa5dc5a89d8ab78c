#include "PromoboardSDK/service/PMSDKConfig.h"

#include "PromoTestSupport.h"

#include "uikit/Device.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using promo_test::PhoneIdiom;

class PMSDKConfigTest : public testing::Test {
protected:
    void SetUp() override { PMSDKConfig::sharedInstance().resetForTesting(); }
    void TearDown() override { PMSDKConfig::sharedInstance().resetForTesting(); }
};

TEST_F(PMSDKConfigTest, FieldsStartAsDesigned)
{
    const PMSDKConfig& config = PMSDKConfig::sharedInstance();
    EXPECT_EQ(config.style(), "kPMSDKStyleDefault");
    EXPECT_EQ(config.PromoserveAPIkey(), "");
    EXPECT_TRUE(config.customKeyValuePairs().isNull());
    EXPECT_TRUE(config.gradients().isNull());
    EXPECT_TRUE(config.customTriggers().empty());
    EXPECT_TRUE(config.dataValues().empty());
    EXPECT_FALSE(config.handleBadgeCount());
    EXPECT_FALSE(config.isDisplayed());
    EXPECT_EQ(config.prevBadgeCounter(), 0);
    EXPECT_TRUE(config.emailModifiable());
    EXPECT_TRUE(config.showSendFeedbackButton());
    EXPECT_FALSE(config.paused());
    EXPECT_TRUE(config.applicationDelegate().expired());
    EXPECT_EQ(config.config().size(), 20u);
}

// What a style request leaves, on a pad and on a phone.
TEST_F(PMSDKConfigTest, StylesByDevice)
{
    struct Case {
        bool phone;
        const char* request;
        const char* style;
        float headerHeight, borderWidth;
    };
    const Case cases[] = {
        {true, "kPMSDKStyleFullSCreen", "kPMSDKStyleFullSCreen", 44, 0},
        {true, "kPMSDKStyleFullScreen", "kPMSDKStyleDefault", 20, 8},
        {true, "kPMSDKStyleDefault", "kPMSDKStyleDefault", 20, 8},
        {true, "anything", "kPMSDKStyleDefault", 20, 8},
        {false, "kPMSDKStyleFullSCreen", "kPMSDKStyleDefault", 20, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.phone ? " on a phone" : " on a pad"));
        std::optional<PhoneIdiom> phone;
        if (c.phone)
            phone.emplace();
        EXPECT_EQ(PMSDKConfig::isIPad(), !c.phone);
        PMSDKConfig::sharedInstance().setStyle(c.request);
        EXPECT_EQ(PMSDKConfig::sharedInstance().style(), c.style);
        EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kAFheaderHeight"), c.headerHeight);
        EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kAFborderWidth"), c.borderWidth);
        PMSDKConfig::sharedInstance().resetForTesting();
    }
}

TEST_F(PMSDKConfigTest, InitWithConfigTypeLoadsTheTableButKeepsTheStyleOnAPhone)
{
    {
        PhoneIdiom phone;
        PMSDKConfig::initWithConfigType(PMSDKConfig::kStyleFullScreen);
        EXPECT_EQ(PMSDKConfig::sharedInstance().style(), "kPMSDKStyleDefault");
        EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kAFpanelWidth"), 1);
        EXPECT_EQ(PMSDKConfig::alignmentFromKey("kAFheaderTextAlign"), ui::TextAlignment::Center);
        EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kPMHeaderBackgroundGradient1"), 0.2784f);
    }
    PMSDKConfig::initWithConfigType(PMSDKConfig::kStyleFullScreen);
    EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kAFpanelWidth"), 0.92f);
    EXPECT_EQ(PMSDKConfig::alignmentFromKey("kAFheaderTextAlign"), ui::TextAlignment::Left);
}

TEST_F(PMSDKConfigTest, LookupsOfMissingAndOddValues)
{
    EXPECT_FLOAT_EQ(PMSDKConfig::floatFromKey("kPMHeaderBackgroundGradient1"), 0);
    EXPECT_EQ(PMSDKConfig::stringFromKey("kNoSuchKey"), "");
    EXPECT_TRUE(PMSDKConfig::objectFromKey("kNoSuchKey").isNull());
    EXPECT_EQ(PMSDKConfig::stringFromKey("kPMCellFontName"), "Helvetica Neue");
    EXPECT_EQ(PMSDKConfig::objectFromKey("kPMCellHeight"), fnd::Value(72.0));
    EXPECT_EQ(PMSDKConfig::alignmentFromKey("kNoSuchKey"), ui::TextAlignment::Left);
}

TEST_F(PMSDKConfigTest, AlignmentsOutsideLeftToRightAreLeft)
{
    // The tables hold only 0 and 1; the style a later answer installs may hold anything.
    const std::pair<float, ui::TextAlignment> cases[] = {
        {3, ui::TextAlignment::Left},   {-1, ui::TextAlignment::Left}, {2, ui::TextAlignment::Right},
        {1, ui::TextAlignment::Center}, {0, ui::TextAlignment::Left},
    };
    for (const auto& [stored, alignment] : cases) {
        PMSDKConfig::sharedInstance().setConfig({{"kAFheaderTextAlign", fnd::Value(stored)}});
        EXPECT_EQ(PMSDKConfig::alignmentFromKey("kAFheaderTextAlign"), alignment) << stored;
    }
}

// Run under the thread sanitizer: the facade's queue and the main thread
// use the configuration at once.
TEST_F(PMSDKConfigTest, ConcurrentUseIsNoRace)
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&config, t] {
            for (int i = 0; i < 200; ++i) {
                config.setStyle(i % 2 ? PMSDKConfig::kStyleFullScreen : PMSDKConfig::kStyleDefault);
                config.setPromoserveAPIkey("key" + std::to_string(t));
                config.setIsDisplayed(i % 2 == 0);
                config.setPrevBadgeCounter(i);
                config.setDataValue("k" + std::to_string(i % 3), fnd::Value(i));
                EXPECT_EQ(PMSDKConfig::stringFromKey("kAFheaderFontName"), "HelveticaNeue-Bold");
                EXPECT_FALSE(config.PromoserveAPIkey().empty());
                EXPECT_LE(config.dataValues().size(), 3u);
                EXPECT_GE(config.prevBadgeCounter(), 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(config.style(), "kPMSDKStyleDefault");
}

}  // namespace
