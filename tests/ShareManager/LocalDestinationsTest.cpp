// The share manager's local destinations: the photo album, the clipboard,
// the store page and printing.

#include "ShareScreenTest.h"
#include "ShareTestNetwork.h"

#include "graphics/UIImage+VUZOptimizations.h"

#include "services/Pasteboard.h"
#include "services/PhotoLibrary.h"
#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/MailAndPrintServers.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using share_test::ShareScreenTest;
using share_test::TestNetwork;

class LocalDestinationsTest : public ShareScreenTest {
protected:
    void TearDown() override
    {
        manager->setMetadataForCurrentImage(fnd::Value());
        testing_support::writeSettingsFile("");
        ShareScreenTest::TearDown();
    }
    // Every file of the folder.
    static std::vector<std::string> filesIn(const std::string& folder)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        return files;
    }
    bool waitForAlert(const std::string& message)
    {
        return fnd::RunLoop::main().runUntil(
            [&] { return driver.visibleAlert() && driver.visibleAlert()->message() == message; }, 30);
    }
    VTShareManager::CompletionBlock record(std::vector<bool>& results)
    {
        return [&results](VTShareManager&, bool ok) { results.push_back(ok); };
    }
};

TEST_F(LocalDestinationsTest, AlbumSaveWithoutMetadataWritesALibraryFile)
{
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile("photo_library = " + album + "\n");
    std::vector<bool> results;
    manager->saveImageToPhotoAlbum(picture(40, 30), record(results));
    EXPECT_EQ(driver.visibleAlert()->title(), "Saving...");
    ASSERT_TRUE(
        waitForAlert("Image saved to your photo albums (" + fnd::Paths::abbreviatingWithTildeInPath(album) + ")"))
        << "the message names the album's folder";
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(manager->hasWaitingAlert());
    ASSERT_EQ(filesIn(album).size(), 1u);
}

TEST_F(LocalDestinationsTest, AlbumSaveIntoAPlainFileFails)
{
    const std::string album = testing_support::makeTempFolder("album") + "/not-a-folder";
    std::ofstream(album) << "x";
    testing_support::writeSettingsFile("photo_library = " + album + "\n");
    for (bool withMetadata : {false, true}) {
        SCOPED_TRACE(withMetadata ? "with metadata" : "without");
        manager->setMetadataForCurrentImage(withMetadata ? fnd::Value::dictionary() : fnd::Value());
        std::vector<bool> results;
        manager->saveImageToPhotoAlbum(picture(40, 30), record(results));
        ASSERT_TRUE(waitForAlert("Error saving image to photo albums."));
        EXPECT_EQ(results, std::vector<bool>{false});
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(LocalDestinationsTest, AlbumSaveWithMetadataWaitsWithTheLoopTurningAndKeepsTheGPSGroup)
{
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile("photo_library = " + album + "\n");
    manager->setMetadataForCurrentImage(
        fnd::Value::dictionary({{"{GPS}", fnd::Value::dictionary({{"Latitude", 48.5}, {"LatitudeRef", "N"}})}}));
    std::vector<std::string> seenWhileWaiting;
    // Posted before the save starts, so it runs on the wait's first turn.
    fnd::DispatchQueue::main()->async([&] {
        if (driver.visibleAlert())
            seenWhileWaiting.push_back(driver.visibleAlert()->title());
    });
    std::vector<bool> results;
    manager->saveImageToPhotoAlbum(picture(40, 30), record(results));
    // Back from the wait: the library has answered.
    EXPECT_EQ(seenWhileWaiting, std::vector<std::string>{"Saving..."});
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(),
              "Image saved to your photo albums (" + fnd::Paths::abbreviatingWithTildeInPath(album) + ")");
    const auto files = filesIn(album);
    ASSERT_EQ(files.size(), 1u);
    fnd::Value properties;
    ASSERT_TRUE(UIImageVUZOptimizations::newCGImageFromURL(files[0], &properties));
    EXPECT_TRUE(properties["{GPS}"].isDictionary()) << properties.description();
}

TEST_F(LocalDestinationsTest, TwoAlbumSavesEachTellTheirOwnBlockOnce)
{
    const std::string good = testing_support::makeTempFolder("album");
    const std::string bad = good + "/plain-file";
    std::ofstream(bad) << "x";
    std::vector<bool> first, second;
    testing_support::writeSettingsFile("photo_library = " + good + "\n");
    manager->saveImageToPhotoAlbum(picture(40, 30), record(first));
    testing_support::writeSettingsFile("photo_library = " + bad + "\n");
    manager->saveImageToPhotoAlbum(picture(40, 30), record(second));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return first.size() + second.size() >= 2; }, 30));
    settle();
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(second, std::vector<bool>{false});
}

TEST_F(LocalDestinationsTest, ClipboardHoldsTheImageAndReportsOffTheMainThread)
{
    const gfx::ImageRef image = picture(40, 30);
    std::vector<bool> results;
    std::thread::id reported;
    manager->copyImageToClipboard(image, [&](VTShareManager&, bool ok) {
        reported = std::this_thread::get_id();
        results.push_back(ok);
    });
    EXPECT_EQ(driver.visibleAlert()->title(), "Copying...");
    ASSERT_TRUE(waitForAlert("Image has been copied to clipboard."));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !results.empty(); }, 30));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_NE(reported, std::this_thread::get_id());
    EXPECT_FALSE(manager->hasWaitingAlert());
    EXPECT_EQ(ui::AlertView::shownCount(), 1u);
    const gfx::ImageRef pasted = svc::Pasteboard::generalPasteboard()->image();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->pixelWidth(), 40);
    EXPECT_EQ(pasted->pixelHeight(), 30);
}

TEST_F(LocalDestinationsTest, StorePageNeedsTheNetworkAndOpensTheSetPage)
{
    testing_support::writeSettingsFile("store_page_url = kestrova-store://apps/lumetra\n");
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("kestrova-store", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    TestNetwork network(TestNetwork::State::Offline);
    manager->reviewAppOnAppStore();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Network is not available");
    EXPECT_TRUE(opened.empty());
    ui::AlertView::dismissAllWithoutCallbacks();
    network.set(TestNetwork::State::Online);
    manager->reviewAppOnAppStore();
    EXPECT_EQ(opened, std::vector<std::string>{"kestrova-store://apps/lumetra"});
    EXPECT_FALSE(driver.visibleAlert());
    ui::Application::sharedApplication().unregisterURLScheme("kestrova-store");
}

}  // namespace
