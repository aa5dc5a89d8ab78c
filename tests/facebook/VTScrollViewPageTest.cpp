#include "facebook/picker/VTScrollViewPage.h"

#include "support/ScreenTest.h"
#include "uikit/UITestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr ui::Float kPageClose = 1e-3f;
const ui::Rect kPageFrame(0, 0, 1024, 768);

class VTScrollViewPageTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        auto screen = show(std::make_shared<ui::ViewController>());
        page = VTScrollViewPage::initWithFrame(kPageFrame);
        screen->view()->addSubview(page);
        settle();
    }

    // The image view's frame once the page has laid out.
    ui::Rect laidOutImageFrame()
    {
        page->setNeedsLayout();
        page->layoutIfNeeded();
        return page->imageView()->frame();
    }
    static float shownOpacity(const ui::View& view) { return view.layer().presentation().opacity; }
    ui::Point pageCentre() const { return driver.centerOf(*page); }

    std::shared_ptr<VTScrollViewPage> page;
    const gfx::ImageRef red = ui_test::solidImage(40, 30, 0xFFFF0000);
    const gfx::ImageRef blue = ui_test::solidImage(40, 30, 0xFF0000FF);
};

TEST_F(VTScrollViewPageTest, NewPageHoldsAnAspectFitPhotoWithMarginsAndACentredSpinner)
{
    ASSERT_EQ(page->subviews().front(), page->imageView()) << "the photo is the page's first view";
    const ui::ImageView& imageView = *page->imageView();
    EXPECT_EQ(imageView.frame(), ui::Rect(10, 0, 1004, 768));
    EXPECT_EQ(imageView.contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(imageView.autoresizingMask(), unsigned(ui::FlexibleWidth | ui::FlexibleHeight));

    const ui::ActivityIndicatorView& spinner = *page->activityIndicator();
    EXPECT_EQ(spinner.style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner.center(), (ui::Point{512, 384}));
    EXPECT_TRUE(spinner.hidesWhenStopped());

    EXPECT_EQ(page->delegate().get(), static_cast<ui::ScrollViewDelegate*>(page.get()));
    EXPECT_EQ(page->viewForZoomingInScrollView(*page), page->imageView().get());
    EXPECT_FLOAT_EQ(page->minimumZoomScale(), 1.0f);
    EXPECT_FLOAT_EQ(page->maximumZoomScale(), 3.0f);
}

TEST_F(VTScrollViewPageTest, SetImageShowsThePhotoOrTheSpinner)
{
    struct Case {
        const char* name;
        bool withImage;
        bool spinning;
        float opacity;
    };
    for (const Case& c : {Case{"no image", false, true, 0.0f}, Case{"an image", true, false, 1.0f},
                          Case{"no image again", false, true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        page->setImage(c.withImage ? red : nullptr, false);
        settle();
        EXPECT_EQ(page->imageView()->image(), c.withImage ? red : nullptr);
        EXPECT_FLOAT_EQ(page->imageView()->alpha(), c.opacity);
        EXPECT_EQ(page->activityIndicator()->isAnimating(), c.spinning);
        EXPECT_EQ(page->activityIndicator()->isHidden(), !c.spinning);
        EXPECT_EQ(page->subviews().size(), 2u) << "no view is left behind";
    }
}

TEST_F(VTScrollViewPageTest, AnimatedImageCrossFadesThroughATemporaryViewOfTheOldPhoto)
{
    page->setImage(red, false);
    page->setZoomScale(2.0f);
    settle();
    page->setImage(blue, true);

    ASSERT_EQ(page->subviews().size(), 3u);
    auto* previous = dynamic_cast<ui::ImageView*>(page->subviews()[1].get());
    ASSERT_NE(previous, nullptr) << "the old photo lies just above the image view";
    EXPECT_EQ(previous->image(), red);
    EXPECT_EQ(previous->frame(), page->imageView()->frame());
    EXPECT_EQ(previous->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(page->imageView()->image(), blue);

    driver.advance(VTScrollViewPage::kCrossFadeDuration / 2);
    EXPECT_GT(shownOpacity(*previous), 0.0f);
    EXPECT_LT(shownOpacity(*previous), 1.0f);
    driver.advance(VTScrollViewPage::kCrossFadeDuration / 2);
    settle();
    EXPECT_EQ(page->subviews().size(), 2u) << "the temporary view is gone";
    EXPECT_FLOAT_EQ(shownOpacity(*page->imageView()), 1.0f);
}

TEST_F(VTScrollViewPageTest, AnimatedImageAfterTheSpinnerFadesThePhotoIn)
{
    page->setImage(nullptr, false);
    settle();
    page->setImage(blue, true);
    EXPECT_FALSE(page->activityIndicator()->isAnimating());
    driver.advance(VTScrollViewPage::kCrossFadeDuration / 2);
    EXPECT_GT(shownOpacity(*page->imageView()), 0.0f);
    EXPECT_LT(shownOpacity(*page->imageView()), 1.0f);
    settle();
    EXPECT_FLOAT_EQ(shownOpacity(*page->imageView()), 1.0f);
    EXPECT_EQ(page->subviews().size(), 2u);
}

TEST_F(VTScrollViewPageTest, PinchZoomsThePhotoUpToThreeTimes)
{
    page->setImage(red, false);
    driver.pinch(pageCentre(), 100, 250);
    settle();
    EXPECT_GT(page->zoomScale(), 1.5f);
    EXPECT_LE(page->zoomScale(), 3.0f);

    page->setZoomScale(8.0f);
    EXPECT_FLOAT_EQ(page->zoomScale(), 3.0f);
    EXPECT_NEAR(page->imageView()->frame().size.width, 3 * 1004, kPageClose) << "the photo carries the zoom";
}

TEST_F(VTScrollViewPageTest, DoubleTapAnimatesAZoomedPhotoBackAndNeverZoomsIn)
{
    page->setImage(red, false);
    page->setZoomScale(2.5f);
    settle();
    driver.doubleTap(pageCentre());
    driver.advance(ui::ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(page->zoomScale(), 1.0f) << "animated, not at once";
    EXPECT_LT(page->zoomScale(), 2.5f);
    settle();
    EXPECT_FLOAT_EQ(page->zoomScale(), 1.0f);

    driver.advance(1);  // not a third tap of the same gesture
    driver.doubleTap(pageCentre());
    for (int step = 0; step < 30; ++step) {
        driver.advance(1.0 / 60);
        ASSERT_FLOAT_EQ(page->zoomScale(), 1.0f);
    }
}

TEST_F(VTScrollViewPageTest, ASidewaysDragOfAWholePhotoTurnsTheEnclosingScrollView)
{
    // The page as the browser holds it: the first of two in a paging scroll view.
    ui::View* screen = page->superview();
    auto browser = std::make_shared<ui::ScrollView>(kPageFrame);
    browser->setContentSize(ui::Size{2048, 768});
    screen->addSubview(browser);
    browser->addSubview(page);
    page->setImage(red, false);
    settle();

    driver.drag(ui::Point{700, 400}, ui::Point{300, 400});
    EXPECT_GT(browser->contentOffset().x, 300) << "the whole photo hands the drag on";
    EXPECT_EQ(page->contentOffset().x, 0);

    browser->setContentOffset(ui::Point{0, 0});
    page->setZoomScale(2.0f);
    settle();
    const ui::Float zoomedAt = page->contentOffset().x;
    driver.drag(ui::Point{700, 400}, ui::Point{300, 400});
    EXPECT_EQ(browser->contentOffset().x, 0) << "a zoomed photo pans itself";
    EXPECT_GT(page->contentOffset().x, zoomedAt + 300);
}

// The photo sits in the middle where it is smaller than the page; where it
// is larger it starts at the margin (across) or the top (down). Its size is
// left as it is.
TEST_F(VTScrollViewPageTest, LayoutCentresAPhotoSmallerThanThePage)
{
    struct Case {
        ui::Size size;
        ui::Point origin;
    };
    for (const Case& c : {Case{{400, 300}, {312, 234}}, Case{{1004, 768}, {10, 0}}, Case{{400, 1000}, {312, 0}},
                          Case{{2000, 300}, {10, 234}}, Case{{2048, 1536}, {10, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        page->imageView()->setFrame(ui::Rect({0, 0}, c.size));
        const ui::Rect frame = laidOutImageFrame();
        EXPECT_NEAR(frame.origin.x, c.origin.x, kPageClose);
        EXPECT_NEAR(frame.origin.y, c.origin.y, kPageClose);
        EXPECT_EQ(frame.size, c.size);
    }
}

TEST_F(VTScrollViewPageTest, LayoutKeepsTheZoomedSize)
{
    page->setZoomScale(2.0f);
    const ui::Rect frame = laidOutImageFrame();
    EXPECT_EQ(frame, ui::Rect(10, 0, 2008, 1536));
    page->setZoomScale(1.0f);
    EXPECT_EQ(laidOutImageFrame(), ui::Rect(10, 0, 1004, 768));
}

// A page taken back from the recycled ones for another photo must not show
// that photo at the zoom chosen for the last one.
TEST_F(VTScrollViewPageTest, PageGivenAnotherPhotoStartsUnzoomed)
{
    page->setIndex(4);
    struct Case {
        int index;
        float zoomAfter;
    };
    for (const Case& c : {Case{4, 2.0f}, Case{5, 1.0f}}) {
        SCOPED_TRACE(c.index);
        page->setZoomScale(2.0f);
        page->setIndex(c.index);
        EXPECT_EQ(page->index(), c.index);
        EXPECT_FLOAT_EQ(page->zoomScale(), c.zoomAfter);
        EXPECT_EQ(laidOutImageFrame().size.width, 1004 * c.zoomAfter);
    }
}

}  // namespace
