// The partner hand-off's model: records read from the partners' list, the
// derived lists, the hand-off over the named pasteboard, the store link, the
// chooser sheet and the icon cache.

#include "PhotoAppLinkTestSupport.h"

#include "services/Pasteboard.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "uikit/Device.h"

#include "graphics/ImageCodec.h"

#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using pal_test::partner;
using pal_test::PhotoAppLinkState;
using pal_test::storeList;

constexpr const char* kPeerFolder = "KESTROVA_PAL_PEER_FOLDER";
constexpr const char* kPeerOutput = "KESTROVA_PAL_PEER_OUTPUT";

class PALManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("pasteboards");
        testing_support::writeSettingsFile(
            "pasteboard_folder = " + folder_ +
            "\nphoto_handoff_pasteboard = test.pal.handoff\n"
            "app_store_host = store.test:8080\napp_store_affiliate_token = Ab3De6Gh9Jk\n");
        svc::Pasteboard::removePasteboardWithName("test.pal.handoff");
    }
    void TearDown() override
    {
        svc::Pasteboard::removePasteboardWithName("test.pal.handoff");
        testing_support::writeSettingsFile("");
    }
    std::shared_ptr<PALManager> manager = PALManager::sharedPALManager();
    PhotoAppLinkState state{{"palpartner", "palother"}};
    std::string folder_;
};

