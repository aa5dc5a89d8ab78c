#include "PromoboardSDK/views/PMSDKGradientButton.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "support/ReferenceImage.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const ui::Rect kButtonFrame(0, 0, 100, 30);
const ui::Color kBackdrop = ui::Color::rgba(0.2f, 0.4f, 0.6f, 1);

fnd::Value hostColors()
{
    return fnd::Value::array({fnd::Value::array({0.2, 0.4, 0.9, 1.0}), fnd::Value::array({0.05, 0.1, 0.4, 1.0})});
}

class PMSDKGradientButtonTest : public ::testing::Test {
protected:
    // The button on a plain backdrop, in the driver's window.
    std::shared_ptr<PMSDKGradientButton> place(std::shared_ptr<PMSDKGradientButton> button)
    {
        auto backdrop = std::make_shared<ui::View>(ui::Rect(0, 0, 200, 60));
        backdrop->setBackgroundColor(kBackdrop);
        driver.window().addSubview(backdrop);
        driver.window().addSubview(button);
        return button;
    }
    gfx::ImageRef shot() { return driver.render()->cropped(kButtonFrame); }
    std::vector<uint8_t> pixels() { return shot()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst); }
    // 0xAARRGGBB at a window point.
    uint32_t at(ui::Float x, ui::Float y) { return driver.pixelAt(ui::Point{x, y}); }

    ui::HeadlessDriver driver;
};

uint32_t packed(const ui::Color& c)
{
    auto byte = [](float v) { return uint32_t(std::lround(v * 255)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The outline's colour, allowing for a sliver of coverage lost at its edge.
bool isMagenta(uint32_t argb)
{
    return (argb >> 16 & 0xff) > 0xf0 && (argb >> 8 & 0xff) < 0x10 && (argb & 0xff) > 0xf0;
}

TEST_F(PMSDKGradientButtonTest, TheUsedStylesLookAsTheirReferencesNormalAndPressed)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<PMSDKGradientButton>()> make;
    } cases[] = {
        {"close",
         [] {
             auto b = std::make_shared<PMSDKGradientButton>(kButtonFrame);
             b->useCloseButtonStyle();
             return b;
         }},
        {"feedback",
         [] {
             auto b = std::make_shared<PMSDKGradientButton>(kButtonFrame);
             b->useFooterStyleNewFeedback();
             return b;
         }},
        {"custom",
         [] {
             auto b = std::make_shared<PMSDKGradientButton>(kButtonFrame);
             b->useCustomStyle(hostColors());
             return b;
         }},
        {"white",
         [] {
             // Decoded without colours: the white style with the decoded outline.
             fnd::KeyedArchiver empty;
             auto data = empty.finishEncoding();
             auto coder = fnd::KeyedUnarchiver::forReadingWithData(data.value());
             auto b = PMSDKGradientButton::initWithCoder(coder.value());
             b->setFrame(kButtonFrame);
             return b;
         }},
    };
    for (const Case& c : cases) {
        for (bool pressed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pressed ? " pressed" : " normal"));
            auto button = place(c.make());
            button->setTitle("Send");
            button->setHighlighted(pressed);
            testing_support::expectMatchesReferenceImage(*shot(),
                                                         std::string("PromoboardSDK/gradient_button_") + c.name +
                                                             (pressed ? "_pressed" : "_normal") + ".png");
            button->removeFromSuperview();
        }
    }
}

TEST_F(PMSDKGradientButtonTest, TheCustomStyleShowsNoFillWhilePressed)
{
    auto button = place(std::make_shared<PMSDKGradientButton>(kButtonFrame));
    button->useCustomStyle(hostColors());
    EXPECT_NE(at(50, 15), packed(kBackdrop));
    button->setHighlighted(true);
    button->setNeedsDisplay();
    EXPECT_EQ(at(50, 15), packed(kBackdrop));
    EXPECT_EQ(at(10, 15), packed(kBackdrop));
}

