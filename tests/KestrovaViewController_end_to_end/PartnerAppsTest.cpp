// The partner applications from the main screen: Share, then the chooser's
// partner button opens the send-to screen; with no partner list it says so,
// and with one the tapped partner, a process of its own, reads the photo.

#include "MainScreenTest.h"

#include "ShareManager/PhotoAppLink/PALManager.h"
#include "ShareManager/PhotoAppLink/PALSendToController.h"

#include "services/Pasteboard.h"

#include "support/ChildProcess.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "uikit/NavigationController.h"

#include "foundation/UserDefaults.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr const char* kPartnerFolder = "KESTROVA_PARTNER_PASTEBOARDS";
constexpr const char* kPartnerOutput = "KESTROVA_PARTNER_OUTPUT";

// "NAME=value" for a child's environment.
std::string environmentSetting(const char* name, const std::string& value)
{
    std::string setting(name);
    setting.append("=").append(value);
    return setting;
}

// The settings the test and its partner share.
std::string pasteboardSettings(const std::string& folder)
{
    std::string text("pasteboard_folder = ");
    text.append(folder).append("\nphoto_handoff_pasteboard = test.partner.handoff\n");
    return text;
}

class PartnerAppsTest : public kestrova_test::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        folder_ = testing_support::makeTempFolder("pasteboards");
        testing_support::writeSettingsFile(pasteboardSettings(folder_));
        fnd::UserDefaults::standard().removeObjectForKey(kPALPListDictionaryKey);
        PALManager::sharedPALManager()->forgetSupportedApps();
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().unregisterURLScheme("testpartner");
        fnd::UserDefaults::standard().removeObjectForKey(kPALPListDictionaryKey);
        PALManager::sharedPALManager()->forgetSupportedApps();
        testing_support::writeSettingsFile("");
        MainScreenTest::TearDown();
    }

    // Share, then the partner button: the send-to screen.
    std::shared_ptr<PALSendToController> openSendTo()
    {
        c = showMainScreen();
        loadPhoto(*c, 300, 200);
        EXPECT_TRUE(tapTitled("Share"));
        EXPECT_TRUE(tapTitled("Partner Apps"));
        settle();
        auto chooser = c->image_service_select_vc();
        auto* top = chooser ? chooser->presentedViewController().get() : c->presentedViewController().get();
        auto* navigation = dynamic_cast<ui::NavigationController*>(top);
        if (!navigation)
            return nullptr;
        return std::dynamic_pointer_cast<PALSendToController>(navigation->viewControllers().front());
    }

    std::shared_ptr<KestrovaViewController> c;
    std::string folder_;
};

TEST_F(PartnerAppsTest, WithoutAPartnerListTheScreenSaysNoneIsInstalled)
{
    auto sendTo = openSendTo();
    ASSERT_TRUE(sendTo);
    ASSERT_TRUE(viewTitled("No other program that can\ntake this photo is installed"));
    EXPECT_TRUE(sendTo->iconCells().empty());
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_TRUE(c->image_service_select_vc()) << "the chooser is back";
}

TEST_F(PartnerAppsTest, TheTappedPartnerReadsThePhotoInItsOwnProcess)
{
    fnd::UserDefaults::standard().setObject(
        fnd::Value::dictionary({{"supportedApps",
                                 fnd::Value::array({fnd::Value::dictionary({{"bundleID", "org.example.partner"},
                                                                            {"name", "Partner"},
                                                                            {"scheme", "testpartner"},
                                                                            {"canReceive", true}})})}}),
        kPALPListDictionaryKey);
    const std::string output = folder_ + "/../partner-output";
    const std::string log = folder_ + "/../partner.log";
    std::unique_ptr<testing_support::ChildProcess> partner;
    ui::Application::sharedApplication().registerURLScheme("testpartner", [&](const std::string&) {
        partner = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/proc/self/exe", "--gtest_filter=PartnerAppChild.*"},
            std::vector<std::string>{environmentSetting(kPartnerFolder, folder_),
                                     environmentSetting(kPartnerOutput, output)},
            log);
        return true;
    });

    auto sendTo = openSendTo();
    ASSERT_TRUE(sendTo);
    ASSERT_EQ(sendTo->iconCells().size(), 1u);
    ASSERT_TRUE(viewTitled("Partner")) << "the partner's name under its icon";
    ASSERT_TRUE(driver.tap(sendTo->iconCells()[0]->subviews()[0].get()));
    settle();
    ASSERT_TRUE(partner) << "the partner's scheme was opened";
    ASSERT_EQ(partner->waitExit(60), 0) << testing_support::readFileText(log);
    EXPECT_EQ(testing_support::readFileText(output), "300x200");
}

// Runs only as the partner of TheTappedPartnerReadsThePhotoInItsOwnProcess.
TEST(PartnerAppChild, ReadsTheHandedOverImage)
{
    const char* folder = std::getenv(kPartnerFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the partner application of PartnerAppsTest";
    testing_support::writeSettingsFile(pasteboardSettings(folder));
    std::ofstream out(std::getenv(kPartnerOutput), std::ios::binary);
    auto image = PALManager::sharedPALManager()->popPassedInImage();
    out << (image ? std::to_string(image->pixelWidth()) + "x" + std::to_string(image->pixelHeight()) : "none");
}

}  // namespace
