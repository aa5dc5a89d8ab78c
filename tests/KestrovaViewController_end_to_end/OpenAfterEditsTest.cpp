// Opening another photo over edits that were neither saved nor shared: the
// question comes first, for every source; its Cancel keeps the photo and its
// history, Discard loads the new one. A saved photo goes without a question.

#include "PhotoPickerByTaps.h"

#include "FileListWPreview/FileListViewController.h"

#include "services/Pasteboard.h"

#include "graphics/ImageCodec.h"

#include <functional>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr const char* kQuestion = "Discard the edited photo?";

class OpenAfterEditsTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        defaults().setBool(false, OptionsViewControllerShowSqareCropKey);
        emptyDocumentsFolder();
    }
    void TearDown() override
    {
        closeLeftPopovers();
        MainScreenTest::TearDown();
    }
    // A photo of 300 x 200 with one more step: the photo the user edits.
    std::shared_ptr<KestrovaViewController> editedPhoto()
    {
        auto c = showMainScreenWithPhoto(300, 200);
        c->setSelected_image(photo(301, 200));
        EXPECT_TRUE(c->undo_save_image(c->selected_image()));
        return c;
    }
    bool questionShown() const { return driver.visibleAlert() && driver.visibleAlert()->title() == kQuestion; }
    // The edited photo, its history and its source's screen as a Cancel leaves them.
    void expectEditsKept(KestrovaViewController& c, const gfx::ImageRef& edited)
    {
        EXPECT_EQ(c.selected_image(), edited);
        EXPECT_EQ(c.cur_undo_img(), 1);
        EXPECT_EQ(c.num_undo_imgs(), 2);
        EXPECT_TRUE(snapshotExists(1));
        EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty()) << "the source's screen closed";
        EXPECT_FALSE(c.presentedViewController());
        EXPECT_FALSE(c.waiting_view_()->superview() == c.view().get()) << "no wait is left over the screen";
    }
};

// As a user does it: an effect applied, then the toolbar's Open, the album
// and a picture; Cancel keeps everything, the same way again and Discard
// loads the picture.
TEST_F(OpenAfterEditsTest, TheToolbarsOpenAsksBeforeTheEditedPhotoGoes)
{
    ASSERT_NO_FATAL_FAILURE(kestrova_test::fillPictures(1));
    auto c = showMainScreenWithPhoto(300, 200);
    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    ASSERT_TRUE(tapTitled("Apply"));
    ASSERT_TRUE(waitFor([&] { return c->cur_undo_img() == 1 && !c->filter_preview_vc(); }));
    driver.advance(1);
    settle();
    const gfx::ImageRef edited = c->selected_image();

    const auto pickThePicture = [&] {
        ASSERT_TRUE(tapTitled("Open"));
        ASSERT_TRUE(tapTitled("From Photo Albums"));
        // The picker opens where it was left: the album's grid after the first time.
        auto* grid = dynamic_cast<svc::PhotoGridViewController*>(c->picker()->topViewController());
        if (!grid)
            grid = kestrova_test::openTheOnlyAlbum(driver, *c);
        ASSERT_TRUE(grid);
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return grid->tiles().size() == 1; }, 30));
        ASSERT_TRUE(driver.tap(grid->tiles()[0].get()));
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return questionShown(); }, 30));
    };
    ASSERT_NO_FATAL_FAILURE(pickThePicture());
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(driver.visibleAlert()->cancelButtonIndex()), "Cancel");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    settle();
    expectEditsKept(*c, edited);

    ASSERT_NO_FATAL_FAILURE(pickThePicture());
    ASSERT_TRUE(driver.pressAlertButton("Discard"));
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return c->selected_image() && c->selected_image() != edited; }, 30));
    settle();
    EXPECT_EQ(c->cur_undo_img(), 0) << "the new photo starts its own history";
    EXPECT_EQ(c->num_undo_imgs(), 1);
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(1200, 900)) << "the album's picture";
    EXPECT_FALSE(snapshotExists(1));
}