TEST_F(PMSDKGradientButtonTest, ColoursChangedAfterTheFirstPaintKeepTheOldGradient)
{
    auto button = place(std::make_shared<PMSDKGradientButton>(kButtonFrame));
    button->useFooterStyleNewFeedback();
    const auto first = pixels();
    const uint32_t middle = at(50, 15);

    button->setNormalGradientColors({ui::Color::rgba(0, 0, 1), ui::Color::rgba(0, 0, 1)});
    button->setNeedsDisplay();
    EXPECT_EQ(pixels(), first);
    EXPECT_EQ(at(50, 15), middle);

    // A button painted first with those colours shows them.
    auto blue = std::make_shared<PMSDKGradientButton>(ui::Rect(100, 0, 100, 30));
    blue->useFooterStyleNewFeedback();
    blue->setNormalGradientColors({ui::Color::rgba(0, 0, 1), ui::Color::rgba(0, 0, 1)});
    driver.window().addSubview(blue);
    EXPECT_EQ(at(150, 15), 0xff0000ffu);
}

TEST_F(PMSDKGradientButtonTest, TheOutlineIsWholeDeviceSteps)
{
    const double k = 0.5 * (100 / 99.5 + 1);
    struct Case {
        ui::Float weight;
        double painted;
    } cases[] = {{0.6f, 1 / k}, {1.0f, 1 / k}, {1.6f, 2 / k}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        EXPECT_NEAR(PMSDKGradientButton::paintedStrokeWidth(c.weight, 100), c.painted, 1e-6);
    }

    // Weight 0 paints no outline, whatever its colour.
    auto plain = place(std::make_shared<PMSDKGradientButton>(kButtonFrame));
    plain->useSimpleOrangeStyle();
    const auto withoutOutline = pixels();
    plain->setStrokeColor(ui::Color::rgba(1, 0, 1));
    plain->setNeedsDisplay();
    EXPECT_EQ(pixels(), withoutOutline);
    // ...and a weight paints one in that colour along the edge.
    plain->setStrokeWeight(1.6f);
    plain->setNeedsDisplay();
    EXPECT_TRUE(isMagenta(at(50, 0.5f))) << std::hex << at(50, 0.5f);
    EXPECT_TRUE(isMagenta(at(0.5f, 15))) << std::hex << at(0.5f, 15);
}

TEST_F(PMSDKGradientButtonTest, TheIconSitsLeftOfTheTitleAtPositionOneAndRightOtherwise)
{
    auto bitmap =
        gfx::Bitmap::create(24, 24, gfx::AlphaInfo::PremultipliedFirst, std::vector<uint8_t>(24 * 24 * 4, 0xff));
    ASSERT_TRUE(bitmap.ok());
    const gfx::ImageRef image = gfx::Image::make(bitmap.value());
    for (int64_t position : {1, 0, 2}) {
        SCOPED_TRACE(position);
        auto button = place(std::make_shared<PMSDKGradientButton>(ui::Rect(0, 0, 160, 30)));
        button->useCloseButtonStyle();
        button->setTitle("Feedback");
        button->setIconWithImage(image, position);
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->scale(), 2);
        EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->size(), (ui::Size{12, 12}));
        const ui::Rect icon = button->imageView()->frame();
        const ui::Rect title = button->titleLabel()->frame();
        EXPECT_GE(title.width(), button->titleLabel()->sizeThatFits(ui::Size{}).width) << "the title is cut";
        if (position == 1)
            EXPECT_LE(icon.midX(), title.minX()) << "icon " << icon.midX() << ", title from " << title.minX();
        else
            EXPECT_GE(icon.midX(), title.maxX()) << "icon " << icon.midX() << ", title to " << title.maxX();
        button->removeFromSuperview();
    }
}

TEST_F(PMSDKGradientButtonTest, AButtonTooNarrowForItsOutlinePaintsNothing)
{
    for (const ui::Rect frame : {ui::Rect(0, 0, 0.5f, 30), ui::Rect(0, 0, 100, 0.25f)}) {
        auto sliver = place(std::make_shared<PMSDKGradientButton>(frame));
        sliver->useWhiteStyle();
        sliver->setStrokeWeight(1);
        sliver->setStrokeColor(ui::Color::rgba(1, 0, 1));
        EXPECT_EQ(at(0.25f, 0.1f), packed(kBackdrop));
        sliver->removeFromSuperview();
    }
}

