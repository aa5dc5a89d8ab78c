// The send-to screen: its grid's layout, what it shows with and without
// partners, a tap's hand-off after the screen has gone, Cancel, and the
// rebuilds on becoming active and on a frame change.

#include "PhotoAppLinkTestSupport.h"
#include "ShareScreenTest.h"

#include "ShareManager/PhotoAppLink/PALIconGrid.h"
#include "ShareManager/PhotoAppLink/PALSendToController.h"

#include "services/Pasteboard.h"

#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"

#include "support/LogCapture.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using pal_test::partner;
using pal_test::storeList;

TEST(PALIconGrid, LaysCellsOutInPages)
{
    struct Case {
        const char* what;
        ui::Size bounds;
        size_t cells;
        int columns, rows;
        ui::Float columnStep, rowStep, top, side;
        int pages;
        ui::Size content;
    };
    const Case cases[] = {
        {"eleven on two pages", {400, 200}, 11, 4, 2, 102, 91, 12, 18, 2, {800, 200}},
        {"eight fill one page", {400, 200}, 8, 4, 2, 102, 91, 12, 18, 1, {400, 200}},
        {"from 220 high the margins are 23", {400, 220}, 3, 4, 2, 99, 89, 23, 23, 1, {400, 220}},
        {"one column takes the whole width", {150, 200}, 3, 1, 2, 114, 91, 12, 18, 2, {300, 200}},
        {"one row takes the whole height", {400, 150}, 5, 4, 1, 102, 118, 12, 18, 2, {800, 150}},
        {"no room still places one a page", {40, 40}, 2, 1, 1, 4, 8, 12, 18, 2, {80, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto grid = PALIconGrid::layout(c.bounds, c.cells);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.columnStep, c.columnStep);
        EXPECT_EQ(grid.rowStep, c.rowStep);
        EXPECT_EQ(grid.topMargin, c.top);
        EXPECT_EQ(grid.sideMargin, c.side);
        EXPECT_EQ(grid.pages, c.pages);
        EXPECT_EQ(grid.contentSize, c.content);
        ASSERT_EQ(grid.cellFrames.size(), c.cells);
        EXPECT_EQ(grid.cellFrames[0], ui::Rect(c.side, c.top, 57, 77));
    }
    const auto eleven = PALIconGrid::layout({400, 200}, 11);
    EXPECT_EQ(eleven.cellFrames[8], ui::Rect(418, 12, 57, 77)) << "the ninth starts page two";
    EXPECT_EQ(eleven.cellFrames[5], ui::Rect(120, 103, 57, 77));
}

class PALSendToTest : public share_test::ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        testing_support::writeSettingsFile("photo_handoff_pasteboard = test.pal.sendto\n");
        svc::Pasteboard::removePasteboardWithName("test.pal.sendto");
    }
    void TearDown() override
    {
        if (root->modalViewController()) {
            root->dismissModalViewControllerAnimated(false);
            settle();
        }
        svc::Pasteboard::removePasteboardWithName("test.pal.sendto");
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }

    // Opens the screen as the chooser does and answers it.
    std::shared_ptr<PALSendToController> open(int width = 12, int height = 8)
    {
        bool called = false;
        manager->shareImageWithPhotoAppLink(pal_test::solidPicture(width, height, gfx::AlphaInfo::NoneSkipFirst),
                                            [&](VTShareManager&, bool) { called = true; });
        settle();
        EXPECT_FALSE(called) << "the block is never called";
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->modalViewController());
        if (!navigation)
            return nullptr;
        return std::dynamic_pointer_cast<PALSendToController>(navigation->viewControllers().front());
    }

    static std::vector<fnd::Value> partners(int count)
    {
        std::vector<fnd::Value> out;
        for (int i = 0; i < count; ++i)
            out.push_back(partner("p" + std::to_string(i), "Partner " + std::to_string(i), "palpartner"));
        return out;
    }

    pal_test::PhotoAppLinkState state{{"palpartner", "palother"}};
};