// Every way a photo arrives asks the same question: Escape is its Cancel,
// Enter its Discard.
TEST_F(OpenAfterEditsTest, EverySourceAsksAndTheKeysAnswer)
{
    struct Source {
        const char* name;
        // Brings a photo of 40 x 30 from the source.
        std::function<void(KestrovaViewController&)> bring;
    };
    const Source sources[] = {
        {"the photo album", [this](KestrovaViewController& c) { pickFromLibrary(c, photo(40, 30)); }},
        {"the camera",
         [](KestrovaViewController& c) {
             svc::ImagePickerInfo shot;
             shot.originalImage = photo(40, 30);
             c.imagePickerController(*c.picker(), shot);
         }},
        {"the clipboard",
         [](KestrovaViewController& c) {
             svc::Pasteboard::generalPasteboard()->setImage(*photo(40, 30));
             c.loadFromPasteboard();
         }},
        {"Facebook", [](KestrovaViewController& c) { c.facebookPickerFinished(photo(40, 30)); }},
        {"the Documents folder",
         [](KestrovaViewController& c) {
             auto png = gfx::encodePNG(*photo(40, 30)->bitmap());
             ASSERT_TRUE(png);
             ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
                 fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), "new.png"), *png));
             c.loadFromDocuments();
             auto* list = dynamic_cast<FileListViewController*>(c.photoPickerPopover()->contentViewController().get());
             ASSERT_TRUE(list);
             c.on_file_selected("new.png", *list);
         }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        SetUp();
        auto c = editedPhoto();
        const gfx::ImageRef edited = c->selected_image();
        ASSERT_NO_FATAL_FAILURE(source.bring(*c));
        ASSERT_TRUE(waitFor([&] { return questionShown(); }, 10));
        EXPECT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
        settle();
        EXPECT_FALSE(driver.visibleAlert());
        expectEditsKept(*c, edited);

        ASSERT_NO_FATAL_FAILURE(source.bring(*c));
        ASSERT_TRUE(waitFor([&] { return questionShown(); }, 10));
        EXPECT_TRUE(driver.pressKey(ui::KeyPress{"Return"}));
        driver.advance(1);  // the Documents list fades before its photo loads
        ASSERT_TRUE(waitFor([&] { return c->selected_image() && c->selected_image()->size() == gfx::Size(40, 30); }));
        settle();
        EXPECT_EQ(c->cur_undo_img(), 0);
        EXPECT_EQ(c->num_undo_imgs(), 1);
        EXPECT_FALSE(driver.visibleAlert());
        driver.setRootViewController(nullptr);
        TearDown();
    }
}

// No question where nothing would be lost: the photo as loaded, or a step
// saved since it was made; a step after the save, or one in its place after
// an undo, asks again.
TEST_F(OpenAfterEditsTest, NothingIsAskedWhenNoEditWouldBeLost)
{
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile("photo_library = " + album + "\n");
    auto c = showMainScreenWithPhoto(300, 200);
    pickFromLibrary(*c, photo(40, 30));
    settle();
    EXPECT_FALSE(driver.visibleAlert()) << "the photo as loaded is no edit";
    ASSERT_EQ(c->selected_image()->size(), gfx::Size(40, 30));

    c->setSelected_image(photo(41, 30));
    ASSERT_TRUE(c->undo_save_image(c->selected_image()));
    EXPECT_TRUE(c->hasUnkeptEdits());
    ASSERT_TRUE(tapTitled("Share"));
    ASSERT_TRUE(tapTitled("Photo Album"));
    ASSERT_TRUE(
        waitFor([&] { return driver.visibleAlert() && driver.visibleAlert()->message().starts_with("Image saved"); }));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_FALSE(c->hasUnkeptEdits()) << "the step shown was saved";

    c->setSelected_image(photo(42, 30));
    ASSERT_TRUE(c->undo_save_image(c->selected_image()));
    EXPECT_TRUE(c->hasUnkeptEdits()) << "a step after the save";
    c->on_btn_undo();
    driver.advance(0.2);
    settle();
    EXPECT_FALSE(c->hasUnkeptEdits()) << "the saved step is shown again";
    c->on_btn_undo();
    driver.advance(0.2);
    settle();
    ASSERT_EQ(c->cur_undo_img(), 0);
    EXPECT_TRUE(c->hasUnkeptEdits()) << "the photo as loaded, with steps waiting for Redo";
    c->setSelected_image(photo(43, 30));
    ASSERT_TRUE(c->undo_save_image(c->selected_image()));
    EXPECT_TRUE(c->hasUnkeptEdits()) << "the saved step was replaced";
    pickFromLibrary(*c, photo(50, 30));
    settle();
    EXPECT_TRUE(questionShown());
}

}  // namespace
