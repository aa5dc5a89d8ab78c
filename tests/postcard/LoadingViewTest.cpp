#include "support/ScreenTest.h"

#include "postcard/views/PCLoadingView.h"

#include "graphics/Text.h"

#include <gtest/gtest.h>

namespace {

class PostcardLoadingView : public testing_support::ScreenTest {
protected:
    void SetUp() override { host = show(std::make_shared<ui::ViewController>())->view(); }

    // The overlay's opacity on screen now.
    static float shownAlpha(const PCLoadingView& overlay) { return overlay.layer().presentation().opacity; }
    bool isUp(const PCLoadingView& overlay) const { return overlay.superview() == host.get(); }

    ui::ViewRef host;
};

TEST_F(PostcardLoadingView, BoxFitsTheTextAndSitsInTheMiddle)
{
    const std::string text = "Verifying your account";
    auto overlay = PCLoadingView::showLoadingViewInView(*host, text, false);
    const ui::Float textWidth = gfx::sizeWithFont(text, ui::Font::boldSystemFont(16)).width;
    const ui::Rect area = host->bounds();

    EXPECT_EQ(overlay->frame(), area);
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_EQ(overlay->backgroundColor(), ui::Color::black().withAlpha(0.65f));
    const ui::Rect box = overlay->loadingView().frame();
    EXPECT_EQ(box,
              ui::Rect((area.size.width - (textWidth + 40)) / 2, (area.size.height - 125) / 2, textWidth + 40, 125)
                  .integral());
    EXPECT_EQ(overlay->loadingLabel().frame(), ui::Rect(0, 35, box.size.width, 22));
    EXPECT_EQ(overlay->loadingLabel().text(), text);
    EXPECT_EQ(overlay->activityView().center(), ui::Point(box.size.width / 2, 76));
    EXPECT_TRUE(overlay->activityView().isAnimating());
    ASSERT_TRUE(overlay->loadingView().image());
    EXPECT_EQ(overlay->loadingView().image()->leftCapWidth(), 9);
    EXPECT_EQ(overlay->loadingView().image()->topCapHeight(), 9);
}

TEST_F(PostcardLoadingView, PresentingFadesIn)
{
    auto overlay = PCLoadingView::showLoadingViewInView(*host, "Loading", true);
    driver.advance(0.1);
    EXPECT_GT(shownAlpha(*overlay), 0);
    EXPECT_LT(shownAlpha(*overlay), 1);
    driver.advance(0.11);
    EXPECT_EQ(shownAlpha(*overlay), 1);
}

// Each hide comes 0.1 s after the show; `fadeStartsAt` is when, counted from
// the show, the overlay starts fading out (over 0.2 s).
struct HideCase {
    const char* name;
    bool withoutMinimum;
    bool force;
    double fadeStartsAt;
};

TEST_F(PostcardLoadingView, StaysUpForItsMinimumTimeUnlessForcedOrPresentedWithoutOne)
{
    const HideCase cases[] = {
        {"plain hide", false, false, 0.6},
        {"forced hide", false, true, 0.1},
        {"presented without minimum", true, false, 0.1},
    };
    for (const HideCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<PCLoadingView> overlay;
        if (c.withoutMinimum) {
            overlay = PCLoadingView::initWithText("Loading", *host);
            host->addSubview(overlay);
            overlay->presentWithoutMinimumDuration();
        } else {
            overlay = PCLoadingView::showLoadingViewInView(*host, "Loading", true);
        }
        driver.advance(0.1);
        PCLoadingView::hideLoadingViewForView(*host, true, c.force);
        if (c.fadeStartsAt > 0.1) {
            driver.advance(c.fadeStartsAt - 0.1 - 0.01);
            EXPECT_TRUE(isUp(*overlay));
            EXPECT_EQ(shownAlpha(*overlay), 1);
            // The driver's clock jumps: what falls due runs when the jump lands.
            driver.advance(0.02);
        }
        driver.advance(0.1);
        EXPECT_TRUE(isUp(*overlay));
        EXPECT_GT(shownAlpha(*overlay), 0);
        EXPECT_LT(shownAlpha(*overlay), 1);
        driver.advance(0.11);
        EXPECT_FALSE(isUp(*overlay));
        EXPECT_EQ(host->subviews().size(), 0u);
    }
}

TEST_F(PostcardLoadingView, ASecondShowReplacesTheFirstAtOnce)
{
    auto first = PCLoadingView::showLoadingViewInView(*host, "First", true);
    driver.advance(0.1);
    // The first's delayed dismissal is pending when the second replaces it:
    // it must not take the second down with it.
    PCLoadingView::hideLoadingViewForView(*host, true);
    driver.advance(0.1);
    auto second = PCLoadingView::showLoadingViewInView(*host, "Second", false);
    EXPECT_FALSE(isUp(*first));
    EXPECT_EQ(host->subviews().size(), 1u);
    first.reset();

    driver.advance(1);
    EXPECT_TRUE(isUp(*second));
    EXPECT_EQ(shownAlpha(*second), 1);
}

TEST_F(PostcardLoadingView, HidingAViewWithoutAnOverlayDoesNothing)
{
    auto other = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    host->addSubview(other);
    PCLoadingView::hideLoadingViewForView(*host, true, true);
    EXPECT_EQ(host->subviews().size(), 1u);
}

}  // namespace
