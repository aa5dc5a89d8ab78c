// The geometry operations' results: quarter turns and mirrors pixel by pixel,
// the crop of an upright and of a turned frame, the frame that misses or only
// grazes the picture, and what each operation leaves behind (one snapshot,
// no redo tail, no mask, a clean engine).

#include "MainScreenTest.h"

#include "CropView/CropView.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"
#include "PostProcess/PostProcess.h"

#include <cmath>
#include <functional>

namespace {

using kestrova_test::MainScreenTest;

class CropGeometryTest : public MainScreenTest {
protected:
    // A picture whose every pixel of a small size differs: red counts the
    // column, green the row.
    static gfx::ImageRef numberedPhoto(int width, int height)
    {
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.insert(pixels.end(), {255, uint8_t(x * 4), uint8_t(y * 5), uint8_t((x + y) / 8)});
        return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels));
    }
    // A R G B of one pixel of the upright picture.
    static uint32_t pixel(const gfx::ImageRef& image, int x, int y)
    {
        const std::vector<uint8_t> argb = image->uprightBitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        const size_t i = (size_t(y) * size_t(image->pixelWidth()) + size_t(x)) * 4;
        return uint32_t(argb[i]) << 24 | uint32_t(argb[i + 1]) << 16 | uint32_t(argb[i + 2]) << 8 | argb[i + 3];
    }
    static bool samePixels(const gfx::ImageRef& a, const gfx::ImageRef& b)
    {
        return a->pixelWidth() == b->pixelWidth() && a->pixelHeight() == b->pixelHeight() &&
            a->uprightBitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) ==
            b->uprightBitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    }

    std::shared_ptr<KestrovaViewController> editing(const gfx::ImageRef& picture, int tool)
    {
        auto controller = showMainScreen();
        pickFromLibrary(*controller, picture);
        settle();
        controller->setTool(tool);
        settle();
        return controller;
    }
    // Presses a geometry button: the waiting view blocks the screen first
    // and the work follows on the next turn.
    void press(KestrovaViewController& controller, void (KestrovaViewController::*button)())
    {
        (controller.*button)();
        EXPECT_EQ(controller.waiting_view_()->superview(), controller.view().get());
        settle();
        EXPECT_EQ(controller.waiting_view_()->superview(), nullptr);
    }
    static ui::View* inner(KestrovaViewController& controller) { return controller.iv()->image_view().get(); }
};

