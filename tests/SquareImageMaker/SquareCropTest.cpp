#include "SquareMakerTestSupport.h"

#include <functional>
#include <optional>
#include <string>

using namespace square_maker_test;

namespace {

class SquareCrop : public SquareMakerTest {};

struct CropCase {
    std::string name;
    int photoWidth, photoHeight;
    // What the user does before OK (nothing for the opening view).
    std::function<void(SquareImageMakerController&, ui::HeadlessDriver&)> gesture;
    // The image view's frame and the visible square (content offset) after it.
    std::optional<ui::Rect> imageViewFrame;
    ui::Point offset;
    // The cut OK gives, in photo pixels, or none.
    std::optional<ui::Rect> cut;
};

void dragToTheRightEnd(SquareImageMakerController& controller, ui::HeadlessDriver& driver)
{
    const ui::Point centre = driver.centerOf(*controller.scrollView());
    driver.drag(centre, ui::Point{centre.x - 500, centre.y}, 10);
    driver.finishAnimations();
}

void zoomTwiceAndPan(SquareImageMakerController& controller, ui::HeadlessDriver&)
{
    controller.scrollView()->setZoomScale(2);
    controller.scrollView()->setContentOffset(ui::Point{300, 200});
}

// The wheel zooms the photo about the pointer, as over the editor's other
// photos: the point of the photo under it stays there, and the zoom keeps
// between one and three.
TEST_F(SquareCrop, TheWheelZoomsAboutThePointerBetweenOneAndThree)
{
    auto controller = open(photo(3000, 2000));
    ui::ScrollView& scroll = *controller->scrollView();
    const ui::Rect window = scroll.convertRectToView(scroll.bounds(), nullptr);
    const ui::Point pointer(window.minX() + 150, window.minY() + 450);
    // The photo's point under the pointer, in the unzoomed content.
    const auto underPointer = [&] {
        const ui::Point inView = scroll.convertPointFromView(pointer, nullptr);
        return ui::Point(inView.x / scroll.zoomScale(), inView.y / scroll.zoomScale());
    };
    const ui::Point before = underPointer();

    ASSERT_TRUE(driver.turnWheel(pointer, 0, 1));
    EXPECT_GT(scroll.zoomScale(), 1.0f);
    EXPECT_NEAR(underPointer().x, before.x, 0.5f);
    EXPECT_NEAR(underPointer().y, before.y, 0.5f);

    for (int notch = 0; notch < 40; ++notch)
        driver.turnWheel(pointer, 0, 1);
    EXPECT_EQ(scroll.zoomScale(), 3.0f);
    for (int notch = 0; notch < 40; ++notch)
        driver.turnWheel(pointer, 0, -1);
    EXPECT_EQ(scroll.zoomScale(), 1.0f);
    EXPECT_FALSE(driver.turnWheel(pointer, 0, -1)) << "nothing to zoom out below one";
}

}  // namespace

TEST_F(SquareCrop, OKCutsTheSquareTheWindowShowsAtThePhotosResolution)
{
    const CropCase cases[] = {
        {"landscape", 3000, 2000, nullptr, ui::Rect(0, 0, 900, 600), {150, 0}, ui::Rect(500, 0, 2000, 2000)},
        {"portrait", 2000, 3000, nullptr, ui::Rect(0, 0, 600, 900), {0, 150}, ui::Rect(0, 500, 2000, 2000)},
        {"small landscape, centred", 300, 200, nullptr, ui::Rect(0, 0, 900, 600), {150, 0}, ui::Rect(50, 0, 200, 200)},
        {"small landscape dragged to its right end",
         300,
         200,
         dragToTheRightEnd,
         std::nullopt,
         {300, 0},
         ui::Rect(100, 0, 200, 200)},
        // Rounded apart, the origin (334) and the width (1001) would reach a
        // column past the photo: the cut keeps inside it.
        {"landscape whose rounding reaches past its right edge",
         1334,
         1000,
         dragToTheRightEnd,
         ui::Rect(0, 0, 800, 600),
         {200, 0},
         ui::Rect(333, 0, 1001, 1000)},
        {"square at zoom 1: nothing to cut", 1200, 1200, nullptr, ui::Rect(0, 0, 600, 600), {0, 0}, std::nullopt},
        {"square zoomed twice and panned",
         1200,
         1200,
         zoomTwiceAndPan,
         std::nullopt,
         {300, 200},
         ui::Rect(300, 200, 600, 600)},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        const gfx::ImageRef picture = photo(c.photoWidth, c.photoHeight);
        auto controller = open(picture);
        ASSERT_TRUE(controller->cropMode());
        EXPECT_EQ(controller->startImageViewFrame(), ui::Rect(0, 0, 600, 600));
        if (c.gesture)
            c.gesture(*controller, driver);
        if (c.imageViewFrame) {
            EXPECT_EQ(controller->contentImageView()->frame(), *c.imageViewFrame);
        }
        EXPECT_EQ(controller->scrollView()->contentOffset(), c.offset);

        pressOK();
        ASSERT_EQ(delegate->oks, 1);
        EXPECT_EQ(delegate->original, picture);
        if (!c.cut) {
            EXPECT_FALSE(delegate->cropped);
            continue;
        }
        ASSERT_TRUE(delegate->cropped);
        EXPECT_EQ(delegate->cropped->scale(), 1);
        ASSERT_EQ(delegate->cropped->pixelWidth(), int(c.cut->width()));
        ASSERT_EQ(delegate->cropped->pixelHeight(), int(c.cut->height()));
        const gfx::BitmapRef expected = picture->bitmap()->cropped(*c.cut);
        EXPECT_EQ(delegate->cropped->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst),
                  expected->pixels(gfx::AlphaInfo::PremultipliedFirst))
            << "the cut holds the photo's pixels of that part";
    }
}

TEST_F(SquareCrop, TheOverlaysWindowIsTheScrollViewsSquareOnScreen)
{
    auto controller = open(photo(300, 200));
    const ui::Rect onScreen =
        controller->squareView()->convertRectToView(controller->squareView()->squareRect(), nullptr);
    EXPECT_EQ(onScreen, controller->scrollView()->convertRectToView(controller->scrollView()->bounds(), nullptr));
    EXPECT_EQ(onScreen.size, (ui::Size{600, 600}));
}

TEST_F(SquareCrop, ZoomStaysBetweenOneAndThreeAndADoubleTapReturnsToOne)
{
    auto controller = open(photo(3000, 2000));
    ui::ScrollView& scroll = *controller->scrollView();
    const ui::Point centre = driver.centerOf(scroll);
    driver.pinch(centre, 50, 400);
    driver.finishAnimations();
    EXPECT_EQ(scroll.zoomScale(), 3.0f) << "a spread far beyond three times stops there";
    driver.pinch(centre, 400, 20);
    driver.finishAnimations();
    EXPECT_EQ(scroll.zoomScale(), 1.0f) << "a pinch far below the photo's cover size stops at one";

    driver.pinch(centre, 100, 200);
    driver.finishAnimations();
    ASSERT_FLOAT_EQ(scroll.zoomScale(), 2.0f);
    driver.doubleTap(centre);
    driver.finishAnimations();
    EXPECT_EQ(scroll.zoomScale(), 1.0f);
}
