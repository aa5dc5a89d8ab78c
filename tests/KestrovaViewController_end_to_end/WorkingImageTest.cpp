// A picked photo becoming the working image: the waiting view, the device's
// limits, the down-scaling, the metadata, the fresh undo history.

#include "MainScreenTest.h"

#include "ShareManager/VTShareManager.h"

#include "uikit/PopoverController.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr const char* kTooLarge = "Sorry, the resolution of this image is too large to be processed";

class WorkingImageTest : public MainScreenTest {};

TEST_F(WorkingImageTest, ALibraryPhotoIsScaledToTheWorkingMaximumAndBecomesSnapshotZero)
{
    auto controller = showMainScreen();
    controller->on_btn_import_from_library();
    const auto& popover = controller->photoPickerPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    EXPECT_EQ(popover->contentViewController(), controller->picker());
    const ui::Rect box = popover->popoverView()->frame();
    EXPECT_GE(box.origin.y, 55) << "the box hangs below the Open button";
    EXPECT_LE(box.origin.x, 46 + 35 / 2.0f);
    EXPECT_GE(box.origin.x + box.size.width, 46 + 35 / 2.0f);

    fnd::Value metadata = fnd::Value::dictionary(
        {{"Orientation", 6}, {"{TIFF}", fnd::Value::dictionary({{"Orientation", 6}, {"Model", "Webcam"}})}});
    svc::ImagePickerInfo info;
    info.originalImage = photo(3000, 2000);
    info.mediaMetadata = metadata;
    controller->imagePickerController(*controller->picker(), info);

    // The blocking waiting view first; the photo installs on the next turn.
    ui::View* root = controller->view().get();
    EXPECT_EQ(controller->waiting_view_()->superview(), root);
    EXPECT_FALSE(root->isUserInteractionEnabled());
    EXPECT_FALSE(controller->selected_image());
    driver.runUntilIdle();

    ASSERT_TRUE(controller->selected_image());
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 2048);
    EXPECT_EQ(controller->selected_image()->pixelHeight(), 1365);
    const gfx::ImageRef snapshot = gfx::Image::fromFile(KestrovaViewController::undo_get_image_path(0));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->pixelWidth(), 2048);
    EXPECT_EQ(snapshot->pixelHeight(), 1365);
    EXPECT_EQ(defaults().integerForKey(kCurUndoImgKey), 0);
    EXPECT_EQ(defaults().integerForKey(kNumUndoImgsKey), 1);
    EXPECT_EQ(CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect(), 0u);
    EXPECT_EQ(defaults().integerForKey(kLoadedImagesCountKey), 1);
    EXPECT_FALSE(controller->m_undo_button()->isEnabled());
    EXPECT_FALSE(controller->m_redo_button()->isEnabled());
    EXPECT_FALSE(controller->waiting_view_()->superview());
    EXPECT_EQ(controller->waiting_view_()->frame(), ui::Rect(0, 0, 1024, 768));
    EXPECT_EQ(controller->start_view()->alpha(), 0);
    EXPECT_FALSE(controller->photoPickerPopover());

    const fnd::Value& shared = VTShareManager::defaultManager()->metadataForCurrentImage();
    EXPECT_FALSE(shared.contains("Orientation"));
    EXPECT_FALSE(shared["{TIFF}"].contains("Orientation"));
    EXPECT_EQ(shared["{TIFF}"]["Model"].string(), "Webcam");

    // Touches come back a tenth of a second after the waiting view went.
    driver.advance(0.1);
    EXPECT_TRUE(root->isUserInteractionEnabled());
}

TEST_F(WorkingImageTest, APhotoWithinTheWorkingMaximumKeepsItsSize)
{
    auto controller = showMainScreen();
    loadPhoto(*controller, 1000, 800);
    ASSERT_TRUE(controller->selected_image());
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 1000);
    EXPECT_EQ(controller->selected_image()->pixelHeight(), 800);
}

TEST_F(WorkingImageTest, APhotoAtTheLoadingLimitIsRefusedWithAMessageAndTheWorkingImageStays)
{
    struct Case {
        const char* machine;
        int longerSide;
        bool loads;
    } cases[] = {
        {"x86_64", 7000, false},
        {"x86_64", 6999, true},
        {"iPad2,1", 7000, true},
        {"iPad2,1", 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.longerSide));
        SetUp();
        testing_support::writeSettingsFile(std::string("device_machine = ") + c.machine + "\n");
        auto controller = showMainScreen();
        loadPhoto(*controller, 100, 80);
        const gfx::ImageRef before = controller->selected_image();

        loadPhoto(*controller, c.longerSide, 10);
        if (c.loads) {
            EXPECT_NE(controller->selected_image(), before);
            EXPECT_EQ(alertMessage(), "");
        } else {
            EXPECT_EQ(controller->selected_image(), before);
            ASSERT_TRUE(driver.visibleAlert());
            EXPECT_EQ(driver.visibleAlert()->title(), "");
            EXPECT_EQ(alertMessage(), kTooLarge);
            EXPECT_EQ(defaults().integerForKey(kNumUndoImgsKey), 1) << "the history is untouched";
        }
        EXPECT_FALSE(controller->waiting_view_()->superview());
        TearDown();
    }
}