TEST_F(PALManagerTest, RecordsReadTheirKeys)
{
    struct Case {
        const char* what;
        fnd::Value entry;
        float scale;
        std::string platform;
        std::optional<std::string> scheme;
        std::optional<std::string> thumbnailURL;
        bool canSend, canReceive, live, free, installed;
    };
    const Case cases[] = {
        {"nothing but the identifier",
         fnd::Value::dictionary({{"bundleID", "a"}}),
         1,
         "universal",
         {},
         {},
         false,
         false,
         false,
         false,
         false},
        {"a scheme gets its separator",
         partner("b", "B", "palpartner"),
         1,
         "universal",
         "palpartner://",
         {},
         false,
         true,
         false,
         false,
         true},
        {"scale 2 takes the 2x icon",
         partner("c", "C", "palnone", true,
                 {{"thumbnailURL", "http://h/1x.png"}, {"thumbnail2xURL", "http://h/2x.png"}, {"platform", "iPad"}}),
         2, "iPad", "palnone://", "http://h/2x.png", false, true, false, false, false},
        {"scale 1 the plain one",
         partner("c", "C", "", false,
                 {{"thumbnailURL", "http://h/1x.png"},
                  {"thumbnail2xURL", "http://h/2x.png"},
                  {"canSend", true},
                  {"liveOnAppStore", true},
                  {"freeApp", true}}),
         1,
         "universal",
         {},
         "http://h/1x.png",
         true,
         false,
         true,
         true,
         false},
        {"an openable scheme without receiving is not installed",
         partner("d", "D", "palother", false),
         1,
         "universal",
         "palother://",
         {},
         false,
         false,
         false,
         false,
         false},
        {"keys of the wrong type read as absent",
         fnd::Value::dictionary({{"bundleID", "e"}, {"scheme", 7}, {"canReceive", "YES"}, {"platform", true}}),
         1,
         "universal",
         {},
         {},
         false,
         false,
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Screen::mainScreen().setScale(c.scale);
        const PALAppInfo app(c.entry);
        EXPECT_EQ(app.platform(), c.platform);
        EXPECT_EQ(app.scheme(), c.scheme);
        EXPECT_EQ(app.thumbnailURL(), c.thumbnailURL);
        EXPECT_EQ(app.canSend(), c.canSend);
        EXPECT_EQ(app.canReceive(), c.canReceive);
        EXPECT_EQ(app.liveOnAppStore(), c.live);
        EXPECT_EQ(app.freeApp(), c.free);
        EXPECT_EQ(app.installed(), c.installed);
        EXPECT_TRUE(app.thumbnail()) << "the unknown application's icon stands in";
    }
}

TEST_F(PALManagerTest, WithoutAUsableListBothListsAreEmptyAndALaterListIsSeen)
{
    EXPECT_FALSE(manager->supportedApps());
    storeList({partner("x", "X", "palpartner")}, {{"launchDate", fnd::Date::now().addingTimeInterval(3600)}});
    EXPECT_FALSE(manager->supportedApps()) << "not launched yet";
    fnd::UserDefaults::standard().setObject(fnd::Value::dictionary({{"other", 1}}), kPALPListDictionaryKey);
    EXPECT_FALSE(manager->supportedApps()) << "no supportedApps";
    EXPECT_TRUE(manager->destinationApps().empty());
    EXPECT_TRUE(manager->moreApps().empty());

    // Nothing was kept, so the list stored now is read at once.
    fnd::UserDefaults::standard().setObject(
        fnd::Value::dictionary({{"supportedApps", fnd::Value::array({partner("x", "X", "palpartner")})},
                                {"launchDate", fnd::Date::now().addingTimeInterval(-60)}}),
        kPALPListDictionaryKey);
    ASSERT_TRUE(manager->supportedApps());
    EXPECT_EQ(manager->destinationApps().size(), 1u);
}

TEST_F(PALManagerTest, TheListsLeaveOutThisApplicationAndTheOtherKindOfDevice)
{
    const fnd::Value::Dictionary live{{"liveOnAppStore", true}};
    storeList({
        partner("com.kestrova.Kestrova", "Myself", "palpartner"),
        partner("in", "Installed", "palpartner"),
        partner("phone", "Phone only", "", true, {{"liveOnAppStore", true}, {"platform", "IPHONE (3GS)"}}),
        partner("pad", "Pad", "", true, {{"liveOnAppStore", true}, {"platform", "iPad"}}),
        partner("uni", "Universal", "", true, live),
        partner("gone", "Not on sale", "", true),
        partner("inlive", "Installed and live", "palother", true, live),
    });
    auto names = [](const PALAppList& apps) {
        std::vector<std::string> out;
        for (const auto& app : apps)
            out.push_back(app->name());
        return out;
    };
    ASSERT_EQ(ui::Device::currentDevice().model(), "iPad");
    EXPECT_EQ(names(manager->destinationApps()), (std::vector<std::string>{"Installed", "Installed and live"}));
    EXPECT_EQ(names(manager->moreApps()), (std::vector<std::string>{"Pad", "Universal"}));
}

TEST_F(PALManagerTest, TheHandOffPutsOneItemOnThePersistentPasteboardThenOpensTheScheme)
{
    struct Case {
        gfx::AlphaInfo layout;
        std::string_view type;
    };
    const PALAppInfo app(partner("in", "Installed", "palpartner"));
    for (const auto& c : {Case{gfx::AlphaInfo::PremultipliedFirst, svc::kPasteboardTypePNG},
                          Case{gfx::AlphaInfo::PremultipliedLast, svc::kPasteboardTypePNG},
                          Case{gfx::AlphaInfo::NoneSkipFirst, svc::kPasteboardTypeJPEG},
                          Case{gfx::AlphaInfo::NoneSkipLast, svc::kPasteboardTypeJPEG}}) {
        SCOPED_TRACE(std::string(c.type));
        state.opened.clear();
        auto image = pal_test::solidPicture(9, 7, c.layout);
        manager->invokeApplication(app, *image);
        auto pasteboard = svc::Pasteboard::pasteboardWithName("test.pal.handoff", false);
        ASSERT_TRUE(pasteboard);
        EXPECT_TRUE(pasteboard->isPersistent());
        const auto items = pasteboard->items();
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].size(), 1u);
        EXPECT_EQ(items[0].begin()->first, c.type);
        if (c.type == svc::kPasteboardTypeJPEG) {
            EXPECT_EQ(items[0].begin()->second, *gfx::encodeJPEG(*image->bitmap(), 0.99f)) << "quality 0.99";
        }
        EXPECT_EQ(state.opened, std::vector<std::string>{"palpartner://"});
    }
}