TEST_F(CropGeometryTest, QuarterTurnsAndMirrorsMovePixelsExactly)
{
    struct Case {
        const char* name;
        void (KestrovaViewController::*button)();
        bool swapsSides;
        // The source pixel that lands at (x, y) of a w x h source.
        std::function<std::pair<int, int>(int x, int y, int w, int h)> source;
    };
    const Case cases[] = {
        {"clockwise", &KestrovaViewController::on_rotate_cw_touched, true,
         [](int x, int y, int, int h) {
             return std::pair{y, h - 1 - x};
         }},
        {"counter-clockwise", &KestrovaViewController::on_rotate_ccw_touched, true,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - y, x};
         }},
        {"mirror left to right", &KestrovaViewController::on_flip_x_touched, false,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - x, y};
         }},
        {"upside down", &KestrovaViewController::on_flip_y_touched, false,
         [](int x, int y, int, int h) {
             return std::pair{x, h - 1 - y};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = editing(numberedPhoto(24, 16), KestrovaViewController::kToolRotate);
        const gfx::ImageRef before = controller->selected_image();
        press(*controller, c.button);
        const gfx::ImageRef after = controller->selected_image();
        ASSERT_NE(after, before);
        ASSERT_EQ(after->pixelWidth(), c.swapsSides ? 16 : 24);
        ASSERT_EQ(after->pixelHeight(), c.swapsSides ? 24 : 16);
        int wrong = 0;
        for (int y = 0; y < after->pixelHeight(); ++y)
            for (int x = 0; x < after->pixelWidth(); ++x) {
                const auto [sx, sy] = c.source(x, y, 24, 16);
                wrong += pixel(after, x, y) != pixel(before, sx, sy);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(controller->tool(), KestrovaViewController::kToolRotate) << "the tool stays open";
        EXPECT_EQ(controller->iv()->image(), after);
        TearDown();
        SetUp();
    }
}

TEST_F(CropGeometryTest, AQuarterTurnOfAWorkingSizedPictureAndItsWayBack)
{
    std::vector<uint8_t> pixels(size_t(2048) * 1536 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = 255;
    pixels[1] = 255;  // the top-left pixel is red, everything else black
    auto controller = editing(
        gfx::Image::make(*gfx::Bitmap::create(2048, 1536, gfx::AlphaInfo::PremultipliedFirst, std::move(pixels))),
        KestrovaViewController::kToolRotate);
    const gfx::ImageRef original = controller->selected_image();
    ASSERT_EQ(pixel(original, 0, 0), 0xFFFF0000u);

    controller->rotateCW();
    const gfx::ImageRef turned = controller->selected_image();
    ASSERT_EQ(turned->pixelWidth(), 1536);
    ASSERT_EQ(turned->pixelHeight(), 2048);
    EXPECT_EQ(pixel(turned, 1535, 0), 0xFFFF0000u) << "the top-left pixel lands at the top-right";
    EXPECT_EQ(pixel(turned, 0, 0), 0xFF000000u);
    controller->rotateCCW();
    EXPECT_TRUE(samePixels(controller->selected_image(), original));
    EXPECT_EQ(controller->cur_undo_img(), 2);
}

TEST_F(CropGeometryTest, TwoMirrorsGiveTheStartBackInTwoUndoSteps)
{
    auto controller = editing(numberedPhoto(24, 16), KestrovaViewController::kToolRotate);
    const gfx::ImageRef original = controller->selected_image();
    controller->continueFlipX();
    EXPECT_FALSE(samePixels(controller->selected_image(), original));
    controller->continueFlipX();
    EXPECT_TRUE(samePixels(controller->selected_image(), original));
    EXPECT_EQ(controller->cur_undo_img(), 2);
    EXPECT_EQ(controller->num_undo_imgs(), 3);
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_TRUE(snapshotExists(2));
}

TEST_F(CropGeometryTest, EachOperationWritesOneSnapshotDropsTheRedoTailTheMaskAndTheEngineImage)
{
    const std::string maskFolder = fnd::Paths::deletingLastPathComponent(maskFilePath(MaskFile::CurrentMask));
    using C = KestrovaViewController;
    struct Operation {
        const char* name;
        int tool;
        std::function<void(C&)> press;
    };
    const Operation operations[] = {
        {"turn", C::kToolRotate, [](C& c) { c.on_rotate_cw_touched(); }},
        {"mirror", C::kToolRotate, [](C& c) { c.on_flip_y_touched(); }},
        {"crop", C::kToolCrop, [](C& c) { c.on_crop_touched(); }},
        {"resize", C::kToolResize,
         [](C& c) {
             c.keyboardResizeController()->theNewWidth()->setTitle("20");
             c.keyboardResizeController()->theNewHeight()->setTitle("15");
             c.okPressedWithKeyboard(*c.keyboardResizeController());
         }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        auto controller = editing(numberedPhoto(40, 30), C::kToolNone);
        // Two snapshots more, one of them undone: a redo tail of one.
        for (int n = 0; n < 2; ++n)
            ASSERT_TRUE(controller->undo_save_image(controller->selected_image()));
        controller->on_btn_undo();
        settle();
        ASSERT_EQ(controller->cur_undo_img(), 1);
        ASSERT_EQ(controller->num_undo_imgs(), 3);
        controller->setTool(operation.tool);
        settle();
        ASSERT_TRUE(fnd::FileManager::createDirectory(maskFolder).ok());
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMask), std::string("m")).ok());
        ASSERT_TRUE(PostProcess::global_pre_init(controller->selected_image()));

        operation.press(*controller);
        EXPECT_EQ(controller->waiting_view_()->superview(), controller->view().get());
        settle();
        EXPECT_EQ(controller->waiting_view_()->superview(), nullptr);
        EXPECT_EQ(controller->cur_undo_img(), 2);
        EXPECT_EQ(controller->num_undo_imgs(), 3);
        EXPECT_FALSE(snapshotExists(3)) << "the redo tail is gone";
        const gfx::ImageRef snapshot = gfx::Image::fromFile(KestrovaViewController::undo_get_image_path(2));
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->size(), controller->selected_image()->size()) << "the snapshot is the result";
        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
        EXPECT_EQ(PostProcess::takeCurrentImage(), nullptr) << "the next run reads the new picture";
        TearDown();
        SetUp();
    }
}

// The frame turned right twice by the 5° step over a 2000 x 1500 picture: the
// picture is turned back 10° onto a canvas 2230 wide (2230.09 rounded) and
// 1824.51 high, a bitmap of 1825 rows, black outside the turned picture.
TEST_F(CropGeometryTest, ATurnedFrameCropsTheUprightPartOfTheTurnedCanvas)
{
    auto controller = editing(kestrova_test::photo(2000, 1500), KestrovaViewController::kToolCrop);
    CropView& frame = *controller->crop_view();
    controller->on_crop_rotate_right_touched();
    controller->on_crop_rotate_right_touched();
    settle();
    ASSERT_FLOAT_EQ(controller->m_crop_view_rotation_angle(), 10);
    // A frame larger than the canvas about the picture's centre takes all of it.
    frame.setCrop_rect(ui::Rect(40, 40, 1200, 1200));
    const float zoom = controller->iv()->scale();
    press(*controller, &KestrovaViewController::on_crop_touched);
    const gfx::ImageRef canvas = controller->selected_image();
    ASSERT_EQ(canvas->pixelWidth(), 2230);
    ASSERT_EQ(canvas->pixelHeight(), 1825);
    EXPECT_EQ(controller->iv()->scale(), zoom) << "the result shows at the zoom of the crop";
    for (const auto& [x, y] : {std::pair{0, 0}, {2229, 0}, {0, 1824}, {2229, 1824}})
        EXPECT_EQ(pixel(canvas, x, y), 0xFF000000u) << "corner " << x << "," << y;

    // Pixels well inside the turned picture show its halves where the turn
    // puts them: canvas point p shows the picture's point T^-1(p - offset).
    const double a = 10 * M_PI / 180, ox = -(2230.0923 - 2230), oy = 2000 * std::sin(a);
    for (const auto& [x, y] : {std::pair{300, 700}, {900, 300}, {1300, 1500}, {1900, 1000}, {1115, 912}}) {
        const double px = x + 0.5 - ox, py = y + 0.5 - oy;
        const double sx = std::cos(a) * px - std::sin(a) * py, sy = std::sin(a) * px + std::cos(a) * py;
        ASSERT_TRUE(sx > 5 && sx < 1995 && sy > 5 && sy < 1495) << x << "," << y;
        if (std::abs(sx - 1000) < 3)
            continue;
        const uint32_t expected = sx < 1000 ? 0xFFDC2814u : 0xFF1428DCu;
        EXPECT_EQ(pixel(canvas, x, y), expected) << x << "," << y << " shows " << sx << "," << sy;
    }
}

