// Painting where the previewed effect applies: the main screen renders image
// B at 600 x 800, opens the mask painter over it, and when the painter is
// left turns the mask switch as the stored mask says and previews through it.

#include "HandOffScreenTest.h"

#include "GLPaintingViewController/GLPaintingViewController.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "PostProcess/PostProcessGlobals.h"

#include "support/ChildProcess.h"
#include "support/GLTestSupport.h"
#include "support/TestHome.h"

#include "foundation/PropertyList.h"

#include <cstdlib>
#include <fstream>

namespace {

using kestrova_test::HandOffScreenTest;

constexpr std::string_view kExplosion = "Explosion";

// A picture with detail everywhere, so that an effect shows in every part.
gfx::ImageRef texturedPhoto(int width, int height)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(),
                          {255, uint8_t((x * 7 + y * 3) % 256), uint8_t((x * 2 + y * 11) % 256),
                           uint8_t(((x / 16 + y / 16) % 2) * 200 + 20)});
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels));
}

// The mean difference per channel of two images of one size over the
// columns [x0, x1) of every row.
double meanDifference(const gfx::ImageRef& a, const gfx::ImageRef& b, double x0, double x1)
{
    const auto pa = a->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const auto pb = b->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const int w = a->bitmap()->width(), h = a->bitmap()->height();
    double sum = 0;
    size_t n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = int(x0 * w); x < int(x1 * w); ++x)
            for (int c = 1; c < 4; ++c, ++n) {
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c);
                sum += std::abs(int(pa[i]) - int(pb[i]));
            }
    return n ? sum / double(n) : 0;
}

// An effect that builds its whole picture itself and makes none, as one
// whose bundle pieces are missing does.
class EffectMakingNothing : public PostProcess {
public:
    EffectMakingNothing() : PostProcess(nullptr, 0) {}
    std::string get_name() const override { return "Makes Nothing"; }
    bool has_custom_process_function() const override { return true; }
    gfx::ImageRef custom_process_function() override { return nullptr; }
};

class MaskHandOffTest : public HandOffScreenTest {
protected:
    void SetUp() override
    {
        HandOffScreenTest::SetUp();
        (void)fnd::FileManager::removeItem(glPaintingFolderPath());
    }
    void TearDown() override
    {
        gPreviewWidth = 640;
        gPreviewHeight = 480;
        HandOffScreenTest::TearDown();
    }

    std::shared_ptr<KestrovaViewController> screenPreviewingExplosion()
    {
        auto c = showMainScreen();
        pickFromLibrary(*c, texturedPhoto(2048, 1365));
        settle();
        c->on_selected_pp(c->get_pp_with_name(kExplosion));
        EXPECT_TRUE(waitForPreview(*c));
        return c;
    }
    // The toolbar's draw button, as the user presses it.
    void pressDraw(KestrovaViewController& c)
    {
        driver.tap(c.filter_preview_vc()->drawMaskButton.get());
        driver.runUntilIdle();
    }
    // Draw, and the painter opened and faded in.
    std::shared_ptr<GLPaintingViewController> openPainter(KestrovaViewController& c)
    {
        pressDraw(c);
        EXPECT_TRUE(waitFor([&] { return c.glPaintingViewController() != nullptr; }));
        settle();
        // The first frame lays the painting view out, clearing and fitting it.
        driver.render();
        driver.advance(2);
        return c.glPaintingViewController();
    }
    // Strokes over the left half of the picture with a square brush.
    void paintLeftHalf(KestrovaViewController& c, GLPaintingViewController& painter)
    {
        PaintingView& painting = *painter.paintingView();
        painting.reloadBrushWithUIImage(painting_square_brush());
        const ui::Rect frame = painting.frame();
        const float zoom = painting.scale();
        const gfx::Size picture = c.cachedGLPreviewImage()->size();
        const auto at = [&](float x, float y) {
            return ui::Point{frame.origin.x + x * zoom, frame.origin.y + y * zoom};
        };
        for (float y = 0; y <= picture.height; y += 6) {
            driver.drag(at(2, y), at(picture.width / 2 - 16, y), 12);
            driver.advance(0.1);
        }
    }
    static gfx::ImageRef painting_square_brush()
    {
        // 64 x 64 texels of full coverage at zoom 1.
        std::vector<uint8_t> px(512 * 512 * 4, 0);
        for (int y = 224; y < 288; ++y)
            for (int x = 224; x < 288; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    px[(size_t(y) * 512 + size_t(x)) * 4 + size_t(ch)] = 255;
        return gfx::Image::make(
            gfx::Bitmap::create(512, 512, gfx::AlphaInfo::PremultipliedLast, std::move(px)).value());
    }
    // Done, the mask stored, and the preview through it shown.
    void leaveWithDone(KestrovaViewController& c)
    {
        ASSERT_TRUE(tapTitled("Done"));
        ASSERT_TRUE(waitFor([&] { return c.tool() == KestrovaViewController::kToolPreview && !c.isLeavingGL(); }));
    }
    static bool maskEnabledInFile()
    {
        auto stored = fnd::PropertyList::propertyListWithContentsOfFile(defaults().filePath());
        return stored.ok() && stored->contains(std::string(kMaskEnabledKey)) &&
            (*stored)[std::string(kMaskEnabledKey)].boolValue();
    }
    // The screen is back in the plain preview after the painter could not open or was closed.
    void expectBackInThePreview(KestrovaViewController& c)
    {
        EXPECT_EQ(c.tool(), KestrovaViewController::kToolPreview);
        ASSERT_TRUE(c.filter_preview_vc());
        EXPECT_FALSE(c.filter_preview_vc()->isEffectDrawingMode());
        EXPECT_EQ(gPreviewWidth, 640);
        EXPECT_EQ(gPreviewHeight, 480);
        EXPECT_EQ(c.waiting_view_()->superview(), nullptr);
    }
};

TEST_F(MaskHandOffTest, DrawRendersBAt600By800AndOpensThePainterOverIt)
{
    auto c = screenPreviewingExplosion();
    pressDraw(*c);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPainting);
    EXPECT_EQ(gPreviewWidth, 600);
    EXPECT_EQ(gPreviewHeight, 800);
    EXPECT_EQ(c->waiting_view_()->superview(), c->view().get());
    EXPECT_TRUE(c->filter_preview_vc()) << "the toolbar stays";
    ASSERT_TRUE(waitFor([&] { return c->glPaintingViewController() != nullptr; }));
    EXPECT_EQ(gPreviewWidth, 640) << "back as soon as the painter opens";
    EXPECT_EQ(gPreviewHeight, 480);
    EXPECT_EQ(c->presentedViewController(), c->glPaintingViewController());
    EXPECT_EQ(c->waiting_view_()->superview(), nullptr);

