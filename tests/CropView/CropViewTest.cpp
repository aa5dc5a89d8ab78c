// The crop overlay: corner moves with the minimum and the presets' aspects,
// the size label in image pixels, and what it draws.

#include "CropView/CropView.h"

#include "uikit/HeadlessDriver.h"
#include "uikit/UITestUtil.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ui::Point;
using ui::Rect;

void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.01);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.01);
}

std::shared_ptr<CropView> cropViewWith(const Rect& rect, int preset = 0)
{
    auto view = std::make_shared<CropView>(Rect(0, 0, 1024, 768));
    view->setCrop_rect(rect);
    view->setProportions_constrain(preset);
    return view;
}

TEST(CropView, StartsFreeWithSmallHandlesAndTakesNoTouches)
{
    CropView view(Rect(0, 0, 100, 100));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    EXPECT_FALSE(view.isOpaque());
    EXPECT_EQ(view.corner_size(), (ui::Size{40, 40}));
    EXPECT_EQ(view.proportions_constrain(), 0);
    EXPECT_EQ(view.proportions_constrain_text(), "?:?");
    EXPECT_EQ(view.zoomed_corner_idx(), -1);
    EXPECT_TRUE(view.crop_rect_rotation().isIdentity());
    EXPECT_TRUE(view.need_to_draw_text());
}

TEST(CropView, TheCornersFollowTheRectangleAndCarryTheirHandles)
{
    auto view = cropViewWith(Rect(100, 100, 400, 300));
    EXPECT_EQ(view->lt_corner_pos(), (Point{100, 100}));
    EXPECT_EQ(view->rt_corner_pos(), (Point{500, 100}));
    EXPECT_EQ(view->rb_corner_pos(), (Point{500, 400}));
    EXPECT_EQ(view->lb_corner_pos(), (Point{100, 400}));
    EXPECT_EQ(view->lt_corner_rect(), Rect(80, 80, 40, 40));
    EXPECT_EQ(view->rb_corner_rect(), Rect(480, 380, 40, 40));
}