TEST_F(PALSendToTest, WithoutPartnersOnlyTheNoAppsLabelShows)
{
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    EXPECT_EQ(sendTo->navigationItem().title(), "Send Image To");
    ASSERT_TRUE(sendTo->navigationItem().leftBarButtonItem());
    EXPECT_EQ(sendTo->navigationItem().leftBarButtonItem()->title(), "Cancel");
    EXPECT_EQ(sendTo->contentSizeForViewInPopover(), (ui::Size{320, 400}));
    EXPECT_TRUE(sendTo->iconCells().empty());
    ASSERT_TRUE(sendTo->noAppsLabel());
    EXPECT_EQ(sendTo->noAppsLabel()->text(), "No other program that can\ntake this photo is installed");
    EXPECT_TRUE(ui::HeadlessDriver::isVisible(*sendTo->noAppsLabel()));
    EXPECT_GE(sendTo->noAppsLabel()->frame().height(), 2 * ui::Font::boldSystemFont(18).lineHeight())
        << "both lines show";
    EXPECT_EQ(sendTo->noAppsLabel()->superview(), sendTo->iconsScrollView());
    const ui::Rect grid = sendTo->iconsScrollView()->frame();
    EXPECT_NEAR(sendTo->noAppsLabel()->center().x, grid.width() / 2, 1);
    EXPECT_NEAR(sendTo->noAppsLabel()->center().y, grid.height() / 2, 1);
    EXPECT_TRUE(sendTo->iconsPageControl()->isHidden());
    EXPECT_TRUE(sendTo->moreAppsContainer()->isHidden());
    // The hidden part's room went to the grid: the dots sit at the bottom.
    EXPECT_EQ(sendTo->iconsPageControl()->frame().maxY(), sendTo->view()->bounds().height());
    EXPECT_EQ(sendTo->scrollViewBackgroundView()->frame().maxY(), sendTo->view()->bounds().height());

    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_FALSE(root->modalViewController());
    EXPECT_TRUE(state.opened.empty());
}

TEST_F(PALSendToTest, WithMoreAppsTheMoreAppsPartShows)
{
    storeList({partner("m", "More", "", true, {{"liveOnAppStore", true}})});
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    EXPECT_FALSE(sendTo->moreAppsContainer()->isHidden());
    EXPECT_EQ(sendTo->moreAppsButton()->titleForState(ui::ControlStateNormal), "More apps");
    EXPECT_EQ(sendTo->moreAppsLabel()->text(), "Find more apps that can send and receive images");
    EXPECT_EQ(sendTo->iconsPageControl()->frame().maxY(), sendTo->moreAppsContainer()->frame().minY());
}

TEST_F(PALSendToTest, CellsAreIconButtonsWithTheirNames)
{
    storeList(partners(3));
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    ASSERT_EQ(sendTo->iconCells().size(), 3u);
    EXPECT_FALSE(sendTo->noAppsLabel());
    for (size_t i = 0; i < 3; ++i) {
        const auto& cell = sendTo->iconCells()[i];
        EXPECT_EQ(cell->tag(), int(i) + 1);
        EXPECT_EQ(cell->frame().size, (ui::Size{57, 77}));
        ASSERT_EQ(cell->subviews().size(), 2u);
        auto* button = dynamic_cast<ui::Button*>(cell->subviews()[0].get());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), ui::Rect(0, 0, 57, 57));
        EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal)) << "the unknown icon stands in";
        auto* label = dynamic_cast<ui::Label*>(cell->subviews()[1].get());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), ui::Rect(-11, 57, 79, 20));
        EXPECT_EQ(label->text(), "Partner " + std::to_string(i));
    }
}

