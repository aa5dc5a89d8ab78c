// The picture at its own size: layout only when the size changes, the shadow
// margin, and the drawing.

#include "ImageView/VTShadowImageView.h"

#include "uikit/UITestUtil.h"

#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;
using ui_test::solidImage;

TEST(ShadowImageView, IsLaidOutOnlyForANewSizeAndItsMarginFollowsTheShadow)
{
    auto view = std::make_shared<VTShadowImageView>(Rect(0, 0, 10, 10));
    EXPECT_FALSE(view->isOpaque());
    EXPECT_EQ(view->contentScaleFactor(), 1.0f);

    view->setImage(solidImage(100, 50, 0xff0000ff));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(view->image_size(), (ui::Size{100, 50}));
    EXPECT_TRUE(view->need_draw_shadow());
    EXPECT_EQ(view->shadow_offset_to_pixels(), (ui::Size{0, 0})) << "the shadow is off";

    // Offset in percent of the shorter side, per axis.
    view->setDisplay_shadow(true);
    view->setShadow_offset({20, 10});
    EXPECT_EQ(view->shadow_offset_to_pixels(), (ui::Size{10, 5}));
    EXPECT_EQ(view->bounds(), Rect(-10, -5, 120, 60));

    // The same size again: redrawn, not laid out.
    view->setBounds(Rect(0, 0, 1, 1));
    view->setImage(solidImage(100, 50, 0xff00ff00));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 1, 1));
    EXPECT_FALSE(view->need_draw_shadow());

    view->setImage(solidImage(200, 40, 0xff00ff00));
    EXPECT_EQ(view->bounds(), Rect(-8, -4, 216, 48));
    EXPECT_TRUE(view->need_draw_shadow());

    view->setDisplay_shadow(false);
    EXPECT_EQ(view->bounds(), Rect(0, 0, 200, 40));
}

TEST(ShadowImageView, DrawsTheImageAtItsSizeAndTheShadowBesideIt)
{
    auto view = std::make_shared<VTShadowImageView>();
    view->setImage(solidImage(20, 10, 0xff0000ff));
    view->setShadow_offset({20, 20});
    view->setDisplay_shadow(true);  // a margin of 2 all round
    ASSERT_EQ(view->bounds(), Rect(-2, -2, 24, 14));

    const gfx::ImageRef picture = [&] {
        gfx::beginImageContext({24, 14});
        gfx::currentContext()->translateCTM(2, 2);
        view->drawRect(view->bounds());
        gfx::ImageRef made = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
        return made;
    }();
    EXPECT_EQ(ui_test::pixel(*picture, 2, 2), 0xff0000ffu);
    EXPECT_EQ(ui_test::pixel(*picture, 21, 11), 0xff0000ffu);
    EXPECT_EQ(ui_test::pixel(*picture, 23, 13) >> 24, 0x80u) << "the shadow, down and right";
    EXPECT_EQ(ui_test::pixel(*picture, 0, 0), 0u) << "nothing up and left";
}

}  // namespace