TEST(CropView, AFreeCornerMovesWithTheOppositeOneFixedAndNeverBelowTheMinimum)
{
    struct Case {
        const char* corner;
        Point to;
        Rect expected;
    };
    const Case cases[] = {
        {"rb", {300, 300}, {100, 100, 200, 200}}, {"rb", {130, 300}, {100, 100, 400, 300}},  // 30 wide: refused
        {"rb", {300, 139}, {100, 100, 400, 300}},                                            // 39 high: refused
        {"rb", {140, 140}, {100, 100, 40, 40}},   {"lt", {200, 50}, {200, 50, 300, 350}},
        {"lt", {600, 50}, {100, 100, 400, 300}},  // past the opposite corner
        {"rt", {700, 0}, {100, 0, 600, 400}},     {"lb", {0, 500}, {0, 100, 500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corner << " to " << c.to.x << ", " << c.to.y);
        auto view = cropViewWith(Rect(100, 100, 400, 300));
        const std::string corner = c.corner;
        if (corner == "lt")
            view->setLt_corner_pos(c.to);
        else if (corner == "rt")
            view->setRt_corner_pos(c.to);
        else if (corner == "rb")
            view->setRb_corner_pos(c.to);
        else
            view->setLb_corner_pos(c.to);
        expectRect(view->crop_rect(), c.expected);
    }
}

TEST(CropView, APresetKeepsTheAreaAndCentreAndThenHoldsItsAspectOnCornerMoves)
{
    auto wide = cropViewWith(Rect(0, 0, 400, 400), 7);
    EXPECT_EQ(wide->proportions_constrain_text(), "16:9");
    EXPECT_EQ(wide->proportions_constrain_aspect(), (Point{16, 9}));
    expectRect(wide->crop_rect(), Rect(200 - 800.0f / 3, 50, 1600.0f / 3, 300));
    // Wider than high: the width the finger sets stays; the minimum is the proposal's.
    wide->setRb_corner_pos({wide->lt_corner_pos().x + 40, 400});
    EXPECT_NEAR(wide->crop_rect().size.height, 22.5, 0.01);

    // Higher than wide: the height stays, anchored at the fixed corner.
    auto tall = cropViewWith(Rect(0, 0, 400, 400), 2);
    EXPECT_EQ(tall->proportions_constrain_text(), "2:3");
    const Point fixed = tall->rb_corner_pos();
    tall->setLt_corner_pos({fixed.x - 300, fixed.y - 500});
    expectRect(tall->crop_rect(), Rect(fixed.x - 1000.0f / 3, fixed.y - 500, 1000.0f / 3, 500));

    auto photo = std::make_shared<CropView>(Rect(0, 0, 1024, 768));
    photo->setImage(ui_test::solidImage(3000, 2000, 0xffffffff));
    photo->setCrop_rect(Rect(0, 0, 300, 300));
    photo->setProportions_constrain(CropView::kImageSizePreset);
    EXPECT_EQ(photo->proportions_constrain_text(), "Image Size");
    EXPECT_EQ(photo->proportions_constrain_aspect(), (Point{3000, 2000}));
    const Point lt = photo->lt_corner_pos();
    photo->setRb_corner_pos({lt.x + 450, lt.y + 100});
    expectRect(photo->crop_rect(), Rect(lt.x, lt.y, 450, 300));

    // Choosing the preset again re-fits a rectangle the owner has just set.
    photo->setCrop_rect(Rect(0, 0, 200, 600));
    photo->setProportions_constrain(CropView::kImageSizePreset);
    EXPECT_NEAR(photo->crop_rect().size.width / photo->crop_rect().size.height, 1.5, 1e-4);
}

TEST(CropView, ImageSizeWithoutAnImageAndUnknownPresetsLeaveTheRectangleAlone)
{
    auto view = cropViewWith(Rect(10, 10, 300, 200), CropView::kImageSizePreset);
    expectRect(view->crop_rect(), Rect(10, 10, 300, 200));
    view->setRb_corner_pos({410, 110});
    expectRect(view->crop_rect(), Rect(10, 10, 400, 100));

    view->setProportions_constrain(9);
    view->setProportions_constrain(-1);
    EXPECT_EQ(view->proportions_constrain(), CropView::kImageSizePreset);
}

TEST(CropView, TheLabelGivesTheSizeInImagePixelsAboveTheRectangle)
{
    auto view = cropViewWith(Rect(50, 80, 300.2f, 199.7f));
    view->setScale(0.5f);
    EXPECT_EQ(view->cropViewResolutionSize(), (ui::Size{600, 399}));
    EXPECT_EQ(view->cropResolutionText(), "600x399");
    ASSERT_NE(view->size_label(), nullptr);
    EXPECT_EQ(view->size_label()->text(), "600x399");
    EXPECT_EQ(view->size_label()->frame(), Rect(50, 55, 100, 20));
    EXPECT_EQ(view->size_label()->textColor(), ui::Color::rgba(1, 1, 0, 1));
    EXPECT_FALSE(view->size_label()->isHidden());

    view->setNeed_to_draw_text(false);
    EXPECT_TRUE(view->size_label()->isHidden());
    view->setNeed_to_draw_text(true);
    EXPECT_FALSE(view->size_label()->isHidden());

    // No scale yet: no pixels to count.
    view->setScale(0);
    EXPECT_EQ(view->cropResolutionText(), "0x0");
}

TEST(CropView, TheTransformTurnsAboutTheRectanglesCentre)
{
    auto view = cropViewWith(Rect(100, 100, 400, 300));
    view->setCrop_rect_rotation(ui::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2));
    const ui::AffineTransform t = view->crop_rect_transform();
    const Point centre = t.apply(Point{300, 250});
    EXPECT_NEAR(centre.x, 300, 1e-3);
    EXPECT_NEAR(centre.y, 250, 1e-3);
    const Point corner = t.apply(Point{500, 250});
    EXPECT_NEAR(std::hypot(corner.x - 300, corner.y - 250), 200, 1e-3);
    EXPECT_NEAR(corner.x, 300, 1e-3);
}

