#include "PromoboardSDK/views/PMGradientLabel.h"
#include "PromoboardSDK/views/PMSDKLabelVerticalAlign.h"

#include "uikit/DrawnView.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A font whose one line is 20 points high.
ui::Font twentyHighFont()
{
    for (ui::Float size = 10; size < 30; size += 0.5f) {
        const ui::Font font = ui::Font::systemFont(size);
        if (std::ceil(font.lineHeight()) == 20)
            return font;
    }
    ADD_FAILURE() << "no font size gives a 20-point line";
    return ui::Font::systemFont(17);
}

TEST(PMSDKLabelVerticalAlign, PutsTheTextAtTheTopMiddleOrBottom)
{
    auto label = std::make_shared<PMSDKLabelVerticalAlign>(ui::Rect(0, 0, 100, 50));
    label->setFont(twentyHighFont());
    label->setText("Offer");
    EXPECT_EQ(label->verticalAlignment(), PMSDKLabelVerticalAlign::kVerticalAlignmentMiddle);
    struct Case {
        int64_t alignment;
        ui::Float y;
    } cases[] = {{0, 0}, {1, 15}, {2, 30}, {3, 15}, {-1, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        label->setVerticalAlignment(c.alignment);
        const ui::Rect text = label->textRectForBounds(label->bounds(), 1);
        EXPECT_EQ(text.height(), 20);
        EXPECT_EQ(text.origin.y, c.y);
    }
}

TEST(PMSDKLabelVerticalAlign, DrawsWhereItsTextRectangleSaysKeepingTheAlignment)
{
    ui::HeadlessDriver driver;
    auto top = std::make_shared<PMSDKLabelVerticalAlign>(ui::Rect(0, 0, 100, 50));
    top->setFont(twentyHighFont());
    top->setText("Offer");
    top->setTextAlignment(ui::TextAlignment::Right);
    top->setVerticalAlignment(PMSDKLabelVerticalAlign::kVerticalAlignmentTop);
    driver.window().addSubview(top);
    auto rowHasInk = [&](ui::Float y) {
        for (ui::Float x = 0; x < 100; ++x)
            if (driver.pixelAt(ui::Point{x + 0.5f, y + 0.5f}) != 0xffffffffu)
                return true;
        return false;
    };
    auto columnHasInk = [&](ui::Float x) {
        for (ui::Float y = 0; y < 50; ++y)
            if (driver.pixelAt(ui::Point{x + 0.5f, y + 0.5f}) != 0xffffffffu)
                return true;
        return false;
    };
    EXPECT_TRUE(rowHasInk(8));
    EXPECT_FALSE(rowHasInk(30));
    EXPECT_TRUE(columnHasInk(97));
    EXPECT_FALSE(columnHasInk(10));

    top->setVerticalAlignment(PMSDKLabelVerticalAlign::kVerticalAlignmentBottom);
    EXPECT_FALSE(rowHasInk(8));
    EXPECT_TRUE(rowHasInk(40));
}

TEST(PMGradientLabel, LaysItsGradientUnderAClearLabel)
{
    ui::HeadlessDriver driver;
    const ui::Rect frame(0, 0, 80, 20);
    auto badge = std::make_shared<PMGradientLabel>(
        frame, std::vector<ui::Color>{ui::Color::rgba(1, 0, 0), ui::Color::rgba(0, 0, 1)});
    driver.window().addSubview(badge);
    ASSERT_EQ(badge->subviews().size(), 2u);
    EXPECT_NE(dynamic_cast<ui::DrawnView*>(badge->subviews()[0].get()), nullptr);
    EXPECT_EQ(badge->subviews()[0]->frame(), frame);
    EXPECT_TRUE(badge->clipsToBounds());
    ASSERT_TRUE(badge->label());
    EXPECT_EQ(badge->subviews()[1], badge->label());
    EXPECT_EQ(badge->label()->frame(), frame);
    EXPECT_EQ(badge->label()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(badge->gradients().size(), 2u);
    // The first colour at the top, the last at the bottom.
    const uint32_t topPixel = driver.pixelAt(ui::Point{40, 0.5f});
    const uint32_t bottomPixel = driver.pixelAt(ui::Point{40, 19.5f});
    EXPECT_GT((topPixel >> 16) & 0xff, 0xf0u);
    EXPECT_LT(topPixel & 0xff, 0x10u);
    EXPECT_GT(bottomPixel & 0xff, 0xf0u);
    EXPECT_LT((bottomPixel >> 16) & 0xff, 0x10u);
}

TEST(PMGradientLabel, WithoutColoursHasOnlyTheLabelAndWithAFrameAloneNothing)
{
    auto plain = std::make_shared<PMGradientLabel>(ui::Rect(0, 0, 80, 20), std::vector<ui::Color>{});
    ASSERT_EQ(plain->subviews().size(), 1u);
    EXPECT_EQ(plain->subviews()[0], plain->label());
    EXPECT_FALSE(plain->clipsToBounds());

    auto bare = std::make_shared<PMGradientLabel>(ui::Rect(0, 0, 80, 20));
    EXPECT_TRUE(bare->subviews().empty());
    EXPECT_FALSE(bare->label());
}

}  // namespace