    const gfx::ImageRef b = c->cachedGLPreviewImage();
    ASSERT_TRUE(b);
    // Where nothing is painted the painter shows A: the working image
    // stretched to B's size.
    const gfx::ImageRef a = ServiceUtils::imageScaled(c->selected_image(), b->size().width, b->size().height);
    settle();
    driver.render();
    driver.advance(2);
    const PaintingView& painting = *c->glPaintingViewController()->paintingView();
    for (const gfx::Point at : {gfx::Point{40, 40}, gfx::Point{200, 60}, gfx::Point{128, 130}}) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        const uint32_t shown = driver.pixelAt({painting.frame().origin.x + (at.x + 0.5f) * painting.scale(),
                                               painting.frame().origin.y + (at.y + 0.5f) * painting.scale()});
        const auto distance = [&](const gfx::ImageRef& image) {
            const auto px = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
            const size_t i = (size_t(at.y) * size_t(image->bitmap()->width()) + size_t(at.x)) * 4;
            int sum = 0;
            for (int ch = 1; ch < 4; ++ch)
                sum += std::abs(int(px[i + size_t(ch)]) - int((shown >> (8 * (3 - ch))) & 0xFF));
            return sum;
        };
        EXPECT_LT(distance(a), distance(b));
    }
    // B is the engine's preview at the painter's preview size.
    gPreviewWidth = 600;
    gPreviewHeight = 800;
    const auto expected = PostProcessCatalogue::run(c->get_pp_with_name(kExplosion), c->selected_image(), true);
    PostProcess::global_clean();
    ASSERT_TRUE(expected.image);
    EXPECT_EQ(expected.image->size(), b->size());
    EXPECT_LT(meanDifference(expected.image, b, 0, 1), 0.5);
}

TEST_F(MaskHandOffTest, LeavingThePaintersModeForAnotherToolRestoresThePreviewSize)
{
    auto c = screenPreviewingExplosion();
    pressDraw(*c);
    ASSERT_EQ(c->tool(), KestrovaViewController::kToolPainting);
    ASSERT_TRUE(c->filter_preview_vc()->isEffectDrawingMode());
    c->setTool(KestrovaViewController::kToolRotate);
    EXPECT_EQ(gPreviewWidth, 640);
    EXPECT_EQ(gPreviewHeight, 480);
    if (c->filter_preview_vc()) {
        EXPECT_FALSE(c->filter_preview_vc()->isEffectDrawingMode());
    }
}

