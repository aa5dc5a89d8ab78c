#include "BrowserTestSupport.h"

#include "Select-PP-Categories-Presets/BorderedImageView.h"
#include "Select-PP-Categories-Presets/OriginalImageViewController.h"

#include "uikit/Animator.h"

namespace {

using browser_test::BrowserTest;
using browser_test::solidImage;

class OverlayTest : public BrowserTest, public OriginalImageViewControllerDelegate {
protected:
    void modalViewControllerDidFinish(OriginalImageViewController&) override { ++finished; }

    std::shared_ptr<OriginalImageViewController> showOverlay(const gfx::ImageRef& image)
    {
        auto overlay = std::make_shared<OriginalImageViewController>();
        overlay->setDelegate(delegate);
        overlay->setOriginalImage(image);
        show(overlay);
        return overlay;
    }

    int finished = 0;
    // The fixture is the delegate; it outlives every overlay of the test.
    std::shared_ptr<OverlayTest> self{this, [](OverlayTest*) {}};
    std::weak_ptr<OriginalImageViewControllerDelegate> delegate = self;
};

TEST_F(OverlayTest, ASmallPhotoIsCentredAtItsSizeAndALargeOneFitted)
{
    struct Case {
        int width, height;
        ui::ContentMode mode;
    };
    for (const Case& c : {Case{200, 100, ui::ContentMode::Center}, Case{2000, 1000, ui::ContentMode::ScaleAspectFit},
                          Case{300, 1400, ui::ContentMode::ScaleAspectFit}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto overlay = showOverlay(solidImage(c.width, c.height, 255, 0, 0));
        EXPECT_EQ(overlay->contentImageView()->contentMode(), c.mode);
        EXPECT_EQ(overlay->contentImageView()->image(), overlay->originalImage());
        EXPECT_EQ(overlay->contentImageView()->alpha(), 1);
        EXPECT_EQ(overlay->backgroundShadowView()->alpha(), 1);
    }
}

TEST_F(OverlayTest, TheSameImageAgainStartsNoAnimation)
{
    const gfx::ImageRef photo = solidImage(64, 64, 0, 255, 0);
    auto overlay = showOverlay(photo);
    ASSERT_FALSE(ui::Animator::instance().hasRunningAnimations());
    overlay->setOriginalImage(photo);
    EXPECT_FALSE(ui::Animator::instance().hasRunningAnimations());
    overlay->setOriginalImage(solidImage(64, 64, 0, 255, 0));
    EXPECT_TRUE(ui::Animator::instance().hasRunningAnimations());
}

TEST_F(OverlayTest, TheDelegateHearsTheEndOnlyWhenTheCloseFadeEnds)
{
    auto overlay = showOverlay(solidImage(64, 64, 0, 0, 255));
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Close original")));
    driver.advance(0.25);
    EXPECT_EQ(finished, 0);
    driver.advance(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(overlay->contentImageView()->alpha(), 0);
}

// The thumbnail view drawn over a green backdrop, to see what it leaves clear.
class ThumbnailTest : public BrowserTest {
protected:
    BorderedImageView& place(gfx::ImageRef image, bool noFrame)
    {
        auto host = show(std::make_shared<ui::ViewController>());
        host->view()->setBackgroundColor(ui::Color::rgba(0, 1, 0, 1));
        auto view = std::make_shared<BorderedImageView>(ui::Rect(100, 100, 100, 100));
        view->setBackgroundColor(ui::Color::clear());
        view->setImage(std::move(image));
        view->setColorR(0.16f, 0.16f, 0.16f, 1);
        view->setNo_frame(noFrame);
        host->view()->addSubview(view);
        settle();
        hosts.push_back(host);
        return *view;
    }
    uint32_t at(ui::Float x, ui::Float y) { return driver.pixelAt({100 + x, 100 + y}); }

    std::vector<std::shared_ptr<ui::ViewController>> hosts;
};

constexpr uint32_t kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

TEST_F(ThumbnailTest, AFramedThumbnailShowsTheInnerHalfOfARoundedBorder)
{
    place(solidImage(100, 100, 255, 0, 0), false);
    EXPECT_EQ(at(0.5, 0.5), kGreen) << "a corner outside the rounded shape is drawn";
    EXPECT_EQ(at(99.5, 99.5), kGreen);
    const uint32_t border = at(1, 50);
    EXPECT_NEAR(int((border >> 16) & 0xFF), 41, 2) << std::hex << border;
    EXPECT_NEAR(int(border & 0xFF), 41, 2) << std::hex << border;
    EXPECT_EQ(at(4, 50), kRed) << "the border is wider than its inner 2.5 points";
    EXPECT_EQ(at(50, 50), kRed);
}

TEST_F(ThumbnailTest, WithoutAFrameThePictureIsFittedAlone)
{
    place(solidImage(200, 100, 255, 0, 0), true);
    EXPECT_EQ(at(50, 10), kGreen) << "fitted picture should leave the top clear";
    EXPECT_EQ(at(1, 50), kRed) << "no border";
    EXPECT_EQ(at(0.5, 26), kRed) << "no rounded corners";
    EXPECT_EQ(at(50, 80), kGreen);
}

}  // namespace