class CountingButton : public PMSDKGradientButton {
public:
    using PMSDKGradientButton::PMSDKGradientButton;
    void drawRect(const ui::Rect& rect) override
    {
        ++paints;
        PMSDKGradientButton::drawRect(rect);
    }
    int paints = 0;
};

TEST_F(PMSDKGradientButtonTest, PaintsAgainATenthOfASecondAfterATouchEnds)
{
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "ended");
        auto button = std::make_shared<CountingButton>(kButtonFrame);
        button->useWhiteStyle();
        place(button);
        driver.render();
        driver.touchDown(ui::Point{50, 15});
        driver.render();
        EXPECT_EQ(button->paints, 2);
        if (cancelled)
            driver.touchCancel();
        else
            driver.touchUp(ui::Point{50, 15});
        driver.render();
        const int afterTouch = button->paints;
        EXPECT_EQ(afterTouch, 3);
        driver.advance(0.09);
        driver.render();
        EXPECT_EQ(button->paints, afterTouch);
        driver.advance(0.011);
        driver.render();
        EXPECT_EQ(button->paints, afterTouch + 1);
        button->removeFromSuperview();
    }
}

TEST_F(PMSDKGradientButtonTest, TheUnusedStylesSetTheirTablesColours)
{
    struct Case {
        const char* name;
        void (PMSDKGradientButton::*use)();
        size_t normalStops, pressedStops;
        ui::Color firstNormal;
        ui::Float firstNormalLocation;
        ui::Color firstPressed;
        ui::Float radius;
        ui::Color title;
    } cases[] = {
        {"footer", &PMSDKGradientButton::useFooterStyle, 5, 4, ui::Color::gray(0.2f), 1, ui::Color::gray(0.199f), 4.5f,
         ui::Color::white()},
        {"footer orange", &PMSDKGradientButton::useFooterStyleORANGE, 5, 4, ui::Color::gray(0.2f), 1,
         ui::Color::gray(0.199f), 4.5f, ui::Color::white()},
        {"footer backup", &PMSDKGradientButton::useFooterStyleBKUP, 4, 4, ui::Color::gray(0.364f), 1,
         ui::Color::gray(0.199f), 4.5f, ui::Color::white()},
        {"alert", &PMSDKGradientButton::useAlertStyle, 3, 4, ui::Color::rgba(0.283f, 0.32f, 0.414f), 0,
         ui::Color::black(), 7, ui::Color::white()},
        {"red delete", &PMSDKGradientButton::useRedDeleteStyle, 5, 5, ui::Color::rgba(0.667f, 0.15f, 0.152f), 0,
         ui::Color::rgba(0.467f, 0.009f, 0.005f), 9, ui::Color::white()},
        {"green confirm", &PMSDKGradientButton::useGreenConfirmStyle, 5, 5, ui::Color::rgba(0.15f, 0.667f, 0.152f), 0,
         ui::Color::rgba(0.009f, 0.467f, 0.005f), 9, ui::Color::white()},
        {"black", &PMSDKGradientButton::useBlackStyle, 4, 4, ui::Color::gray(0.154f), 0, ui::Color::gray(0.199f), 9,
         ui::Color::white()},
        {"white action sheet", &PMSDKGradientButton::useWhiteActionSheetStyle, 3, 7, ui::Color::gray(0.864f), 0,
         ui::Color::rgba(0.033f, 0.251f, 0.673f), 9, ui::Color::black()},
        {"black action sheet", &PMSDKGradientButton::useBlackActionSheetStyle, 4, 7, ui::Color::gray(0.154f), 0,
         ui::Color::rgba(0.033f, 0.251f, 0.673f), 9, ui::Color::white()},
        {"simple orange", &PMSDKGradientButton::useSimpleOrangeStyle, 2, 3, ui::Color::rgba(0.935f, 0.403f, 0.02f), 0,
         ui::Color::rgba(0.914f, 0.309f, 0), 9, ui::Color::white()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = std::make_shared<PMSDKGradientButton>(kButtonFrame);
        ((*button).*c.use)();
        ASSERT_EQ(button->normalGradientColors().size(), c.normalStops);
        ASSERT_EQ(button->normalGradientLocations().size(), c.normalStops);
        ASSERT_EQ(button->highlightGradientColors().size(), c.pressedStops);
        ASSERT_EQ(button->highlightGradientLocations().size(), c.pressedStops);
        EXPECT_EQ(button->normalGradientColors()[0], c.firstNormal);
        EXPECT_EQ(button->normalGradientLocations()[0], c.firstNormalLocation);
        EXPECT_EQ(button->highlightGradientColors()[0], c.firstPressed);
        EXPECT_EQ(button->cornerRadius(), c.radius);
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), c.title);
    }
}

