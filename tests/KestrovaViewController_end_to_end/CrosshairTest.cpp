// The effect centre's crosshair on a 2048 x 1365 working image: where it
// shows, which touches pick it up, how far it follows, and what its release
// renders.

#include "MainScreenTest.h"

#include "Select-PP-Categories-Presets/PostProcessesListVC.h"

#include "foundation/NotificationCenter.h"
#include "graphics/Bitmap.h"
#include "uikit/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kestrova_test::MainScreenTest;

// The crosshair's light strokes: the photos here (red and blue, blurred or
// not) have no pixel this light.
bool light(uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (((rgb >> shift) & 0xff) < 200)
            return false;
    return true;
}

class CrosshairTest : public MainScreenTest {
protected:
    // A 2048 x 1365 photo previewing "Explosion", whose centre the crosshair shows.
    std::shared_ptr<KestrovaViewController> previewingExplosion()
    {
        // The finest preview, which the picture shows at about its fitted size.
        defaults().setInteger(2, OptionsViewControllerPreviewOptionQualityKey);
        auto c = showMainScreenWithPhoto(2048, 1365);
        explosion = c->get_pp_with_name("Explosion");
        c->on_selected_pp(explosion);
        EXPECT_TRUE(waitForPreview(*c));
        settle();
        return c;
    }
    static ui::Point crosshairCentre(KestrovaViewController& c) { return c.crosshairImageView()->center(); }

    // Tries `effect` as a user does: the Categories tab, the row of its
    // category, its own row (scrolled into view); its preview drawn.
    void tryByTaps(KestrovaViewController& c, const PostProcess& effect)
    {
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Categories")));
        settle();
        ASSERT_TRUE(tapTitled(effect.get_categorie()));
        auto* list = dynamic_cast<PostProcessesListVC*>(c.spp_vc()->visibleList());
        ASSERT_TRUE(list) << "the category shows no effect list";
        const auto& effects = list->filters();
        const auto at = std::find_if(effects.begin(), effects.end(),
                                     [&](const auto& e) { return e->get_name() == effect.get_name(); });
        ASSERT_NE(at, effects.end()) << "its category does not list it";
        const ui::IndexPath row = ui::IndexPath::forRow(int(at - effects.begin()), 0);
        list->table_view()->scrollToRowAtIndexPath(row, ui::TableViewScrollPosition::Middle, false);
        settle();
        ASSERT_TRUE(driver.tap(list->table_view()->cellForRowAtIndexPath(row).get()));
        ASSERT_TRUE(waitForPreview(c));
        settle();
    }

    // How many of the screen's pixels in the square of `side` points about
    // `centre` are light.
    int lightPixelsAround(ui::Point centre, ui::Float side)
    {
        const gfx::ImageRef screen = driver.render();
        const std::vector<uint8_t> argb = screen->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        const int width = screen->pixelWidth(), height = screen->pixelHeight();
        const float scale = ui::Screen::mainScreen().scale();
        const int x0 = std::max(0, int((centre.x - side / 2) * scale)),
                  x1 = std::min(width, int((centre.x + side / 2) * scale));
        const int y0 = std::max(0, int((centre.y - side / 2) * scale)),
                  y1 = std::min(height, int((centre.y + side / 2) * scale));
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = argb.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                count += light(uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            }
        return count;
    }

    std::shared_ptr<PostProcess> explosion;
};

TEST_F(CrosshairTest, ItShowsAtTheEffectsCentreOnThePicture)
{
    auto c = previewingExplosion();
    ASSERT_EQ(c->selected_image()->pixelWidth(), 2048);
    ASSERT_EQ(c->selected_image()->pixelHeight(), 1365);
    const ui::Rect shown = shownPicture(*c);
    EXPECT_NEAR(c->realImageFrame().size.width, shown.size.width, 0.5);
    EXPECT_NEAR(c->realImageFrame().size.height, shown.size.height, 0.5);
    EXPECT_FLOAT_EQ(c->crosshairImageView()->alpha(), 1.0f);
    EXPECT_NEAR(crosshairCentre(*c).x, shown.midX(), 1);
    EXPECT_NEAR(crosshairCentre(*c).y, shown.midY(), 1);

    // A centre stored beyond the picture puts the crosshair on its edge.
    explosion->setEffectCenter(gfx::Point(1.2f, 0.25f));
    c->validateCrosshair(explosion);
    driver.advance(0.5);
    EXPECT_NEAR(crosshairCentre(*c).x, shown.maxX(), 1);
    EXPECT_NEAR(crosshairCentre(*c).y, shown.minY() + shown.size.height / 4, 1);
}

