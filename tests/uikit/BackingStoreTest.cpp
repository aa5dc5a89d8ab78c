// A view's backing store as the compositor shows it: what drawRect changes in
// part reaches the screen (the compositor keeps a converted copy of the
// store and converts only what changed), and a part drawn translucent lets
// what lies behind show through.

#include "uikit/HeadlessDriver.h"
#include "uikit/View.h"
#include "uikit/Window.h"

#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ui;

namespace {

// Fills its bounds with one colour and a square of its top-left quarter with another.
class PatchedView : public View {
public:
    using View::View;
    Color base = Color::rgba(0, 1, 0, 1);
    Color patch = Color::rgba(0, 1, 0, 1);
    Rect patchRect() const { return Rect(0, 0, bounds().width() / 2, bounds().height() / 2); }
    void drawRect(const Rect&) override
    {
        gfx::BitmapContext* ctx = gfx::currentContext();
        ctx->setFillColor(base);
        ctx->fillRect(bounds());
        ctx->setBlendMode(gfx::BlendMode::Copy);
        ctx->setFillColor(patch);
        ctx->fillRect(patchRect());
    }
};

constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

TEST(BackingStore, APartRedrawnReachesTheScreenWhateverTheViewsTransform)
{
    struct Case {
        const char* what;
        AffineTransform transform;
        Point patchCentre, baseCentre;  // window points
    };
    // The view is 200 x 200 at (100, 100); halved about its centre it covers (150, 150)-(250, 250).
    const Case cases[] = {
        {"one to one", AffineTransform::identity(), {150, 150}, {250, 250}},
        {"halved", AffineTransform::makeScale(0.5f, 0.5f), {175, 175}, {225, 225}},
        {"turned", AffineTransform::makeRotation(0.3f), {150, 150}, {250, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessDriver driver;
        auto behind = std::make_shared<View>(Rect(0, 0, 1024, 768));
        behind->setBackgroundColor(Color::rgba(0, 0, 1, 1));
        driver.window().addSubview(behind);
        auto view = std::make_shared<PatchedView>(Rect(100, 100, 200, 200));
        view->setTransform(c.transform);
        driver.window().addSubview(view);
        driver.render();
        EXPECT_EQ(driver.pixelAt(c.patchCentre), kGreen);

        // Red in the quarter only: the rest of the store is not drawn again.
        view->patch = Color::rgba(1, 0, 0, 1);
        view->setNeedsDisplayInRect(view->patchRect());
        EXPECT_EQ(driver.pixelAt(c.patchCentre), kRed);
        EXPECT_EQ(driver.pixelAt(c.baseCentre), kGreen);

        // Clear in the quarter: the blue behind shows through it, in the
        // frame that redraws only the change and in a whole new frame.
        view->patch = Color::clear();
        view->setNeedsDisplayInRect(view->patchRect());
        EXPECT_EQ(driver.pixelAt(c.patchCentre), kBlue);
        EXPECT_EQ(driver.pixelAt(c.baseCentre), kGreen);
        driver.window().invalidateSurface();
        EXPECT_EQ(driver.pixelAt(c.patchCentre), kBlue);
        EXPECT_EQ(driver.pixelAt(c.baseCentre), kGreen);

        // Opaque again.
        view->patch = Color::rgba(1, 0, 0, 1);
        view->setNeedsDisplayInRect(view->patchRect());
        driver.window().invalidateSurface();
        EXPECT_EQ(driver.pixelAt(c.patchCentre), kRed);
    }
}

}  // namespace