TEST_F(WorkingImageTest, EveryOrientationIsRedrawnUpright)
{
    // The stored 3 x 2 bitmap: red left, blue right. Upright it is as the
    // orientation's display shows it.
    struct Case {
        gfx::Orientation orientation;
        int width, height;
        bool redAtTopLeft;
    } cases[] = {
        {gfx::Orientation::Up, 3, 2, true},           {gfx::Orientation::Down, 3, 2, false},
        {gfx::Orientation::UpMirrored, 3, 2, false},  {gfx::Orientation::DownMirrored, 3, 2, true},
        {gfx::Orientation::Left, 2, 3, false},        {gfx::Orientation::Right, 2, 3, true},
        {gfx::Orientation::LeftMirrored, 2, 3, true}, {gfx::Orientation::RightMirrored, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const gfx::ImageRef upright = KestrovaViewController::scaleAndRotateImage(photo(3, 2, c.orientation), 3, 3);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), gfx::Orientation::Up);
        ASSERT_EQ(upright->pixelWidth(), c.width);
        ASSERT_EQ(upright->pixelHeight(), c.height);
        const std::vector<uint8_t> argb = upright->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        const bool red = argb[1] > argb[3];
        EXPECT_EQ(red, c.redAtTopLeft);
    }
}

TEST_F(WorkingImageTest, WithSquareCropOnALibraryPhotoGoesToTheSquareMaker)
{
    defaults().setBool(true, OptionsViewControllerShowSqareCropKey);
    auto controller = showMainScreen();
    loadPhoto(*controller, 400, 300);
    ASSERT_TRUE(controller->squareImageMakerController());
    EXPECT_EQ(controller->squareImageMakerController()->view()->superview(), controller->view().get());
    EXPECT_FALSE(controller->selected_image()) << "the square maker's answer installs the photo";
    EXPECT_FALSE(snapshotExists(0));
}

TEST_F(WorkingImageTest, MetadataEditsDropOnlyTheirOwnEntries)
{
    auto controller = showMainScreen();
    controller->setMetadataForCurrentImage(
        fnd::Value::dictionary({{"Orientation", 3},
                                {"{TIFF}", fnd::Value::dictionary({{"Orientation", 3}, {"Make", "Kestrova"}})},
                                {"{JFIF}", fnd::Value::dictionary({{"IsProgressive", true}, {"DensityUnit", 1}})}}));
    controller->stripJPEGProgressiveFormatTagFromMetadata();
    EXPECT_FALSE(controller->metadataForCurrentImage()["{JFIF}"].contains("IsProgressive"));
    EXPECT_EQ(controller->metadataForCurrentImage()["{JFIF}"]["DensityUnit"].integerValue(), 1);
    EXPECT_TRUE(controller->metadataForCurrentImage().contains("Orientation"));
    controller->stripOrientationDataFromMetadata();
    EXPECT_FALSE(controller->metadataForCurrentImage().contains("Orientation"));
    EXPECT_FALSE(controller->metadataForCurrentImage()["{TIFF}"].contains("Orientation"));
    EXPECT_EQ(controller->metadataForCurrentImage()["{TIFF}"]["Make"].string(), "Kestrova");
}

TEST_F(WorkingImageTest, TheReducedCopyIsMadeOnceForALargeImageAndDroppedByAnUndo)
{
    auto controller = showMainScreen();
    EXPECT_FALSE(controller->smallSelectedImage()) << "no working image";
    loadPhoto(*controller, 400, 300);
    EXPECT_FALSE(controller->smallSelectedImage()) << "already small enough";

    loadPhoto(*controller, 960, 640);
    const gfx::ImageRef small = controller->smallSelectedImage();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 480);
    EXPECT_EQ(small->pixelHeight(), 320);
    EXPECT_EQ(controller->smallSelectedImage(), small) << "kept";

    controller->setSelected_image(photo(1200, 800));
    controller->undo_save_image(controller->selected_image());
    controller->on_btn_undo();
    driver.advance(0.2);
    ASSERT_TRUE(controller->smallSelectedImage());
    EXPECT_NE(controller->smallSelectedImage(), small) << "an undo drops the old copy";
}

TEST_F(WorkingImageTest, ANewWorkingImageClosesThePreviewMode)
{
    auto controller = showMainScreen();
    loadPhoto(*controller);
    controller->setTool(KestrovaViewController::kToolPreview);
    EXPECT_TRUE(controller->m_undo_button()->isEnabled()) << "in the preview undo only closes it";
    controller->setSelected_image(photo(100, 100));
    EXPECT_EQ(controller->tool(), KestrovaViewController::kToolNone);
    EXPECT_EQ(controller->crosshairImageView()->alpha(), 0);
}

}  // namespace