TEST_F(MaskHandOffTest, DoneAfterPaintingTheLeftHalfPreviewsTheEffectThereOnly)
{
    auto c = screenPreviewingExplosion();
    auto painter = openPainter(*c);
    ASSERT_TRUE(painter);
    paintLeftHalf(*c, *painter);
    leaveWithDone(*c);

    EXPECT_TRUE(c->filter_preview_vc()->applyMask());
    EXPECT_TRUE(defaults().boolForKey(kMaskEnabledKey));
    EXPECT_TRUE(maskEnabledInFile()) << "synchronized";
    EXPECT_FALSE(c->filter_preview_vc()->isEffectDrawingMode());

    // The preview through the mask: the effect on the left, the picture on the right.
    const gfx::ImageRef shown = c->iv()->image();
    ASSERT_TRUE(shown);
    const auto effect = PostProcessCatalogue::run(c->get_pp_with_name(kExplosion), c->selected_image(), true);
    PostProcess::global_clean();
    ASSERT_TRUE(effect.image);
    ASSERT_EQ(shown->size(), effect.image->size());
    EXPECT_LT(std::max(shown->size().width, shown->size().height), 641) << "at the 640 x 480 preview size";
    const gfx::ImageRef origin =
        ServiceUtils::imageScaled(c->selected_image(), shown->size().width, shown->size().height);
    ASSERT_GT(meanDifference(effect.image, origin, 0, 1), 10) << "the effect must show to tell the halves";
    EXPECT_LT(meanDifference(shown, effect.image, 0.05, 0.35), 3);
    EXPECT_LT(meanDifference(shown, origin, 0.6, 0.95), 3);

    // The painter goes 0.3 s after that preview showed.
    EXPECT_TRUE(c->glPaintingViewController());
    driver.advance(0.25);
    EXPECT_TRUE(c->glPaintingViewController());
    driver.advance(0.1);
    settle();
    EXPECT_FALSE(c->glPaintingViewController());
    EXPECT_FALSE(c->presentedViewController());
    EXPECT_EQ(c->waiting_view_()->frame().origin, ui::Point(0, 0));
    EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
}

TEST_F(MaskHandOffTest, DoneWithNothingPaintedTurnsTheSwitchOff)
{
    auto c = screenPreviewingExplosion();
    // A mask of an earlier visit.
    ASSERT_TRUE(fnd::FileManager::createDirectory(maskFolderPath(kUserMasksFolderName)).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMask), "old").ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMaskImage), "old copy").ok());
    ASSERT_TRUE(openPainter(*c));
    leaveWithDone(*c);
    EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
    EXPECT_TRUE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMaskImage)));
    EXPECT_FALSE(c->filter_preview_vc()->applyMask());
    EXPECT_FALSE(defaults().boolForKey(kMaskEnabledKey));
    EXPECT_FALSE(maskEnabledInFile());
}

TEST_F(MaskHandOffTest, CloseReturnsToThePreviewAndTheSameEffectReopensWithoutARender)
{
    auto c = screenPreviewingExplosion();
    ASSERT_TRUE(openPainter(*c));
    const gfx::ImageRef b = c->cachedGLPreviewImage();
    const gfx::ImageRef shownBefore = c->iv()->image();
    // What the painter asks the screen for: its waiting view and the toolbar.
    auto owner = c->glPaintingViewController()->delegate();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->waiting_view(), c->waiting_view_());
    EXPECT_EQ(owner->m_filter_preview_vc(), c->filter_preview_vc());
    owner = nullptr;

    ASSERT_TRUE(tapTitled("Close"));
    driver.advance(1);
    settle();
    EXPECT_FALSE(c->glPaintingViewController());
    EXPECT_FALSE(c->presentedViewController());
    expectBackInThePreview(*c);
    EXPECT_TRUE(c->filter_preview_vc()->havePreview()) << "no render started";
    EXPECT_EQ(c->iv()->image(), shownBefore);

    // The same effect, no parameter changed: the painter opens on the same B at once.
    pressDraw(*c);
    ASSERT_TRUE(c->glPaintingViewController());
    settle();
    EXPECT_TRUE(c->filter_preview_vc()->havePreview()) << "no render started";
    EXPECT_EQ(c->cachedGLPreviewImage(), b);
    ASSERT_TRUE(tapTitled("Close"));
    driver.advance(1);

    // A slider change renders B again, at 600 x 800.
    PostProcessParameter* param = c->filter_preview_vc()->param1();
    ASSERT_TRUE(param);
    param->setValue(param->min_value());
    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    ASSERT_TRUE(waitForPreview(*c));
    pressDraw(*c);
    EXPECT_EQ(gPreviewWidth, 600);
    EXPECT_EQ(gPreviewHeight, 800);
    EXPECT_FALSE(c->filter_preview_vc()->havePreview());
    ASSERT_TRUE(waitFor([&] { return c->glPaintingViewController() != nullptr; }));
    ASSERT_TRUE(c->cachedGLPreviewImage());
    EXPECT_NE(c->cachedGLPreviewImage(), b);
}

