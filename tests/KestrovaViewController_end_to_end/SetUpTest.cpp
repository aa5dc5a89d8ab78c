// The main screen's set-up: the first start's time, the screen scale, the
// version label, old snapshots after an update, the options.

#include "HeldClipboard.h"
#include "MainScreenTest.h"

#include "PostProcess/PostProcess.h"

#include "services/Pasteboard.h"
#include "uikit/Label.h"
#include "uikit/Screen.h"

#include "foundation/ApplicationName.h"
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

TEST_F(SetUpTest, TheStartButtonsMakeRoomForTheClipboardButtonAndStandCentredUnderTheTitle)
{
    // No webcam here: the camera button stays hidden.
    auto controller = showMainScreen();
    const ui::View* title = driver.find([](const ui::View& v) {
        auto* label = dynamic_cast<const ui::Label*>(&v);
        return label && label->text() == fnd::kApplicationName;
    });
    ASSERT_TRUE(title);
    const ui::Float titleCentre = title->convertRectToView(title->bounds(), nullptr).midX();
    EXPECT_EQ(titleCentre, 512) << "the title is centred on the screen";
    auto frame = [&](const char* label) {
        const ui::View* button = driver.findByAccessibilityLabel(label);
        return button->convertRectToView(button->bounds(), nullptr);
    };

    struct Case {
        bool clipboardImage;
        std::vector<const char*> row;  // the visible buttons, left to right
        std::vector<ui::Float> gaps;   // from each button's left edge to the next one's
    } cases[] = {
        {false, {"library", "documents", "facebook"}, {158, 158}},
        {true, {"library", "clipboard", "documents", "facebook"}, {152, 150, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboardImage ? "with a clipboard image" : "without");
        if (c.clipboardImage)
            svc::Pasteboard::generalPasteboard()->setImage(*kestrova_test::photo(4, 4));
        else
            svc::Pasteboard::generalPasteboard()->setItems({});
        controller->handlePasteboardButtonDisplay();
        EXPECT_TRUE(controller->takePhotoButton()->isHidden());
        EXPECT_TRUE(waitFor([&] { return controller->btnLoadFromClipboard()->isHidden() == !c.clipboardImage; }, 10));
        for (size_t i = 0; i + 1 < c.row.size(); ++i)
            EXPECT_EQ(frame(c.row[i + 1]).minX() - frame(c.row[i]).minX(), c.gaps[i]) << c.row[i];
        EXPECT_EQ(frame(c.row.front()).minY(), frame(c.row.back()).minY());
        EXPECT_NEAR((frame(c.row.front()).minX() + frame(c.row.back()).maxX()) / 2, titleCentre, 0.5)
            << "the row stands centred under the title";
    }
    svc::Pasteboard::generalPasteboard()->setItems({});
}

TEST_F(SetUpTest, TheStartScreenShowsWithoutWaitingForTheClipboard)
{
    auto held = std::make_shared<kestrova_test::HeldClipboard>();
    svc::Pasteboard::generalPasteboard()->replaceStore(held);
    auto controller = showMainScreen();
    auto x = [&](const char* label) { return driver.findByAccessibilityLabel(label)->frame().origin.x; };
    EXPECT_TRUE(controller->btnLoadFromClipboard()->isHidden()) << "nothing known of the clipboard yet";
    const ui::Float libraryBefore = x("library");

    held->answer({{{std::string(svc::kPasteboardTypeText), fnd::Data{'a'}},
                   {std::string(svc::kPasteboardTypePNG), *kestrova_test::photo(4, 4)->pngRepresentation()}}});
    EXPECT_TRUE(waitFor([&] { return !controller->btnLoadFromClipboard()->isHidden(); }, 10));
    EXPECT_LT(x("library"), libraryBefore) << "the row makes room for the clipboard";
    EXPECT_EQ(x("clipboard") - x("library"), 152);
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
