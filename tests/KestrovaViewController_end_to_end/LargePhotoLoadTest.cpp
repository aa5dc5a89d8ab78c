// A photo picked in the library is decoded off the main thread, at the
// smallest scale that covers the working size, while the waiting view shows.

#include "MainScreenTest.h"

#include "PostProcess/WorkingPhotoFile.h"

#include "services/ImagePickerController.h"
#include "services/LibraryPick.h"

#include "graphics/ImageCodec.h"
#include "graphics/UIImage+VUZOptimizations.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

class LargePhotoLoadTest : public MainScreenTest {
protected:
    // Shown once the fixture's set-up has registered the interfaces.
    void SetUp() override
    {
        MainScreenTest::SetUp();
        controller = showMainScreen();
    }
    // The photo written into the picker's library as a JPEG.
    std::string libraryPhoto(const std::string& name, int width, int height, const fnd::Data* bytes = nullptr)
    {
        const std::string root = controller->picker()->libraryRoot();
        EXPECT_TRUE(fnd::FileManager::createDirectory(root, true));
        const std::string path = fnd::Paths::appendingPathComponent(root, name);
        const fnd::Data jpeg = bytes ? *bytes : photo(width, height)->jpegRepresentation(0.9f).value();
        EXPECT_TRUE(fnd::FileManager::writeFileAtomically(path, jpeg));
        return path;
    }
    void pick(const std::string& path)
    {
        controller->on_btn_import_from_library();
        controller->imagePickerController(*controller->picker(),
                                          svc::libraryPickInfo(controller->picker()->libraryRoot(), path));
    }
    bool waitingViewShown() const { return controller->waiting_view_()->superview() == controller->view().get(); }

    std::shared_ptr<KestrovaViewController> controller;
};

TEST_F(LargePhotoLoadTest, TheWaitingViewShowsWhileTheFileDecodesAndGoesWithTheWorkingImage)
{
    pick(libraryPhoto("large.jpg", 5640, 3172));
    // At once, before any decoding: the blocking waiting view, nothing installed.
    EXPECT_TRUE(waitingViewShown());
    EXPECT_FALSE(controller->view()->isUserInteractionEnabled());
    EXPECT_FALSE(controller->selected_image());

    ASSERT_TRUE(waitFor([&] { return controller->selected_image() != nullptr; }));
    // The size a whole decode fitted to the working maximum has (3172 / 5640
    // * 2048 = 1151.8, truncated), not the reduced decode's rounded one.
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 2048);
    EXPECT_EQ(controller->selected_image()->pixelHeight(), 1151);
    EXPECT_EQ(controller->selected_image()->orientation(), gfx::Orientation::Up);
    EXPECT_FALSE(waitingViewShown());
    EXPECT_TRUE(snapshotExists(0));
    driver.advance(0.1);
    EXPECT_TRUE(controller->view()->isUserInteractionEnabled());
}

TEST_F(LargePhotoLoadTest, ADamagedFileSaysItCannotBeOpenedAndChangesNothing)
{
    loadPhoto(*controller, 300, 200);
    const gfx::ImageRef before = controller->selected_image();
    const fnd::Data whole = photo(800, 600)->jpegRepresentation(0.9f).value();
    const fnd::Data cut(whole.begin(), whole.begin() + whole.size() / 2);
    pick(libraryPhoto("cut.jpg", 0, 0, &cut));
    EXPECT_TRUE(waitingViewShown());
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "Can't open the image");
    EXPECT_FALSE(waitingViewShown());
    EXPECT_EQ(controller->selected_image(), before);
}

TEST_F(LargePhotoLoadTest, ALaterPickSupersedesOneStillDecoding)
{
    const std::string first = libraryPhoto("first.jpg", 3000, 2000);
    const std::string second = libraryPhoto("second.jpg", 1000, 800);
    pick(first);
    pick(second);
    ASSERT_TRUE(waitFor([&] { return controller->selected_image() != nullptr && !waitingViewShown(); }));
    // Let the first decode's answer arrive too: it must not replace the second.
    driver.advance(0.5);
    waitFor([] { return false; }, 0.5);
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 1000);
    EXPECT_EQ(controller->selected_image()->pixelHeight(), 800);
    EXPECT_EQ(controller->cur_undo_img(), 0);
}

// The working image made from the file: fitted like a whole decode through
// scaleAndRotateImage, turned upright by its EXIF orientation, refused from
// its header when too large.
TEST(WorkingPhotoFile, FitsTurnsAndRefusesAsAWholeDecodeWould)
{
    const std::string folder = testing_support::makeTempFolder("working-photo");
    const fnd::Data landscape = photo(3000, 2000)->jpegRepresentation(0.9f).value();
    const std::string path = folder + "/photo.jpg";
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, landscape));

    const auto fitted = loadWorkingPhotoFile(path, 7000, 2048);
    ASSERT_TRUE(fitted) << fitted.error().localizedDescription();
    const gfx::ImageRef whole =
        UIImageVUZOptimizations::scaleAndRotateImage(gfx::Image::fromData(landscape), 2048, 2048);
    EXPECT_EQ((*fitted)->pixelWidth(), whole->pixelWidth());
    EXPECT_EQ((*fitted)->pixelHeight(), whole->pixelHeight());
    // Left red, right blue, as stored.
    const gfx::Bitmap& b = *(*fitted)->bitmap();
    EXPECT_GT(b.row(600)[1 + 4 * 100], 180);
    EXPECT_GT(b.row(600)[3 + 4 * 1900], 180);

    // Within the working maximum: kept at its size.
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/small.jpg",
                                                      photo(1000, 800)->jpegRepresentation(0.9f).value()));
    EXPECT_EQ(loadWorkingPhotoFile(folder + "/small.jpg", 7000, 2048).value()->pixelWidth(), 1000);

    // An EXIF orientation "right" (6): upright, sides swapped, the red half on top.
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                       0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    fnd::Data turned(landscape.begin(), landscape.begin() + 2);
    turned.insert(turned.end(), app1.begin(), app1.end());
    turned.insert(turned.end(), landscape.begin() + 2, landscape.end());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/turned.jpg", turned));
    const gfx::ImageRef upright = loadWorkingPhotoFile(folder + "/turned.jpg", 7000, 2048).value();
    EXPECT_EQ(upright->orientation(), gfx::Orientation::Up);
    EXPECT_EQ(upright->pixelWidth(), 1365);
    EXPECT_EQ(upright->pixelHeight(), 2048);
    EXPECT_GT(upright->bitmap()->row(100)[1 + 4 * 600], 180);
    EXPECT_GT(upright->bitmap()->row(1900)[3 + 4 * 600], 180);

    // At the loading limit: refused without decoding, saying the size.
    const auto refused = loadWorkingPhotoFile(path, 3000, 2048);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, WorkingPhotoTooLargeError);
    EXPECT_NE(refused.error().localizedDescription().find("3000 x 2000"), std::string::npos);

    // Missing or damaged: unreadable, naming the file.
    const auto missing = loadWorkingPhotoFile(folder + "/none.jpg", 7000, 2048);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, WorkingPhotoUnreadableError);
    EXPECT_NE(missing.error().localizedDescription().find("none.jpg"), std::string::npos);
}

}  // namespace
