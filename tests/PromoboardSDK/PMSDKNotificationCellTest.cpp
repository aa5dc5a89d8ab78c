#include "PromoboardSDK/views/PMSDKNotificationCell.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMNotificationCellBackgroundView.h"

#include "PromoPictureTestSupport.h"
#include "PromoServiceTestSupport.h"

#include "support/LogCapture.h"

#include "uikit/HeadlessDriver.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using promo_test::runUntil;

namespace {

using Cell = PMSDKNotificationCell;
const ui::Rect kTableBounds(0, 0, 320, 480);

std::shared_ptr<Cell> makeCell(int32_t type)
{
    return Cell::initAFCellWithType(type, "cell" + std::to_string(type), kTableBounds);
}

// ---- layout -------------------------------------------------------------------

class PMSDKNotificationCellLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { PMSDKConfig::sharedInstance().resetForTesting(); }
    // The first cell's texts start the download of the texts' table: it must
    // end before the process does.
    void TearDown() override { EXPECT_TRUE(promo_test::lookupEmpties()); }
};

TEST_F(PMSDKNotificationCellLayoutTest, EachTypesCreationLayoutAt320)
{
    struct Case {
        int32_t type;
        std::optional<ui::Rect> icon;
        ui::Rect title, text;
    } cases[] = {
        {1, std::nullopt, {10, 9, 300, 18}, {10, 30, 300, 35}},
        {2, ui::Rect(10, 9, 40, 40), {60, 9, 260, 18}, {60, 30, 260, 35}},
        {3, ui::Rect(10, 9, 17, 17), {33, 9, 293, 18}, {10, 29, 300, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto cell = makeCell(c.type);
        EXPECT_EQ(cell->cellType(), c.type);
        ASSERT_EQ(cell->img_main() != nullptr, c.icon.has_value());
        if (c.icon) {
            EXPECT_EQ(cell->img_main()->frame(), *c.icon);
            EXPECT_EQ(cell->img_main()->superview(), cell->contentView());
        }
        EXPECT_EQ(cell->lbl_title()->frame(), c.title);
        EXPECT_EQ(cell->lbl_main()->frame(), c.text);
        EXPECT_EQ(cell->parentBounds(), kTableBounds);
    }
}

TEST_F(PMSDKNotificationCellLayoutTest, LaidOut72HighTheBottomRightAndTheWidthsFollowTheCell)
{
    for (int32_t type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        const auto cell = makeCell(type);
        cell->setFrame(ui::Rect(0, 0, 320, 72));
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->img_type()->frame(), ui::Rect(302, 53, 15, 15));
        EXPECT_EQ(cell->lbl_type_label()->frame(), ui::Rect(0, 55, 299, 14));
        EXPECT_EQ(cell->lbl_sponsored()->frame(), ui::Rect(252, 53, 65, 16));
        EXPECT_EQ(cell->parentBounds(), ui::Rect(0, 0, 320, 72));
        // Widths to the right inset (3), x, y and height kept.
        const ui::Rect title = cell->lbl_title()->frame(), text = cell->lbl_main()->frame();
        EXPECT_EQ(title.width(), 317 - title.origin.x);
        EXPECT_EQ(text.width(), 317 - text.origin.x);
        EXPECT_EQ(title.height(), 18);
        EXPECT_EQ(text.height(), 35);
        if (type == 2) {
            EXPECT_EQ(title, ui::Rect(60, 9, 257, 18));
        }
    }
}

TEST_F(PMSDKNotificationCellLayoutTest, TheBottomRightElementsStartHiddenAndOnlyYesLeavesTheBadge)
{
    const auto cell = makeCell(2);
    EXPECT_TRUE(cell->img_type()->isHidden());
    EXPECT_TRUE(cell->lbl_type_label()->isHidden());
    EXPECT_TRUE(cell->lbl_sponsored()->isHidden());
    EXPECT_EQ(cell->lbl_sponsored()->label()->text(),
              PMTranslator::sharedInstance().localizedStringForKey("SPONSORED"));
    cell->lbl_sponsored()->setHidden(false);
    cell->setIsSponsored(true);
    EXPECT_TRUE(cell->isSponsored());
    EXPECT_FALSE(cell->lbl_sponsored()->isHidden());
    cell->setIsSponsored(false);
    EXPECT_TRUE(cell->lbl_sponsored()->isHidden());
}

// The three texts that read rows grey.
std::vector<const ui::Label*> texts(const Cell& cell)
{
    return {cell.lbl_title().get(), cell.lbl_main().get(), cell.lbl_type_label().get()};
}

TEST_F(PMSDKNotificationCellLayoutTest, ReadRowsHaveGreyTextAndOneBackgroundRedrawnOnChange)
{
    const auto cell = makeCell(1);
    EXPECT_EQ(cell->backgroundView(), nullptr);
    cell->setIsRead(true);
    auto* background = dynamic_cast<PMNotificationCellBackgroundView*>(cell->backgroundView());
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->isRead());
    for (const ui::Label* label : texts(*cell))
        EXPECT_EQ(label->textColor(), ui::Color::gray(0.5f));
    cell->setIsRead(false);
    EXPECT_EQ(cell->backgroundView(), background);
    EXPECT_FALSE(background->isRead());
    for (const ui::Label* label : texts(*cell))
        EXPECT_EQ(label->textColor(), ui::Color::black());
}

