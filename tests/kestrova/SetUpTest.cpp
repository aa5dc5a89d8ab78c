// The main screen's set-up: the first start's time, the screen scale, the
// version label, old snapshots after an update, the options.

#include "HeldClipboard.h"
#include "MainScreenTest.h"

#include "PostProcess/PostProcess.h"

#include "services/Pasteboard.h"
#include "uikit/Screen.h"

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"

namespace {

using kestrova_test::MainScreenTest;

class SetUpTest : public MainScreenTest {};

TEST_F(SetUpTest, TheFirstStartIsWrittenOnceAndTheEngineFollowsTheScreenScale)
{
    ui::Screen::mainScreen().setScale(2);
    showMainScreen();
    ui::Screen::mainScreen().setScale(1);
    EXPECT_EQ(PostProcess::screenScale(), 2);
    const double first = defaults().doubleForKey(kFirstLoadingAppKey);
    EXPECT_GT(first, 0);
    driver.setRootViewController(nullptr);
    showMainScreen();
    EXPECT_EQ(defaults().doubleForKey(kFirstLoadingAppKey), first);
    EXPECT_EQ(PostProcess::screenScale(), 1);
}

TEST_F(SetUpTest, TheVersionLabelShowsBothVersionsAndAnUpdateMovesOldSnapshots)
{
    // A bundle of version 2.1.0 (7) ahead of the built one.
    const std::string bundle = testing_support::makeTempFolder("bundle");
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(
        fnd::Value::dictionary({{"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "7"}}),
        bundle + "/Info.plist"));
    const std::vector<std::string> roots = fnd::Bundle::main().resourceRoots();
    std::vector<std::string> withInfo{bundle};
    withInfo.insert(withInfo.end(), roots.begin(), roots.end());
    fnd::Bundle::main().setResourceRoots(withInfo);

    const std::string documents = fnd::Paths::documentsDirectory();
    ASSERT_TRUE(fnd::FileManager::createDirectory(documents).ok());
    for (const char* name : {"undo_3.dat", "undo.txt", "my_undo_3.dat"})
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documents + "/" + name, std::string(name)).ok());

    auto controller = showMainScreen();
    fnd::Bundle::main().setResourceRoots(roots);
    EXPECT_EQ(controller->m_version_label()->text(), "version 2.1.0.7");
    EXPECT_TRUE(snapshotExists(3));
    EXPECT_FALSE(fnd::FileManager::fileExists(documents + "/undo_3.dat"));
    EXPECT_TRUE(fnd::FileManager::fileExists(documents + "/undo.txt"));
    EXPECT_TRUE(fnd::FileManager::fileExists(documents + "/my_undo_3.dat"));
    EXPECT_EQ(defaults().stringForKey(kLastRunnedApplicatonVersionKey), "2.1.0");
}

TEST_F(SetUpTest, TheResolutionOptionIsKeptWithinTheDevice)
{
    defaults().setInteger(7, "resolution");
    auto controller = showMainScreen();
    EXPECT_EQ(controller->resolution(), 6);
    EXPECT_EQ(defaults().integerForKey("resolution"), 6);

    defaults().removeObjectForKey("resolution");
    controller->reload_options();
    EXPECT_EQ(controller->resolution(), 4);
    EXPECT_TRUE(defaults().objectForKey("resolution").isNull()) << "the default is not stored";
}

TEST_F(SetUpTest, TheStartCoverFadesAwayInAFifthOfASecond)
{
    auto controller = std::make_shared<KestrovaViewController>();
    driver.setRootViewController(controller);
    auto covers = [&] {
        size_t n = 0;
        for (const auto& view : controller->view()->subviews())
            n += view->backgroundColor() == ui::Color::black() && view->frame() == ui::Rect(0, 0, 1024, 768);
        return n;
    };
    EXPECT_EQ(covers(), 1u);
    driver.advance(0.19);
    EXPECT_EQ(covers(), 1u);
    driver.advance(0.02);
    EXPECT_EQ(covers(), 0u);
}

TEST_F(SetUpTest, TheStartButtonsMakeRoomForTheClipboardButton)
{
    // No webcam here: the camera button stays hidden.
    auto controller = showMainScreen();
    auto x = [&](const char* label) { return driver.findByAccessibilityLabel(label)->frame().origin.x; };
    EXPECT_TRUE(controller->takePhotoButton()->isHidden());
    EXPECT_TRUE(controller->btnLoadFromClipboard()->isHidden());
    EXPECT_EQ(x("library"), 185);
    EXPECT_EQ(x("documents"), 343);

    svc::Pasteboard::generalPasteboard()->setImage(*kestrova_test::photo(4, 4));
    controller->handlePasteboardButtonDisplay();
    EXPECT_FALSE(controller->btnLoadFromClipboard()->isHidden());
    EXPECT_EQ(x("library"), 106);
    EXPECT_EQ(x("clipboard"), 258);
    EXPECT_EQ(x("documents"), 408);
    svc::Pasteboard::generalPasteboard()->setItems({});
}

TEST_F(SetUpTest, TheStartScreenShowsWithoutWaitingForTheClipboard)
{
    auto held = std::make_shared<kestrova_test::HeldClipboard>();
    svc::Pasteboard::generalPasteboard()->replaceStore(held);
    auto controller = showMainScreen();
    auto x = [&](const char* label) { return driver.findByAccessibilityLabel(label)->frame().origin.x; };
    EXPECT_TRUE(controller->btnLoadFromClipboard()->isHidden()) << "nothing known of the clipboard yet";
    EXPECT_EQ(x("library"), 185);

    held->answer({{{std::string(svc::kPasteboardTypeText), fnd::Data{'a'}},
                   {std::string(svc::kPasteboardTypePNG), *kestrova_test::photo(4, 4)->pngRepresentation()}}});
    EXPECT_TRUE(waitFor([&] { return !controller->btnLoadFromClipboard()->isHidden(); }, 10));
    EXPECT_EQ(x("library"), 106);
    EXPECT_EQ(x("clipboard"), 258);
    svc::Pasteboard::generalPasteboard()->replaceStore(std::make_shared<svc::MemoryPasteboardStore>());
}

TEST_F(SetUpTest, StartingWithTheLibraryOpensItOnceAfterAShortDelay)
{
    defaults().setBool(true, "start_app_with");
    auto controller = std::make_shared<KestrovaViewController>();
    driver.setRootViewController(controller);
    driver.advance(0.29);
    EXPECT_FALSE(controller->photoPickerPopover());
    driver.advance(0.02);
    ASSERT_TRUE(controller->photoPickerPopover());
    EXPECT_TRUE(controller->photoPickerPopover()->isPopoverVisible());
}

}  // namespace