TEST_F(CropGeometryTest, TheNextFrameLiesExactlyOverTheCroppedPicture)
{
    auto controller = editing(kestrova_test::photo(2000, 1500), KestrovaViewController::kToolCrop);
    CropView& frame = *controller->crop_view();
    const ui::Size pixels = frame.cropViewResolutionSize();
    const ui::Size frameSize = frame.crop_rect().size;
    const float zoom = controller->iv()->scale();
    press(*controller, &KestrovaViewController::on_crop_touched);
    ASSERT_EQ(controller->selected_image()->size(), pixels);
    EXPECT_EQ(controller->iv()->image(), controller->selected_image());
    EXPECT_EQ(controller->iv()->scale(), zoom);
    EXPECT_EQ(controller->cur_undo_img(), 1);
    EXPECT_EQ(controller->crop_view().get(), &frame) << "the tool stays open";
    EXPECT_EQ(controller->tool(), KestrovaViewController::kToolCrop);
    EXPECT_EQ(frame.crop_rect().size, frameSize);
    EXPECT_TRUE(frame.transform().isIdentity());
    EXPECT_EQ(controller->m_crop_view_rotation_angle(), 0);
    const ui::Rect over = frame.convertRectToView(frame.crop_rect(), inner(*controller));
    EXPECT_NEAR(over.minX(), 0, 0.6);
    EXPECT_NEAR(over.minY(), 0, 0.6);
    EXPECT_NEAR(over.maxX(), pixels.width, 0.6);
    EXPECT_NEAR(over.maxY(), pixels.height, 0.6);
}

// The frame off the picture (the picture panned away under it), or touching
// it by less than a pixel, crops nothing and changes nothing.
TEST_F(CropGeometryTest, AFrameMissingOrGrazingThePictureCropsNothing)
{
    struct Case {
        const char* name;
        float angle;
        // Moves the frame (or the picture) so that it misses or grazes.
        std::function<void(KestrovaViewController&)> place;
    };
    const Case cases[] = {
        {"picture panned away", 0,
         [](KestrovaViewController& c) {
             inner(c)->setCenter(ui::Point{-2000, -2000});
         }},
        {"picture panned away from a turned frame", 10,
         [](KestrovaViewController& c) {
             inner(c)->setCenter(ui::Point{3000, 384});
         }},
        {"0.4 pixels of overlap", 0,
         [](KestrovaViewController& c) {
             CropView& frame = *c.crop_view();
             const ui::Point edge = frame.convertPointFromView(ui::Point{2000 - 0.4f, 750}, inner(c));
             ui::Rect r = frame.crop_rect();
             r.origin.x = edge.x;
             frame.setCrop_rect(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = editing(kestrova_test::photo(2000, 1500), KestrovaViewController::kToolCrop);
        controller->rotate_crop_view(c.angle);
        settle();
        c.place(*controller);
        CropView& frame = *controller->crop_view();
        const gfx::ImageRef image = controller->selected_image();
        const ui::Rect rect = frame.crop_rect(), innerBounds = inner(*controller)->bounds();
        const ui::AffineTransform turn = frame.transform();
        const ui::Point anchor = frame.layer().anchorPoint();
        EXPECT_EQ(controller->is_crop_rect_intersects_image(), c.name[0] == '0');
        EXPECT_EQ(frame.crop_rect(), rect);

        press(*controller, &KestrovaViewController::on_crop_touched);
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Can't crop");
        EXPECT_EQ(alertMessage(), "No intersection with image");
        EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "OK");
        EXPECT_EQ(controller->selected_image(), image);
        EXPECT_EQ(controller->tool(), KestrovaViewController::kToolCrop);
        EXPECT_EQ(frame.crop_rect(), rect);
        EXPECT_EQ(frame.transform(), turn);
        EXPECT_EQ(frame.layer().anchorPoint(), anchor);
        EXPECT_EQ(inner(*controller)->bounds(), innerBounds);
        EXPECT_EQ(controller->cur_undo_img(), 0);
        EXPECT_FALSE(snapshotExists(1));
        TearDown();
        SetUp();
    }
}

}  // namespace
