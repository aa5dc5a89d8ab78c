// The more-apps screen pushed from the send-to screen: its rows, the store
// buttons and the drawn row's texts.

#include "PhotoAppLinkTestSupport.h"
#include "ShareScreenTest.h"

#include "ShareManager/PhotoAppLink/PALMoreAppsController.h"
#include "ShareManager/PhotoAppLink/PALMoreAppsTableCellView.h"
#include "ShareManager/PhotoAppLink/PALSendToController.h"

#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/TableViewCell.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

using pal_test::partner;
using pal_test::storeList;

class PALMoreAppsTest : public share_test::ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        testing_support::writeSettingsFile("app_store_host = store.test\napp_store_affiliate_token = Ab3De6Gh9Jk\n");
        storeList({
            partner("free", "Free One", "", true,
                    {{"liveOnAppStore", true},
                     {"freeApp", true},
                     {"appleID", "111"},
                     {"canSend", true},
                     {"description", "Short."}}),
            partner("paid", "Paid One", "", true,
                    {{"liveOnAppStore", true},
                     {"description", "A description long enough to take two lines of the row's text, or more."}}),
            partner("sender", "Sender", "", false, {{"liveOnAppStore", true}, {"canSend", true}}),
        });
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().unregisterURLScheme("http");
        if (root->modalViewController()) {
            root->dismissModalViewControllerAnimated(false);
            settle();
        }
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }

    std::shared_ptr<PALMoreAppsController> openMoreApps()
    {
        manager->shareImageWithPhotoAppLink(pal_test::solidPicture(4, 4, gfx::AlphaInfo::NoneSkipFirst), nullptr);
        settle();
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->modalViewController());
        if (!navigation || !tapTitled("More apps"))
            return nullptr;
        settle();
        return std::dynamic_pointer_cast<PALMoreAppsController>(navigation->viewControllers().back());
    }
    ui::Button* storeButton(int row)
    {
        auto cell = more->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return cell ? dynamic_cast<ui::Button*>(cell->accessoryView()) : nullptr;
    }

    pal_test::PhotoAppLinkState state;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<PALMoreAppsController> more;
};

TEST_F(PALMoreAppsTest, RowsOfferTheStore)
{
    more = openMoreApps();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->navigationItem().title(), "Compatible Apps");
    EXPECT_FALSE(more->navigationItem().leftBarButtonItem()) << "pushed, not the first screen";
    EXPECT_EQ(more->additionalApps().size(), 3u);
    EXPECT_EQ(more->tableView()->numberOfRowsInSection(0), 3);
    const std::vector<std::string> titles{"FREE", "Store", "Store"};
    for (int row = 0; row < 3; ++row) {
        auto cell = more->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        auto* drawn = dynamic_cast<PALMoreAppsTableCellView*>(cell->contentView()->viewWithTag(1042));
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->appInfo(), more->additionalApps()[size_t(row)]);
        EXPECT_EQ(drawn->frame().size.height, 86);
        ASSERT_TRUE(storeButton(row));
        EXPECT_EQ(storeButton(row)->titleForState(ui::ControlStateNormal), titles[size_t(row)]);
        EXPECT_EQ(storeButton(row)->frame().size, (ui::Size{50, 25}));
    }
    screenshot();
}

TEST_F(PALMoreAppsTest, TheStoreButtonClosesBothScreensThenOpensTheLink)
{
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("http", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    more = openMoreApps();
    ASSERT_TRUE(more);
    // No store identifier: nothing happens.
    ASSERT_TRUE(driver.tap(storeButton(1)));
    settle();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(navigation->topViewController(), more.get());

    ASSERT_TRUE(driver.tap(storeButton(0)));
    EXPECT_TRUE(opened.empty()) << "the link opens on a later turn";
    settle();
    fnd::RunLoop::main().runOnce(0);
    EXPECT_FALSE(root->modalViewController());
    EXPECT_EQ(opened, std::vector<std::string>{"http://store.test/app/id111?mt=8&partnerId=30&tduid=Ab3De6Gh9Jk"});
}

TEST_F(PALMoreAppsTest, TheRowsTexts)
{
    struct Case {
        bool canSend, canReceive;
        const char* text;
    };
    for (const auto& c : {Case{true, true, "can send and receive images"}, Case{false, true, "can receive images"},
                          Case{true, false, "can send images"}}) {
        const PALAppInfo app(partner("x", "X", "", c.canReceive, {{"canSend", c.canSend}}));
        EXPECT_EQ(PALMoreAppsTableCellView::abilitiesText(app), c.text);
    }
    EXPECT_EQ(PALMoreAppsTableCellView::descriptionTop("Short.", 320), 36);
    EXPECT_EQ(PALMoreAppsTableCellView::descriptionTop(
                  "A description long enough to take two lines of the row's text, or more.", 320),
              31);
}

}  // namespace