TEST_F(PMSDKGradientButtonTest, TheCoderKeepsTheFourGradientArraysUnderTheirKeys)
{
    auto button = std::make_shared<PMSDKGradientButton>(kButtonFrame);
    button->useAlertStyle();
    auto data = fnd::KeyedArchiver::archivedDataWithRootObject(*button);
    ASSERT_TRUE(data.ok()) << data.error().localizedDescription();
    const std::string text(data->begin(), data->end());
    for (const char* key :
         {"normalGradientColors", "normalGradientLocations", "highlightGradientColors", "highlightGradientLocations"})
        EXPECT_NE(text.find(std::string("<key>") + key + "</key>"), std::string::npos) << key;

    auto decoded = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<PMSDKGradientButton>(data.value());
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
    const auto& copy = *decoded.value();
    EXPECT_EQ(copy.normalGradientColors(), button->normalGradientColors());
    EXPECT_EQ(copy.normalGradientLocations(), button->normalGradientLocations());
    EXPECT_EQ(copy.highlightGradientColors(), button->highlightGradientColors());
    EXPECT_EQ(copy.highlightGradientLocations(), button->highlightGradientLocations());
    // Decoding gives the outline its fixed look and keeps decoded colours.
    EXPECT_EQ(copy.strokeWeight(), 1);
    EXPECT_EQ(copy.strokeColor(), ui::Color::rgba(0.076f, 0.103f, 0.195f, 1));
    EXPECT_FALSE(copy.isOpaque());
    EXPECT_EQ(copy.cornerRadius(), 0);
}

TEST_F(PMSDKGradientButtonTest, ADecodedButtonWithoutColoursIsWhiteAndDamagedColoursAreAnError)
{
    fnd::KeyedArchiver locationsOnly;
    locationsOnly.encodeValue(fnd::Value::array({0.0, 1.0}), "normalGradientLocations");
    auto coder = fnd::KeyedUnarchiver::forReadingWithData(locationsOnly.finishEncoding().value());
    auto white = PMSDKGradientButton::initWithCoder(coder.value());
    auto reference = std::make_shared<PMSDKGradientButton>();
    reference->useWhiteStyle();
    EXPECT_EQ(white->normalGradientColors(), reference->normalGradientColors());
    EXPECT_EQ(white->normalGradientLocations(), reference->normalGradientLocations());
    EXPECT_EQ(white->cornerRadius(), 9);
    EXPECT_TRUE(coder->finishDecoding().ok());

    for (const fnd::Value& damaged :
         {fnd::Value("red"), fnd::Value::array({fnd::Value::array({1.0, 0.0, 0.0, 1.0}), fnd::Value("blue")}),
          fnd::Value::array({fnd::Value::array({1.0, 0.0, 0.0})})}) {
        fnd::KeyedArchiver archiver;
        archiver.encodeValue(damaged, "highlightGradientColors");
        auto reader = fnd::KeyedUnarchiver::forReadingWithData(archiver.finishEncoding().value());
        PMSDKGradientButton::initWithCoder(reader.value());
        const auto result = reader->finishDecoding();
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().localizedDescription().find("highlightGradientColors"), std::string::npos);
    }
}

}  // namespace