TEST_F(PALManagerTest, AnotherProcessReadsTheHandedOverImage)
{
    const PALAppInfo app(partner("in", "Installed", "palpartner"));
    manager->invokeApplication(app, *pal_test::solidPicture(23, 11, gfx::AlphaInfo::NoneSkipFirst));
    const std::string output = folder_ + "/../peer-output";
    const std::string log = folder_ + "/../peer.log";
    testing_support::ChildProcess peer(
        {"/proc/self/exe", "--gtest_filter=PALHandOffPeer.*"},
        {std::string(kPeerFolder) + "=" + folder_, std::string(kPeerOutput) + "=" + output}, log);
    ASSERT_EQ(peer.waitExit(60), 0) << testing_support::readFileText(log);
    EXPECT_EQ(testing_support::readFileText(output), "23x11 then none");
}

TEST_F(PALManagerTest, APassedInImageIsTakenOnce)
{
    EXPECT_FALSE(manager->popPassedInImage());
    auto pasteboard = svc::Pasteboard::pasteboardWithName("test.pal.handoff", true);
    pasteboard->setPersistent(true);
    pasteboard->setImage(*pal_test::solidPicture(5, 4, gfx::AlphaInfo::PremultipliedFirst));
    auto image = manager->popPassedInImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 5);
    EXPECT_FALSE(manager->popPassedInImage());
    EXPECT_TRUE(pasteboard->items().empty());
}

TEST_F(PALManagerTest, TheStoreLink)
{
    struct Case {
        const char* settings;
        const char* appleID;
        std::optional<std::string> link;
        const char* logged;
    };
    const Case cases[] = {
        {"app_store_host = store.test:8080\napp_store_affiliate_token = Ab3De6Gh9Jk\n", "12345",
         "http://store.test:8080/app/id12345?mt=8&partnerId=30&tduid=Ab3De6Gh9Jk", nullptr},
        {"app_store_host = store.test\napp_store_affiliate_token = Ab3De6Gh9Jk\n", "", {}, nullptr},
        {"app_store_affiliate_token = Ab3De6Gh9Jk\n", "1", {}, "app_store_host"},
        {"app_store_host = store.test\napp_store_affiliate_token = short\n", "1", {}, "app_store_affiliate_token"},
        {"app_store_host = store.test\napp_store_affiliate_token = Ab3De6Gh9J/\n",
         "1",
         {},
         "app_store_affiliate_token"},
        {"app_store_host = store.test\napp_store_affiliate_token = Ab3De6Gh9Jk\n", "1/../x?y",
         "http://store.test/app/id1%2F..%2Fx%3Fy?mt=8&partnerId=30&tduid=Ab3De6Gh9Jk", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings + std::string(" / ") + c.appleID);
        testing_support::writeSettingsFile(c.settings);
        testing_support::LogCapture log;
        const PALAppInfo app(fnd::Value::dictionary({{"bundleID", "s"}, {"appleID", c.appleID}}));
        EXPECT_EQ(app.appStoreLink(), c.link);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
}

TEST_F(PALManagerTest, TheSheetNamesTheDestinationsAndAClickHandsTheKeptImageOver)
{
    EXPECT_FALSE(manager->actionSheetToSendImage(pal_test::solidPicture(3, 3, gfx::AlphaInfo::NoneSkipFirst)))
        << "no destinations, no sheet";
    storeList(
        {partner("a", "First", "palpartner"), partner("n", "Not here", "palnone"), partner("b", "Second", "palother")});
    auto sheet = manager->actionSheetToSendImage(pal_test::solidPicture(6, 2, gfx::AlphaInfo::NoneSkipFirst));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Send To");
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "First");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Second");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);

    manager->actionSheetClickedButtonAtIndex(*sheet, 1);
    EXPECT_EQ(state.opened, std::vector<std::string>{"palother://"});
    EXPECT_FALSE(manager->imageToSend());
    EXPECT_EQ(svc::Pasteboard::pasteboardWithName("test.pal.handoff", false)->image()->pixelWidth(), 6);

    // Cancel, a cancel message, and a click after the image went hand nothing over.
    state.opened.clear();
    sheet = manager->actionSheetToSendImage(pal_test::solidPicture(6, 2, gfx::AlphaInfo::NoneSkipFirst));
    manager->actionSheetClickedButtonAtIndex(*sheet, sheet->cancelButtonIndex());
    EXPECT_FALSE(manager->imageToSend());
    sheet = manager->actionSheetToSendImage(pal_test::solidPicture(6, 2, gfx::AlphaInfo::NoneSkipFirst));
    manager->actionSheetCancel(*sheet);
    EXPECT_FALSE(manager->imageToSend());
    manager->actionSheetClickedButtonAtIndex(*sheet, 0);
    EXPECT_TRUE(state.opened.empty());
}