// ---- background ----------------------------------------------------------------------

class PMNotificationCellBackgroundViewTest : public ::testing::Test {
protected:
    void SetUp() override { PMSDKConfig::sharedInstance().resetForTesting(); }
    void TearDown() override { PMSDKConfig::sharedInstance().resetForTesting(); }
    // The row's background, 320 x 72, at the window's origin.
    void show(bool read)
    {
        driver.window().addSubview(std::make_shared<PMNotificationCellBackgroundView>(ui::Rect(0, 0, 320, 72), read));
    }
    // Red, green and blue at a window point within `tolerance` of `rgb`.
    void expectColour(ui::Float x, ui::Float y, std::array<int, 3> rgb, int tolerance = 3)
    {
        const uint32_t argb = driver.pixelAt(ui::Point{x, y});
        const std::array<int, 3> shown{int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff)};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(shown[i] - rgb[i]), tolerance)
                << "at (" << x << ", " << y << ") " << std::hex << argb << " channel " << i;
    }
    ui::HeadlessDriver driver;
};

TEST_F(PMNotificationCellBackgroundViewTest, AnUnreadRowHasTheBarInItsFirstFourPointsOrangeToRed)
{
    show(false);
    for (ui::Float x : {0.5f, 3.5f}) {
        expectColour(x, 0.5f, {241, 87, 0});
        expectColour(x, 71.5f, {254, 24, 24});
    }
    // Beside it the background, 0.996 to 0.976 white, over the separator's 0.945.
    expectColour(4.5f, 0.5f, {254, 254, 254}, 1);
    expectColour(160, 70.5f, {249, 249, 249}, 1);
    expectColour(160, 71.5f, {241, 241, 241}, 1);
}

