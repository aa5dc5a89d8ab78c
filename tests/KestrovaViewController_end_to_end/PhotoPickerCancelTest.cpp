// The photo library's picker in its popover, left by its own Cancel from
// either page, and what the user meets right after: the screen they came
// from, and a toolbar that takes the next tap.

#include "MainScreenTest.h"
#include "PhotoPickerByTaps.h"

#include "services/PhotoAlbumsViewController.h"
#include "services/PhotoGridViewController.h"

#include "support/RealTimeWait.h"

#include "uikit/NavigationBar.h"
#include "uikit/PopoverController.h"
#include "uikit/TableView.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

class PhotoPickerCancelTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // The library: the Pictures folder, one photo in it.
        const std::string library = fnd::Paths::picturesDirectory();
        fnd::FileManager::removeItem(library);
        ASSERT_TRUE(fnd::FileManager::createDirectory(library));
        auto png = gfx::encodePNG(*photo(60, 40)->bitmap());
        ASSERT_TRUE(png);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(library + "/meadow.png", *png));
    }
    void TearDown() override
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
        MainScreenTest::TearDown();
    }

    bool tapLabelled(const std::string& label) { return driver.tap(driver.findByAccessibilityLabel(label)); }
    // The picker's Cancel, in its navigation bar on the page shown.
    bool tapPickerCancel(KestrovaViewController& c)
    {
        driver.window().layoutIfNeeded();
        return driver.tap(c.picker()->navigationBar()->rightView());
    }
    bool pickerShown(KestrovaViewController& c)
    {
        const auto& popover = c.photoPickerPopover();
        return popover && popover->isPopoverVisible() && popover->contentViewController() == c.picker();
    }
    // The albums page lists the library; a tap on its one row opens the album's grid.
    bool openTheAlbum(KestrovaViewController& c) { return kestrova_test::openTheOnlyAlbum(driver, c) != nullptr; }
    // Cancel leaves no popover, in the controller or on the window.
    ::testing::AssertionResult closedByCancel(KestrovaViewController& c)
    {
        if (!tapPickerCancel(c))
            return ::testing::AssertionFailure() << "no Cancel to tap";
        settle();
        if (c.photoPickerPopover() || !ui::PopoverController::visiblePopovers().empty())
            return ::testing::AssertionFailure() << "the popover stays open";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PhotoPickerCancelTest, CancelClosesThePopoverFromEitherPageAndTheNextTapOnMenuIsTaken)
{
    auto c = showMainScreenWithPhoto(300, 200);
    settle();
    for (const bool inTheAlbum : {false, true}) {
        SCOPED_TRACE(inTheAlbum ? "the album's grid" : "the albums");
        ASSERT_EQ(c->start_view()->alpha(), 0) << "the photo is shown";
        // Open offers the sources; the photo album's opens the picker.
        ASSERT_TRUE(tapLabelled("open photo"));
        settle();
        ASSERT_TRUE(tapLabelled("import from the photo album"));
        settle();
        ASSERT_TRUE(pickerShown(*c));
        if (inTheAlbum) {
            ASSERT_TRUE(openTheAlbum(*c));
        }
        ASSERT_TRUE(closedByCancel(*c));
        EXPECT_EQ(c->start_view()->alpha(), 0) << "back at the photo";
        EXPECT_TRUE(c->selected_image());

        ASSERT_TRUE(tapLabelled("start menu"));
        EXPECT_EQ(c->start_view()->alpha(), 1) << "the first tap on Menu opens the start screen";
        settle();
        ASSERT_TRUE(tapLabelled("back"));
        settle();
    }
}

TEST_F(PhotoPickerCancelTest, CancelWithoutAPhotoGoesBackToTheStartScreen)
{
    auto c = showMainScreen();
    settle();
    ASSERT_TRUE(tapLabelled("library"));
    settle();
    ASSERT_TRUE(pickerShown(*c));
    EXPECT_EQ(c->start_view()->alpha(), 0) << "the start screen makes way for the picker";
    ASSERT_TRUE(openTheAlbum(*c));
    ASSERT_TRUE(closedByCancel(*c));
    EXPECT_EQ(c->start_view()->alpha(), 1);
    EXPECT_FALSE(c->selected_image());
}

TEST_F(PhotoPickerCancelTest, UndoStaysOffAfterAPreviewsCancelOnAFreshPhoto)
{
    auto c = showMainScreenWithPhoto(300, 200);
    EXPECT_FALSE(c->m_undo_button()->isEnabled()) << "nothing to undo";
    c->on_selected_pp(c->get_pp_with_name("Invert Image"));
    ASSERT_TRUE(waitForPreview(*c));
    EXPECT_TRUE(c->m_undo_button()->isEnabled()) << "undo leaves the preview";

    const ui::View* toolbar = c->filter_preview_vc()->view().get();
    const ui::View* cancel = driver.find([&](const ui::View& v) {
        auto* button = dynamic_cast<const ui::Button*>(&v);
        return button && button->currentTitle() == "Cancel" && v.isDescendantOfView(toolbar);
    });
    ASSERT_TRUE(driver.tap(cancel));
    settle();
    ASSERT_FALSE(c->filter_preview_vc()) << "Cancel closes the toolbar";
    EXPECT_FALSE(c->m_undo_button()->isEnabled()) << "nothing was applied";
    EXPECT_FALSE(c->m_redo_button()->isEnabled());
}

}  // namespace
