// The brush outline and the drawing preview: shown only with their options
// and outside pan-and-zoom mode, the panel avoiding the finger, and the
// preview copying the picture around the finger with the marker where the
// window cannot follow.

#include "support/GLTestSupport.h"

#include "GLPaintingViewController/PaintingView.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "OptionsViewController/OptionsKeys.h"

#include "graphics/Bitmap.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The painter screen's views, as the painting view's delegate sees them.
struct HostDouble : PaintingViewDelegate {
    std::shared_ptr<ui::ImageView> outline = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 80, 80));
    std::shared_ptr<ui::View> panel = std::make_shared<ui::View>(ui::Rect(0, 0, 200, 150));
    std::shared_ptr<ui::ImageView> preview = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 200, 150));
    std::shared_ptr<ui::ImageView> marker = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 20, 20));
    HostDouble()
    {
        for (const ui::ViewRef& v : {ui::ViewRef(outline), panel, ui::ViewRef(marker)})
            v->setHidden(true);
    }
    std::shared_ptr<ui::ImageView> brushOutletView() override { return outline; }
    std::shared_ptr<ui::View> drawPreviewBaseView() override { return panel; }
    std::shared_ptr<ui::ImageView> drawPreviewBrush() override { return marker; }
    std::shared_ptr<ui::ImageView> drawPreview() override { return preview; }
};

// Columns coloured by x, so a copied window shows where it came from.
gfx::ImageRef ramp(int w, int h)
{
    std::vector<uint8_t> px;
    px.reserve(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {uint8_t(x % 256), uint8_t(x / 256 * 60), uint8_t(y % 256), 255});
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(px)).value());
}

class DrawingAids : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tex_direction = 0;
        view = PaintingView::create(ui::Rect(0, 0, 10, 10), ramp(800, 600), ramp(800, 600));
        ASSERT_TRUE(view);
        view->setDelegate(host);
        view->layoutSubviews();
    }
    void options(bool outline, bool preview)
    {
        fnd::UserDefaults::standard().setBool(outline, OptionsViewControllerShowBrushOutlineKey);
        fnd::UserDefaults::standard().setBool(preview, OptionsViewControllerShowDrawingPreviewKey);
    }
    // What a touch inside the drawing area runs.
    void touch(gfx::Point p)
    {
        view->updateBrushOutletWithPoint(p);
        view->checkDrawingPreviewPositionAfterTouchAtPoint(p);
        view->updateDrawingPreviewFromPoint(p);
    }
    bool anyShown() const
    {
        return !host->outline->isHidden() || !host->panel->isHidden() || !host->marker->isHidden();
    }

    std::shared_ptr<HostDouble> host = std::make_shared<HostDouble>();
    std::shared_ptr<PaintingView> view;
};

TEST_F(DrawingAids, ShowOnlyWithTheirOptionsOutsidePanAndZoomAndHideAtTheEnd)
{
    options(false, false);
    touch({300, 300});
    EXPECT_FALSE(anyShown());

    options(true, true);
    view->setMoveEnabled(true);
    touch({300, 300});
    EXPECT_FALSE(anyShown());

    view->setMoveEnabled(false);
    touch({300, 300});
    EXPECT_FALSE(host->outline->isHidden());
    EXPECT_EQ(host->outline->center(), ui::Point(300, 300));
    EXPECT_FALSE(host->panel->isHidden());
    EXPECT_FALSE(host->marker->isHidden());
    view->hideDrawingAids();
    EXPECT_FALSE(anyShown());

    options(false, true);  // the preview without the marker
    touch({300, 300});
    EXPECT_TRUE(host->outline->isHidden());
    EXPECT_TRUE(host->marker->isHidden());
    EXPECT_FALSE(host->panel->isHidden());
}

TEST_F(DrawingAids, ThePanelMovesAwayFromTheFingerAlongTheTop)
{
    options(true, true);
    touch({50, 50});
    EXPECT_EQ(host->panel->frame().origin.x, 616);
    EXPECT_TRUE(view->isPreviewMovedRight());
    touch({300, 50});
    EXPECT_EQ(host->panel->frame().origin.x, 616);
    touch({700, 50});
    EXPECT_EQ(host->panel->frame().origin.x, 0);
    EXPECT_FALSE(view->isPreviewMovedRight());
    EXPECT_EQ(host->panel->frame().size, gfx::Size(200, 150));
}

TEST_F(DrawingAids, ThePreviewCopiesTheWindowAndTheMarkerTakesTheExcess)
{
    options(true, true);
    touch({790, 300});
    EXPECT_EQ(host->marker->center(), ui::Point(190, 75));
    const auto image = host->preview->image();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->bitmap()->width(), 200);
    // The picture's pixels of columns 600..799, rows 225..374, as presented
    // (A, R, G, B) and copied into the preview (its own layout, A first).
    const auto& shown = view->pixels();
    for (int r = 0; r < 150; r += 37)
        EXPECT_EQ(std::memcmp(image->bitmap()->row(r), shown.data() + (size_t(225 + r) * 800 + 600) * 4, 200 * 4), 0)
            << "row " << r;

    touch({805, 300});
    EXPECT_EQ(host->marker->center(), ui::Point(200, 75));
}

}  // namespace

namespace {

TEST(DrawingAidsZoomedOut, ThePreviewShowsTheBackgroundWhereThePictureEnds)
{
    auto screen = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    screen->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
    auto host = std::make_shared<HostDouble>();
    auto view = PaintingView::create(ui::Rect(0, 0, 10, 10), ramp(800, 400), ramp(800, 400));
    ASSERT_TRUE(view);
    screen->addSubview(view);
    view->setDelegate(host);
    view->layoutSubviews();
    EXPECT_FLOAT_EQ(view->scale_min(), 0.25f);
    view->setScale_min(0.2f);
    view->setScale(0.25f);
    fnd::UserDefaults::standard().setBool(true, OptionsViewControllerShowDrawingPreviewKey);
    view->updateDrawingPreviewFromPoint({400, 200});
    const auto image = host->preview->image();
    ASSERT_TRUE(image);
    const auto& bitmap = *image->bitmap();
    ASSERT_EQ(bitmap.height(), 150);
    // The 100 rows of the picture, centred; blue (A, R, G, B) above and below.
    const std::array<uint8_t, 4> blue{255, 0, 0, 255};
    for (int r : {0, 24, 125, 149})
        for (int x : {0, 100, 199})
            EXPECT_EQ(std::memcmp(bitmap.row(r) + x * 4, blue.data(), 4), 0) << r << "," << x;
    for (int r : {25, 75, 124})
        EXPECT_NE(std::memcmp(bitmap.row(r) + 100 * 4, blue.data(), 4), 0) << r;
}

}  // namespace