TEST_F(PMNotificationCellBackgroundViewTest, TheHostsTwoColoursMakeTheBarAndAnythingElseIsIgnored)
{
    struct Case {
        fnd::Value gradients;
        std::array<int, 3> top, bottom;
    } cases[] = {
        {fnd::Value::array({fnd::Value::array({0.0, 0.0, 1.0, 1.0}), fnd::Value::array({0.0, 1.0, 0.0, 1.0})}),
         {0, 0, 255},
         {0, 255, 0}},
        // Three colours, or one that is not a colour: the built-in bar.
        {fnd::Value::array({fnd::Value::array({0.0, 0.0, 1.0, 1.0}), fnd::Value::array({0.0, 1.0, 0.0, 1.0}),
                            fnd::Value::array({1.0, 1.0, 1.0, 1.0})}),
         {241, 87, 0},
         {254, 24, 24}},
        {fnd::Value::array({fnd::Value::array({0.0, 0.0, 1.0, 1.0}), fnd::Value("green")}),
         {241, 87, 0},
         {254, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gradients.arrayValue().size());
        PMSDKConfig::sharedInstance().setGradients(c.gradients);
        show(false);
        expectColour(2, 0.5f, c.top, 4);
        expectColour(2, 71.5f, c.bottom, 4);
    }
}

TEST_F(PMNotificationCellBackgroundViewTest, AReadRowHasNoBar)
{
    show(true);
    expectColour(0.5f, 0.5f, {254, 254, 254}, 1);
    expectColour(3.5f, 71.5f, {241, 241, 241}, 1);
}

// ---- pictures, against the fake service ------------------------------------------

using promo_test::firstPixel;
using promo_test::Pixel;
using promo_test::png;
const Pixel kColour{255, 200, 100, 50};
const Pixel kColourInGrey{255, 124, 124, 124};
const Pixel kServedGrey{255, 90, 90, 90};
const Pixel kCellBlue{255, 0, 0, 255};

class PMSDKNotificationCellPictureTest : public promo_test::PromoServiceTest {
protected:
    // Every request answered (held ones released) before the next test.
    void TearDown() override
    {
        service->releaseHeldAnswers();
        EXPECT_TRUE(promo_test::lookupEmpties());
        promo_test::PromoServiceTest::TearDown();
    }
    // Waits until the cell's icon shows that colour.
    bool iconShows(const Cell& cell, Pixel pixel)
    {
        return runUntil([&] { return firstPixel(*cell.img_main()) == pixel; });
    }
    // The pictures asked for (the texts' table, fetched on first use, aside).
    size_t pictureRequests() const
    {
        size_t count = 0;
        for (const auto& request : service->requests())
            count += request.path.starts_with("/static/");
        return count;
    }
    std::string served(const std::string& name, Pixel pixel, int height = 40)
    {
        service->addImage(name, png(pixel, 40, height));
        return service->imageURL(name);
    }
};

TEST_F(PMSDKNotificationCellPictureTest, AReadRowWithAGreyAddressFetchesThatPicture)
{
    const auto cell = makeCell(2);
    // Whatever the row shown before left there goes at once.
    cell->img_main()->setImage(
        gfx::Image::make(gfx::Bitmap::create(1, 1, gfx::AlphaInfo::PremultipliedFirst, {255, 1, 2, 3}).value()));
    cell->setGrayImageURL(served("grey.png", kServedGrey));
    cell->setIsRead(true);
    EXPECT_EQ(cell->img_main()->image(), nullptr);
    ASSERT_TRUE(iconShows(*cell, kServedGrey));
    EXPECT_EQ(service->requestsTo("/static/grey.png").size(), 1u);
}

TEST_F(PMSDKNotificationCellPictureTest, AReadRowWithoutAGreyAddressConvertsItsIcon)
{
    const auto cell = makeCell(2);
    cell->setImageURL(served("icon.png", kColour));
    ASSERT_TRUE(iconShows(*cell, kColour));
    cell->setIsRead(true);
    ASSERT_TRUE(iconShows(*cell, kColourInGrey));
    EXPECT_EQ(pictureRequests(), 1u);
    // Unread again: the picture stays grey.
    cell->setIsRead(false);
    EXPECT_EQ(firstPixel(*cell->img_main()), kColourInGrey);
}

TEST_F(PMSDKNotificationCellPictureTest, AnIconArrivingForAReadRowShowsGrey)
{
    const auto cell = makeCell(3);
    cell->setIsRead(true);
    cell->setImageURL(served("late.png", kColour));
    ASSERT_TRUE(iconShows(*cell, kColourInGrey));
    EXPECT_EQ(cell->img_main()->image()->scale(), 1);
}

TEST_F(PMSDKNotificationCellPictureTest, IconsFortyPointsHighOrMoreGetRoundedCorners)
{
    struct Case {
        int height;
        ui::Float radius;
    } cases[] = {{40, 7}, {41, 7}, {39, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const auto cell = makeCell(2);
        cell->setImageURL(served("h" + std::to_string(c.height) + ".png", kColour, c.height));
        ASSERT_TRUE(iconShows(*cell, kColour));
        EXPECT_EQ(cell->img_main()->layer().cornerRadius(), c.radius);
        EXPECT_EQ(cell->img_main()->layer().masksToBounds(), c.radius > 0);
    }
}

TEST_F(PMSDKNotificationCellPictureTest, RepliesArrivingAfterReuseChangeNothing)
{
    // The first row's pictures wait at the service while the cell is reused.
    service->holdImage("old-icon.png", png(kColour));
    service->holdImage("old-type.png", png(kColour));
    const auto cell = makeCell(2);
    const std::string oldIcon = service->imageURL("old-icon.png"), oldType = service->imageURL("old-type.png");
    cell->setImageURL(oldIcon);
    cell->setImageBottomURL(oldType);
    ASSERT_TRUE(runUntil([&] { return service->requestsTo("/static/old-type.png").size() == 1; }));
    // Another cell, not reused, waits for the same icon: its showing it
    // tells that the answer has gone out.
    const auto witness = makeCell(2);
    witness->setImageURL(oldIcon);

    cell->setImageURL("");
    cell->setImageBottomURL("");
    cell->setImageURL(served("new-icon.png", kCellBlue));
    ASSERT_TRUE(iconShows(*cell, kCellBlue));
    service->releaseHeldAnswers();
    ASSERT_TRUE(iconShows(*witness, kColour));
    ASSERT_TRUE(promo_test::lookupEmpties());
    EXPECT_EQ(firstPixel(*cell->img_main()), kCellBlue);
    EXPECT_EQ(cell->img_type()->image(), nullptr);

    // The same, answer by answer: only the address the cell holds now counts.
    const std::string redBytes = png({255, 255, 0, 0});
    const auto red = gfx::Image::fromData(fnd::Data(redBytes.begin(), redBytes.end()));
    cell->showPicture(Cell::Picture::Main, oldIcon, red);
    cell->showPicture(Cell::Picture::Bottom, oldType, red);
    cell->showPicture(Cell::Picture::Gray, "", red);
    EXPECT_EQ(firstPixel(*cell->img_main()), kCellBlue);
    EXPECT_EQ(cell->img_type()->image(), nullptr);
}

// The layer folds a request for an address already in flight into it, and
// the folded one hears the first one's answer, without its own tag: the type
// icon must still land in the type icon.
TEST_F(PMSDKNotificationCellPictureTest, AFoldedRequestFillsThePictureItAskedFor)
{
    service->holdImage("shared.png", png(kCellBlue));
    const std::string shared = service->imageURL("shared.png");
    const auto first = makeCell(2), second = makeCell(2);
    first->setImageURL(shared);
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    second->setImageBottomURL(shared);
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return firstPixel(*second->img_type()) == kCellBlue; }));
    EXPECT_EQ(second->img_main()->image(), nullptr);
    ASSERT_TRUE(iconShows(*first, kCellBlue));
    EXPECT_EQ(pictureRequests(), 1u);
}

