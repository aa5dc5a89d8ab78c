// The dormant hand-off to the other edition: its address, whether it is
// there, the image on the named pasteboard, and the offer to buy it.

#include "ShareScreenTest.h"

#include "services/Pasteboard.h"

#include "support/SettingsFile.h"

#include "foundation/RunLoop.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using share_test::ShareScreenTest;

class OtherEditionTest : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        testing_support::writeSettingsFile("lumetra_handoff_scheme = other-edition-test\n"
                                           "photo_handoff_pasteboard = test.handoff.pasteboard\n"
                                           "lumetra_store_page_url = store-test://other-edition\n");
        svc::Pasteboard::removePasteboardWithName("test.handoff.pasteboard");
    }
    void TearDown() override
    {
        auto& application = ui::Application::sharedApplication();
        application.unregisterURLScheme("other-edition-test");
        application.unregisterURLScheme("store-test");
        svc::Pasteboard::removePasteboardWithName("test.handoff.pasteboard");
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }
    void recordScheme(const std::string& scheme)
    {
        ui::Application::sharedApplication().registerURLScheme(scheme, [this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    std::vector<std::string> opened;
};

TEST_F(OtherEditionTest, WithoutTheOtherEditionNothingHappens)
{
    EXPECT_EQ(VTShareManager::shareToLumetraURL(), "other-edition-test://image");
    EXPECT_FALSE(VTShareManager::canShareToLumetra());
    bool called = false;
    manager->shareImageWithLumetra(picture(8, 8), [&](VTShareManager&, bool) { called = true; });
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_FALSE(called);
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_FALSE(svc::Pasteboard::pasteboardWithName("test.handoff.pasteboard", false));
}

TEST_F(OtherEditionTest, TheImageGoesOnTheNamedPasteboardAndTheOtherEditionOpens)
{
    recordScheme("other-edition-test");
    ASSERT_TRUE(VTShareManager::canShareToLumetra());
    std::atomic<int> yes = 0;
    manager->shareImageWithLumetra(picture(12, 9), [&](VTShareManager&, bool ok) { yes += ok ? 1 : 0; });
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Exporting...");
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !opened.empty() && yes == 1; }, 30));
    EXPECT_EQ(opened, std::vector<std::string>{"other-edition-test://image"});
    settle();
    EXPECT_FALSE(driver.visibleAlert()) << "the waiting alert goes";

    auto pasteboard = svc::Pasteboard::pasteboardWithName("test.handoff.pasteboard", false);
    ASSERT_TRUE(pasteboard);
    EXPECT_TRUE(pasteboard->isPersistent());
    ASSERT_TRUE(pasteboard->image());
    EXPECT_EQ(pasteboard->image()->pixelWidth(), 12);
    EXPECT_EQ(pasteboard->image()->pixelHeight(), 9);
}

TEST_F(OtherEditionTest, TheOfferOpensTheStorePageOnlyWhenTaken)
{
    recordScheme("store-test");
    VTShareManager::proposeToBuyLumetra();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(),
              "No Lumetra? :(\n You need to install the app first.\n 194 photo effects, text labels & more tools to "
              "make photos pop.");
    ASSERT_TRUE(driver.pressAlertButton("Later"));
    EXPECT_TRUE(opened.empty());

    VTShareManager::proposeToBuyLumetra();
    ASSERT_TRUE(driver.pressAlertButton("Get it"));
    EXPECT_EQ(opened, std::vector<std::string>{"store-test://other-edition"});
}

}  // namespace