TEST_F(PALSendToTest, ATapClosesAtOnceAndHandsOverOnlyOnceTheScreenHasGone)
{
    storeList({partner("a", "First", "palpartner"), partner("b", "Second", "palother")});
    auto sendTo = open(31, 17);
    ASSERT_TRUE(sendTo);
    auto* second = dynamic_cast<ui::Button*>(sendTo->iconCells()[1]->subviews()[0].get());
    bool handedOverWhileShown = false;
    ui::Application::sharedApplication().registerURLScheme("palother", [&](const std::string& url) {
        handedOverWhileShown = sendTo->view()->window() != nullptr;
        state.opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(driver.tap(second));
    driver.runUntilIdle();
    EXPECT_FALSE(root->modalViewController()) << "closed without an animation";
    EXPECT_EQ(state.opened, std::vector<std::string>{"palother://"});
    EXPECT_FALSE(handedOverWhileShown);
    auto image = svc::Pasteboard::pasteboardWithName("test.pal.sendto", false)->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 31);
}

TEST_F(PALSendToTest, ATapOnAPartnerTheListNoLongerHasHandsNothingOver)
{
    storeList({partner("a", "First", "palpartner"), partner("b", "Second", "palother")});
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    auto* second = dynamic_cast<ui::Button*>(sendTo->iconCells()[1]->subviews()[0].get());
    storeList({partner("a", "First", "palpartner")});
    ASSERT_TRUE(driver.tap(second));
    driver.runUntilIdle();
    EXPECT_FALSE(root->modalViewController());
    EXPECT_TRUE(state.opened.empty());
}

TEST_F(PALSendToTest, BecomingActiveRebuildsAndAFrameChangeRelaysOut)
{
    storeList(partners(2));
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    ASSERT_EQ(sendTo->iconCells().size(), 2u);
    storeList(partners(11));
    fnd::NotificationCenter::defaultCenter().post(std::string(ui::kApplicationDidBecomeActiveNotification));
    ASSERT_EQ(sendTo->iconCells().size(), 11u);

    sendTo->iconsScrollView()->setFrame(ui::Rect(0, 0, 400, 200));
    EXPECT_EQ(sendTo->iconCells()[8]->frame(), ui::Rect(418, 12, 57, 77));
    EXPECT_FALSE(sendTo->iconsPageControl()->isHidden());
    EXPECT_EQ(sendTo->iconsPageControl()->numberOfPages(), 2);
    EXPECT_EQ(sendTo->iconsScrollView()->contentSize(), (ui::Size{800, 200}));

    storeList(partners(8));
    fnd::NotificationCenter::defaultCenter().post(std::string(ui::kApplicationDidBecomeActiveNotification));
    EXPECT_TRUE(sendTo->iconsPageControl()->isHidden());
    EXPECT_EQ(sendTo->iconsPageControl()->numberOfPages(), 1);
}

TEST_F(PALSendToTest, ARotationRelaysOutKeepingThePageOrShowingTheLast)
{
    storeList(partners(11));
    auto sendTo = open();
    ASSERT_TRUE(sendTo);
    auto* scroll = sendTo->iconsScrollView();
    scroll->setFrame(ui::Rect(0, 0, 400, 200));
    sendTo->iconsPageControl()->setCurrentPage(1);
    sendTo->pageChanged(sendTo->iconsPageControl());
    settle();
    EXPECT_EQ(scroll->contentOffset().x, 400);

    // Same pages: the page stays.
    sendTo->didRotateFromInterfaceOrientation();
    settle();
    EXPECT_EQ(sendTo->iconsPageControl()->currentPage(), 1);
    EXPECT_EQ(scroll->contentOffset().x, 400);

    // Everything on one page now: the last page shows, the cells glide there.
    scroll->setFrameSizeChangeHandler({});
    scroll->setFrame(ui::Rect(0, 0, 1000, 400));
    sendTo->didRotateFromInterfaceOrientation();
    EXPECT_EQ(sendTo->iconsPageControl()->currentPage(), 0);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    driver.advance(0.3);
    settle();
    EXPECT_EQ(sendTo->iconCells()[10]->frame(), PALIconGrid::layout({1000, 400}, 11).cellFrames[10]);
}

TEST_F(PALSendToTest, SharingActionsNeedATitleAndAnIcon)
{
    PALSendToController sendTo;
    testing_support::LogCapture log;
    sendTo.addSharingActionWithTitle("", pal_test::solidPicture(2, 2, gfx::AlphaInfo::NoneSkipFirst), 1);
    sendTo.addSharingActionWithTitle("Print", nullptr, 2);
    EXPECT_EQ(sendTo.sharingActionCount(), 0u);
    EXPECT_TRUE(log.contains("Title for sharing action can not be nil"));
    EXPECT_TRUE(log.contains("Sharing action must have a valid icon image"));
    sendTo.addSharingActionWithTitle("Print", pal_test::solidPicture(2, 2, gfx::AlphaInfo::NoneSkipFirst), 2);
    EXPECT_EQ(sendTo.sharingActionCount(), 1u);
}

}  // namespace