// Network answers come on the request's thread: the type icon and the icon
// must still change only on the main thread (the ThreadSanitizer stage runs this).
TEST_F(PMSDKNotificationCellPictureTest, NetworkRepliesReachTheViewsOnTheMainThread)
{
    std::vector<std::shared_ptr<Cell>> cells;
    for (int i = 0; i < 6; ++i) {
        auto cell = makeCell(2);
        cell->setImageBottomURL(served("type" + std::to_string(i) + ".png", kCellBlue));
        cell->setImageURL(served("icon" + std::to_string(i) + ".png", kColour));
        cells.push_back(std::move(cell));
    }
    // Reading the views on this thread meanwhile is what would race.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& cell : cells) {
            if (firstPixel(*cell->img_type()) != kCellBlue || firstPixel(*cell->img_main()) != kColour)
                return false;
        }
        return true;
    }));
    EXPECT_EQ(pictureRequests(), 12u);
}

TEST_F(PMSDKNotificationCellPictureTest, AFailedOrUnreadablePictureChangesNothing)
{
    const auto cell = makeCell(2);
    cell->setImageURL(served("kept.png", kColour));
    ASSERT_TRUE(iconShows(*cell, kColour));
    service->addImage("broken.png", "not a picture");
    const std::string broken = service->imageURL("broken.png"), missing = service->imageURL("missing.png");
    testing_support::LogCapture log;
    cell->setImageBottomURL(missing);
    cell->setImageURL(broken);
    ASSERT_TRUE(runUntil([&] { return pictureRequests() == 3 && layer().lookupCount() == 0; }));
    // What is no picture is logged by its address, which a reader can look up.
    EXPECT_TRUE(runUntil([&] { return log.contains("promotion picture " + broken + " not decoded: "); })) << log.text();
    EXPECT_FALSE(log.contains("image not decoded")) << log.text();
    // The replies themselves, straight: an error, an error under "data", bytes that are no picture.
    Cell::ImageReply(cell, Cell::Picture::Main, broken).PMWSresponse(fnd::Value(), fnd::Error{"d", 1, fnd::Value()});
    Cell::ImageReply(cell, Cell::Picture::Bottom, missing)
        .PMWSresponse(fnd::Value::dictionary({{"tag", "bottomImage"}, {"data", fnd::Value::dictionary({{"code", 1}})}}),
                      std::nullopt);
    EXPECT_EQ(firstPixel(*cell->img_main()), kColour);
    EXPECT_EQ(cell->img_type()->image(), nullptr);
}

}  // namespace