// Drawn over a blue picture in a window.
class CropViewDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        auto picture = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
        picture->setBackgroundColor(ui::Color::rgba(0, 0, 1, 1));
        driver.window().addSubview(picture);
        view = cropViewWith(Rect(100, 100, 400, 300));
        view->setNeed_to_draw_text(false);
        driver.window().addSubview(view);
    }
    static int red(uint32_t c) { return int(c >> 16 & 0xff); }
    static int green(uint32_t c) { return int(c >> 8 & 0xff); }
    static int blue(uint32_t c) { return int(c & 0xff); }

    ui::HeadlessDriver driver;
    std::shared_ptr<CropView> view;
};

TEST_F(CropViewDrawing, ShadesTheSurroundClearsTheInsideAndMarksTheCorners)
{
    const uint32_t shaded = driver.pixelAt({50, 50});
    EXPECT_EQ(red(shaded), 0);
    EXPECT_NEAR(blue(shaded), 128, 1) << "black at half alpha over blue";
    EXPECT_EQ(driver.pixelAt({300, 250}), 0xff0000ffu) << "inside untouched";
    EXPECT_EQ(driver.pixelAt({233, 200}), 0xff0000ffu) << "no guides";

    // A small (12 x 12) green handle on each corner.
    struct Corner {
        Point at, outward;
    };
    for (const Corner c : {Corner{{100, 100}, {-1, -1}}, Corner{{500, 100}, {1, -1}}, Corner{{500, 400}, {1, 1}},
                           Corner{{100, 400}, {-1, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        const uint32_t handle = driver.pixelAt({c.at.x + 3 * c.outward.x, c.at.y + 3 * c.outward.y});
        EXPECT_GT(green(handle), 100);
        EXPECT_EQ(driver.pixelAt({c.at.x + 12 * c.outward.x, c.at.y + 12 * c.outward.y}), shaded)
            << "outside the small handle";
    }
    // The frame: white (half a pixel each side of the edge) over the blue.
    EXPECT_GT(red(driver.pixelAt({300, 100})), 50);

    view->setZoomed_corner_idx(CropView::LeftTop);
    EXPECT_GT(green(driver.pixelAt({88, 88})), 100) << "a 40 x 40 handle";
    EXPECT_EQ(driver.pixelAt({488, 88}), shaded);
}

TEST_F(CropViewDrawing, GuidesAndTheCentreDotShowOnlyWhenAsked)
{
    view->set_display_guides(fnd::Value(true));
    EXPECT_TRUE(view->display_guides());
    const uint32_t guide = driver.pixelAt({233, 200});
    EXPECT_GT(red(guide), 50) << "a white thirds line";
    const uint32_t dot = driver.pixelAt({300, 250});
    EXPECT_EQ(red(dot), 255);
    EXPECT_EQ(blue(dot), 0);
    EXPECT_EQ(driver.pixelAt({300, 240}), 0xff0000ffu) << "the dot is 12 across";

    view->setDisplay_guides(false);
    EXPECT_EQ(driver.pixelAt({233, 200}), 0xff0000ffu);
    EXPECT_EQ(driver.pixelAt({300, 250}), 0xff0000ffu);
}

// An overlay that notes the rectangles it is asked to draw.
class RecordingCropView : public CropView {
public:
    using CropView::CropView;
    void drawRect(const Rect& rect) override
    {
        drawn.push_back(rect);
        CropView::drawRect(rect);
    }
    std::vector<Rect> drawn;
};

TEST_F(CropViewDrawing, ARedrawCoversWhatTheSuperviewShowsOfALargerOverlay)
{
    auto host = std::make_shared<ui::View>(Rect(0, 0, 600, 500));
    driver.window().addSubview(host);
    auto big = std::make_shared<RecordingCropView>(Rect(-200, -100, 2000, 2000));
    host->addSubview(big);
    big->setCrop_rect(Rect(300, 200, 100, 100));
    driver.render();
    big->drawn.clear();
    big->set_needs_redraw();
    driver.render();
    ASSERT_EQ(big->drawn.size(), 1u);
    EXPECT_EQ(big->drawn[0], Rect(200, 100, 600, 500));
}

}  // namespace