TEST_F(PALManagerTest, AClickOnAButtonTheListNoLongerHasHandsNothingOver)
{
    storeList({partner("a", "First", "palpartner"), partner("b", "Second", "palother")});
    auto sheet = manager->actionSheetToSendImage(pal_test::solidPicture(6, 2, gfx::AlphaInfo::NoneSkipFirst));
    ASSERT_TRUE(sheet);
    storeList({partner("a", "First", "palpartner")});
    testing_support::LogCapture log;
    manager->actionSheetClickedButtonAtIndex(*sheet, 1);
    EXPECT_TRUE(state.opened.empty());
    EXPECT_TRUE(log.contains("no partner application at 1 of 1")) << log.text();
    EXPECT_FALSE(manager->imageToSend());
}

TEST_F(PALManagerTest, IconFileNamesStayInTheCacheFolder)
{
    struct Case {
        const char* bundleID;
        const char* url;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"com.example.app", "http://h/icons/icon.png", "com.example.app_icon.png"},
        {"../../x", "http://h/i.png", "%2E.%2F..%2Fx_i.png"},
        {"ok", "http://h/icons/..%2Fx", "ok_%2E.%252Fx"},
        {"ok", "http://h/icons/..", "ok_%2E."},
        {"50%", "http://h/.hidden", "50%25_%2Ehidden"},
        {"", "http://h/i.png", {}},
        {"ok", "http://h/icons/", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleID + std::string(" ") + c.url);
        const auto path = PALManager::cachedIconPath(c.bundleID, c.url);
        ASSERT_EQ(path.has_value(), c.name.has_value());
        if (!path)
            continue;
        EXPECT_EQ(std::filesystem::path(*path).parent_path(), PALManager::appIconCacheDirectory());
        EXPECT_EQ(std::filesystem::path(*path).filename(), *c.name);
    }
}

TEST_F(PALManagerTest, ACachedIconAtScale1IsShownAtTheScreensScale2)
{
    ui::Screen::mainScreen().setScale(2);
    const PALAppInfo app(partner("icon.app", "Icon", "", true, {{"thumbnail2xURL", "http://h/i@2x.png"}}));
    EXPECT_FALSE(manager->cachedIconForApp(app));
    const auto unknown = app.thumbnail();
    ASSERT_TRUE(unknown);

    PALManager::createAppIconCacheDirectory();
    const auto png = gfx::encodePNG(*pal_test::solidPicture(8, 8, gfx::AlphaInfo::PremultipliedFirst)->bitmap());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(*PALManager::cachedIconPathForApp(app), *png));
    auto icon = manager->cachedIconForApp(app);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->pixelWidth(), 8);
    EXPECT_NE(app.thumbnail(), unknown) << "the cache is asked again once the stand-in was shown";
}

// Runs only as the peer of AnotherProcessReadsTheHandedOverImage: takes the
// image from the hand-off pasteboard as a partner does, twice.
TEST(PALHandOffPeer, TakesTheImage)
{
    const char* folder = std::getenv(kPeerFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the peer of PALManagerTest";
    testing_support::writeSettingsFile(std::string("pasteboard_folder = ") + folder +
                                       "\nphoto_handoff_pasteboard = test.pal.handoff\n");
    std::ofstream out(std::getenv(kPeerOutput), std::ios::binary);
    auto manager = PALManager::sharedPALManager();
    auto image = manager->popPassedInImage();
    out << (image ? std::to_string(image->pixelWidth()) + "x" + std::to_string(image->pixelHeight()) : "none");
    out << " then " << (manager->popPassedInImage() ? "again" : "none");
}

}  // namespace