TEST_F(MaskHandOffTest, ARenderWithoutAnImageAlertsAndReturnsToThePreviewForGood)
{
    auto c = showMainScreen();
    pickFromLibrary(*c, texturedPhoto(300, 200));
    settle();
    c->on_selected_pp(std::make_shared<EffectMakingNothing>());
    ASSERT_TRUE(waitFor([&] { return c->waiting_view_()->superview() == nullptr; }));

    c->filter_preview_vc()->buttonDrawTouch(nullptr);
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "You must apply effect to use this tool");
    EXPECT_EQ(alertMessage(), "");
    EXPECT_FALSE(c->glPaintingViewController());
    expectBackInThePreview(*c);
    ui::AlertView::dismissAllWithoutCallbacks();

    // The next finished preview neither opens the painter nor alerts again.
    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    ASSERT_TRUE(waitFor([&] { return c->waiting_view_()->superview() == nullptr; }));
    driver.advance(1);
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_FALSE(c->glPaintingViewController());
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
}

TEST_F(MaskHandOffTest, ApplyingWithTheMaskBlendsThroughItAndTheNextPaintingStartsEmpty)
{
    auto c = screenPreviewingExplosion();
    auto painter = openPainter(*c);
    ASSERT_TRUE(painter);
    paintLeftHalf(*c, *painter);
    painter = nullptr;
    leaveWithDone(*c);
    driver.advance(1);
    ASSERT_TRUE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
    const gfx::ImageRef before = c->selected_image();

    c->on_filter_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(waitFor([&] { return c->selected_image() != before; }, 120));
    settle();
    EXPECT_GT(meanDifference(c->selected_image(), before, 0.05, 0.35), 10) << "the effect on the painted half";
    EXPECT_LT(meanDifference(c->selected_image(), before, 0.6, 0.95), 3) << "the picture elsewhere";
    EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
    EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMaskImage)));
    EXPECT_FALSE(defaults().boolForKey(kMaskEnabledKey));

    c->on_selected_pp(c->get_pp_with_name(kExplosion));
    ASSERT_TRUE(waitForPreview(*c));
    painter = openPainter(*c);
    ASSERT_TRUE(painter);
    EXPECT_FALSE(painter->isUndoLoaded());
    EXPECT_TRUE(painter->paintingView()->undoActions().empty());
}

TEST_F(MaskHandOffTest, TheOlderPainterOverTheLastStepMakesItsImageTheWorkingImage)
{
    auto c = showMainScreen();
    loadPhoto(*c, 120, 80);
    c->on_btn_pencil_paint();
    EXPECT_TRUE(driver.findByTag(200)) << "the activity indicator while the painter loads";
    driver.advance(0);
    auto painter = c->glPaintingViewController();
    ASSERT_TRUE(painter);
    EXPECT_FALSE(driver.findByTag(200));
    settle();
    EXPECT_EQ(c->presentedViewController(), painter);

    const gfx::ImageRef painted = kestrova_test::photo(120, 80, gfx::Orientation::Up);
    c->glPaintingViewControllerDidPressDone(*painter, painted);
    settle();
    EXPECT_EQ(c->selected_image(), painted);
    EXPECT_EQ(c->iv()->image(), painted);
    EXPECT_EQ(c->cur_undo_img(), 1);
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_FALSE(c->presentedViewController());
    EXPECT_FALSE(c->glPaintingViewController());
}

// Without OpenGL ES (no EGL vendor library), in a child process of its own.
TEST_F(MaskHandOffTest, WithoutOpenGLESThePainterIsRefusedAndThePreviewGoesOn)
{
    const std::string folder = testing_support::makeTempFolder("nogl");
    const std::string out = folder + "/child.out", log = folder + "/child.log";
    const int status = gl_test::runChild("MaskHandOffTest.WithoutOpenGLESChild",
                                         {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
                                          "KESTROVA_GL_CHILD_OUTPUT=" + out, "ASAN_OPTIONS=detect_leaks=0"},
                                         log);
    EXPECT_EQ(status, 0) << testing_support::readFileText(log);
    EXPECT_EQ(testing_support::readFileText(out), "went on");
}

TEST_F(MaskHandOffTest, WithoutOpenGLESChild)
{
    if (!gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of WithoutOpenGLESThePainterIsRefusedAndThePreviewGoesOn";
    auto c = screenPreviewingExplosion();
    pressDraw(*c);
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "Can't paint a mask");
    EXPECT_EQ(alertMessage(), "OpenGL ES is not available on this computer.");
    EXPECT_TRUE(driver.findByTitle("OK"));
    EXPECT_FALSE(c->glPaintingViewController());
    expectBackInThePreview(*c);
    std::ofstream(gl_test::childOutput()) << "went on";
}

}  // namespace
