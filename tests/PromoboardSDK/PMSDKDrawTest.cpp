#include "PromoboardSDK/views/PMSDKDraw.h"

#include "graphics/BitmapContext.h"
#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Draws into a fresh 40 x 40 image context and returns its pixels.
template <class F>
std::vector<uint8_t> drawn(F&& draw)
{
    EXPECT_TRUE(gfx::beginImageContext(ui::Size{40, 40}));
    draw(*gfx::currentContext());
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

uint32_t pixel(const std::vector<uint8_t>& pixels, int x, int y)
{
    const size_t i = (size_t(y) * 40 + size_t(x)) * 4;
    return uint32_t(pixels[i]) << 24 | uint32_t(pixels[i + 1]) << 16 | uint32_t(pixels[i + 2]) << 8 | pixels[i + 3];
}

TEST(PMSDKDraw, ReadsTheHostsColoursAndSkipsEverythingElse)
{
    struct Case {
        const char* name;
        fnd::Value colors;
        std::vector<ui::Color> expected;
    } cases[] = {
        {"an empty array", fnd::Value::array(), {}},
        {"no colours", fnd::Value::array({"red", 3, fnd::Value::array({1.0, 0.0, 0.0})}), {}},
        {"no array", fnd::Value("red"), {}},
        {"mixed",
         fnd::Value::array({fnd::Value::array({1.0, 0.0, 0.0, 1.0}), "x", fnd::Value::array({0.5, 0.25}),
                            fnd::Value::array({true, false})}),
         {ui::Color::rgba(1, 0, 0, 1), ui::Color::gray(0.5f, 0.25f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PMSDKDraw::getCGColorArrayFromUIColors(c.colors), c.expected);
    }
    const ui::Color colour = ui::Color::rgba(0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(PMSDKDraw::colorFromValue(PMSDKDraw::valueFromColor(colour)), colour);
}

TEST(PMSDKDraw, FillsRectanglesSquareOrRoundedAndNothingWithoutAColour)
{
    const ui::Color red = ui::Color::rgba(1, 0, 0, 1);
    EXPECT_EQ(drawn([&](gfx::BitmapContext&) { PMSDKDraw::drawRect(ui::Rect(0, 0, 40, 40), nullptr, 0); }),
              std::vector<uint8_t>(40 * 40 * 4, 0));

    const auto square = drawn([&](gfx::BitmapContext&) { PMSDKDraw::drawRect(ui::Rect(10, 10, 20, 20), &red, 0); });
    EXPECT_EQ(pixel(square, 10, 10), 0xffff0000u);
    EXPECT_EQ(pixel(square, 29, 29), 0xffff0000u);
    EXPECT_EQ(pixel(square, 30, 30), 0u);

    const auto rounded = drawn([&](gfx::BitmapContext&) { PMSDKDraw::drawRect(ui::Rect(0, 0, 40, 40), &red, 9); });
    EXPECT_EQ(pixel(rounded, 0, 0), 0u);
    EXPECT_EQ(pixel(rounded, 39, 39), 0u);
    EXPECT_EQ(pixel(rounded, 20, 20), 0xffff0000u);
    EXPECT_EQ(pixel(rounded, 20, 1), 0xffff0000u);

    const auto plain =
        drawn([&](gfx::BitmapContext&) { PMSDKDraw::drawRectangleWithRect(ui::Rect(0, 0, 10, 10), 0, 0, 1, 1); });
    EXPECT_EQ(pixel(plain, 5, 5), 0xff0000ffu);
    EXPECT_EQ(pixel(plain, 10, 10), 0u);
}

TEST(PMSDKDraw, TheRoundedPathLiesHalfAPointInsideWithArcCorners)
{
    const auto filled = drawn([](gfx::BitmapContext& context) {
        context.setFillColor(ui::Color::white());
        PMSDKDraw::addRoundedRectToPath(context, ui::Rect(0, 0, 40, 40), 10);
        context.fillPath();
    });
    // The edges run along x = 0.5 and 39.5: half the border pixels' width.
    EXPECT_EQ(pixel(filled, 0, 20) >> 24, 0x80u);
    EXPECT_EQ(pixel(filled, 39, 20) >> 24, 0x80u);
    EXPECT_EQ(pixel(filled, 1, 20), 0xffffffffu);
    // A corner of radius 10 leaves its outer third empty.
    EXPECT_EQ(pixel(filled, 2, 2), 0u);
    EXPECT_EQ(pixel(filled, 8, 8), 0xffffffffu);

    // Radius 0 gives square corners, still half a point in.
    const auto square = drawn([](gfx::BitmapContext& context) {
        context.setFillColor(ui::Color::white());
        PMSDKDraw::addRoundedRectToPath(context, ui::Rect(0, 0, 40, 40), 0);
        context.fillPath();
    });
    EXPECT_EQ(pixel(square, 1, 1), 0xffffffffu);
    EXPECT_EQ(pixel(square, 0, 0) >> 24, 0x40u);
}

TEST(PMSDKDraw, RoundsAViewsCornersAndClipsItsContent)
{
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 40, 40));
    PMSDKDraw::addRoundedCornerToImage(*view, 6);
    EXPECT_EQ(view->layer().cornerRadius(), 6);
    EXPECT_TRUE(view->layer().masksToBounds());
}

TEST(PMSDKDraw, DrawsMacRomanTextWithItsBaselineAtTheOrigin)
{
    const gfx::Font font = gfx::Font::named("Helvetica", 14);
    const auto expected = drawn([&](gfx::BitmapContext& context) {
        context.setFillColor(ui::Color::rgba(0, 0, 1, 1));
        gfx::drawText(context, "Caf\u00e9", ui::Point{2, 30 - font.ascender()}, font);
    });
    const auto text = drawn([](gfx::BitmapContext&) {
        PMSDKDraw::drawText("Caf\x8e", "Helvetica", 14, 0, 0, 1, 1, ui::Rect(2, 30, 36, 10));
    });
    EXPECT_NE(expected, std::vector<uint8_t>(40 * 40 * 4, 0));
    EXPECT_EQ(text, expected);
}

TEST(PMSDKDraw, MakesATransitionOfThatLengthKindAndDirection)
{
    const PMSDKDraw::Transition transition = PMSDKDraw::transitionWithDuration(0.4, "push", "fromRight");
    EXPECT_EQ(transition.duration, 0.4);
    EXPECT_EQ(transition.timing, ui::ViewAnimationCurve::EaseInOut);
    EXPECT_EQ(transition.type, "push");
    EXPECT_EQ(transition.subtype, "fromRight");
}

}  // namespace