// Its ring, ticks and dot in light strokes; the photos have no light pixel.
constexpr int kLightPixelsOfTheCrosshair = 100;

// Every effect with a centre, tried from the browser: the crosshair is drawn
// over the picture at the centre, follows the finger that drags it (drawn
// twice its size), and stays where the finger lifts, which the preview's
// centre follows.
TEST_F(CrosshairTest, ItIsDrawnOverThePictureForEveryEffectWithACentreAndFollowsADrag)
{
    std::vector<std::string> withCentre;
    {
        auto c = showMainScreen();
        for (const auto& effect : c->get_pp_only_favorites(false))
            if (effect->isCenterSupported())
                withCentre.push_back(effect->get_name());
        TearDown();
    }
    EXPECT_GE(withCentre.size(), 3u) << "Radial Blur, Tilt-Shift and Explosion at least";
    for (const std::string& name : withCentre) {
        SCOPED_TRACE(name);
        SetUp();
        auto c = showMainScreenWithPhoto(600, 400);
        const auto effect = c->get_pp_with_name(name);
        ASSERT_TRUE(effect);
        ASSERT_NO_FATAL_FAILURE(tryByTaps(*c, *effect));
        const ui::Rect shown = shownPicture(*c);
        const ui::Point middle(std::round(shown.midX()), std::round(shown.midY()));
        EXPECT_GE(lightPixelsAround(middle, 64), kLightPixelsOfTheCrosshair) << "no crosshair at the centre";
        screenshot(kestrova_test::testNameOfWords(name));

        const ui::Point target(std::round(shown.minX() + shown.width() / 4),
                               std::round(shown.minY() + shown.height() / 4));
        driver.touchDown(middle);
        driver.touchMove(ui::Point((middle.x + target.x) / 2, (middle.y + target.y) / 2));
        driver.touchMove(target);
        settle();
        EXPECT_GE(lightPixelsAround(target, 128), kLightPixelsOfTheCrosshair) << "it does not follow the finger";
        EXPECT_EQ(lightPixelsAround(middle, 32), 0) << "it stays behind";
        driver.touchUp(target);
        ASSERT_TRUE(waitForPreview(*c));
        settle();
        EXPECT_GE(lightPixelsAround(target, 64), kLightPixelsOfTheCrosshair) << "it is not where the finger lifted";
        EXPECT_NEAR(effect->effectCenter().x, 0.25f, 0.01f);
        EXPECT_NEAR(effect->effectCenter().y, 0.25f, 0.01f);
        TearDown();
    }
}

TEST_F(CrosshairTest, ATouchWithinHalfItsSizeAroundItPicksItUp)
{
    auto c = previewingExplosion();
    const ui::Rect cross = c->crosshairImageView()->frame();
    const ui::Float w = cross.size.width;
    struct Case {
        const char* where;
        ui::Point touch;
        bool picks;
    };
    const Case cases[] = {
        {"on it", {cross.midX(), cross.midY()}, true},
        {"0.4 of its width right of it", {cross.maxX() + 0.4f * w, cross.midY()}, true},
        {"0.4 of its width left of it", {cross.minX() - 0.4f * w, cross.midY()}, true},
        {"0.4 of its height above it", {cross.midX(), cross.minY() - 0.4f * cross.size.height}, true},
        {"0.6 of its width right of it", {cross.maxX() + 0.6f * w, cross.midY()}, false},
        {"0.6 of its width left of it", {cross.minX() - 0.6f * w, cross.midY()}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        driver.touchDown(test.touch);
        EXPECT_EQ(c->isCrosshairDragged(), test.picks);
        if (test.picks) {
            EXPECT_FLOAT_EQ(c->crosshairImageView()->transform().a, 2) << "a picked-up crosshair grows";
            const ui::Rect shown = shownPicture(*c);
            EXPECT_NEAR(crosshairCentre(*c).x, std::clamp(test.touch.x, shown.minX(), shown.maxX()), 1);
            EXPECT_NEAR(crosshairCentre(*c).y, std::clamp(test.touch.y, shown.minY(), shown.maxY()), 1);
        }
        driver.touchCancel();
        EXPECT_FALSE(c->isCrosshairDragged());
        settle();
    }
}

TEST_F(CrosshairTest, DraggedBeyondThePictureItStaysOnTheEdgeAndItsReleaseRendersOnce)
{
    auto c = previewingExplosion();
    const ui::Rect shown = shownPicture(*c);
    int renders = 0;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessEndProcessNotification, explosion.get(), [&](const fnd::Notification&) { ++renders; });

    driver.touchDown(crosshairCentre(*c));
    driver.touchMove(ui::Point(shown.maxX() + 300, shown.minY() - 60));
    EXPECT_NEAR(crosshairCentre(*c).x, shown.maxX(), 1);
    EXPECT_NEAR(crosshairCentre(*c).y, shown.minY(), 1);
    EXPECT_EQ(shownPicture(*c), shown) << "the picture stays put";

    driver.touchUp(ui::Point(shown.maxX() + 300, shown.minY() - 60));
    const gfx::Point centre = explosion->effectCenter();
    EXPECT_GE(centre.x, 0.99f);
    EXPECT_LE(centre.x, 1.0f);
    EXPECT_GE(centre.y, 0.0f);
    EXPECT_LE(centre.y, 0.01f);
    EXPECT_FALSE(c->filter_preview_vc()->havePreview()) << "the release renders the preview again";
    ASSERT_TRUE(waitForPreview(*c));
    driver.advance(1);
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(c->root_toolbars_hidden()) << "a drag is no tap";
}

// The browser slid out and in again by the toolbar's Effects while an
// effect is tried: the picture moves to its new place, and the crosshair
// with it.
TEST_F(CrosshairTest, ItMovesWithThePictureWhenTheBrowserComesAndGoes)
{
    auto c = previewingExplosion();
    explosion->setEffectCenter(gfx::Point(0.25f, 0.75f));
    c->validateCrosshair(explosion);
    settle();
    for (bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "the browser back" : "the browser slid out");
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("effects panel")));
        settle();
        ASSERT_EQ(c->isSidePanelShown(), docked);
        const ui::Rect shown = shownPicture(*c);
        EXPECT_NEAR(crosshairCentre(*c).x, shown.minX() + shown.width() / 4, 1);
        EXPECT_NEAR(crosshairCentre(*c).y, shown.minY() + shown.height() * 3 / 4, 1);
        EXPECT_FLOAT_EQ(c->crosshairImageView()->alpha(), 1.0f);
    }
}

TEST_F(CrosshairTest, ADragWhosePreviewClosesUnderTheFingerEndsWithTheFinger)
{
    auto c = previewingExplosion();
    const ui::Point at = crosshairCentre(*c);
    driver.touchDown(at);
    ASSERT_TRUE(c->isCrosshairDragged());
    c->setTool(KestrovaViewController::kToolRotate);
    ASSERT_FALSE(c->filter_preview_vc());
    driver.touchUp(at);
    EXPECT_FALSE(c->isCrosshairDragged()) << "the next preview's touches would move the crosshair";
    EXPECT_FLOAT_EQ(c->crosshairImageView()->transform().a, 1);
}

TEST_F(CrosshairTest, AnEffectWithoutACentreFadesItOut)
{
    auto c = previewingExplosion();
    const auto invert = c->get_pp_with_name("Invert Image");
    c->validateCrosshair(invert);
    driver.advance(0.25);
    EXPECT_GT(c->crosshairImageView()->layer().presentation().opacity, 0.0f);
    EXPECT_LT(c->crosshairImageView()->layer().presentation().opacity, 1.0f);
    driver.advance(0.25);
    EXPECT_FLOAT_EQ(c->crosshairImageView()->layer().presentation().opacity, 0.0f);

    c->reloadPreviewWithPP(invert);
    ASSERT_TRUE(waitForPreview(*c));
    settle();
    EXPECT_FLOAT_EQ(c->crosshairImageView()->alpha(), 0.0f) << "its preview keeps it hidden";

    // A hidden crosshair takes no touch: the finger does nothing under the toolbar.
    driver.touchDown(crosshairCentre(*c));
    EXPECT_FALSE(c->isCrosshairDragged());
    driver.touchCancel();
}

}  // namespace
