// The painting surface end to end on llvmpipe: the mask it makes, the
// coverage brush stamps leave in every mode, the composite of A and B
// through it, show-mask, and the read-backs.

#include "support/GLTestSupport.h"
#include "support/RepeatedBytes.h"
#include "support/TestHome.h"

#include "PaintingTestImages.h"

#include "GLPaintingViewController/PaintingView.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "uikit/Screen.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "services/AssetsLibrary.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

using painting_test::solid;
using painting_test::squareBrush;

class Painting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tex_direction = 0;
        g_erase_mode = 0;
        ASSERT_TRUE(gles::Context::create().ok());
        // Opaque pictures: A grey, B red.
        view = PaintingView::create(ui::Rect(0, 0, 10, 10),
                                    solid(800, 600, gfx::AlphaInfo::NoneSkipLast, {100, 100, 100, 255}),
                                    solid(800, 600, gfx::AlphaInfo::NoneSkipLast, {255, 0, 0, 255}));
        ASSERT_TRUE(view);
        view->layoutSubviews();
    }
    void TearDown() override
    {
        g_tex_direction = 0;
        g_erase_mode = 0;
    }

    void dot(gfx::Point p)
    {
        view->BeginLinesRender();
        view->renderLineFromPoint(p, p);
        view->EndLinesRender();
    }

    // The mask's R, G, B, A at (x, row), row 0 the picture's top.
    std::array<uint8_t, 4> maskTexel(int x, int row)
    {
        gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
        std::array<uint8_t, 4> px{};
        glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The presented picture's A, R, G, B at (x, y) of the view, y down.
    std::array<uint8_t, 4> shown(int x, int y)
    {
        const auto& px = view->pixels();
        const size_t i = (size_t(y) * size_t(view->drawableWidth()) + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    std::shared_ptr<PaintingView> view;
};

TEST_F(Painting, SetsUpAnRGBAMaskAndFitsTheView)
{
    EXPECT_EQ(view->tex_mask()->pixelFormat(), kTexture2DPixelFormat_RGBA8888);
    EXPECT_EQ(view->tex_mask()->contentSize(), gfx::Size(800, 600));
    EXPECT_EQ(view->drawableWidth(), 800);
    EXPECT_EQ(view->drawableHeight(), 600);
    EXPECT_FLOAT_EQ(view->zoomScale(), 1.0f);
    EXPECT_FLOAT_EQ(view->scale(), 1.0f);
    EXPECT_EQ(view->center(), ui::Point(408, 384));
    EXPECT_EQ(maskTexel(400, 300), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(Painting, StampsPaintAndEraseCoverageInEveryDirectionAndMode)
{
    view->reloadBrushWithUIImage(squareBrush(77));
    struct Case {
        int direction, erase;
        bool paints;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, true}};
    // Each case works on its own spot of the mask, cleared.
    int x = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " erase " << c.erase);
        g_tex_direction = c.direction;
        const int erase = c.erase, paint = 1 - c.erase;
        const int paintMode = c.paints ? erase : paint;  // the mode that adds coverage in this direction
        const int eraseMode = c.paints ? paint : erase;
        g_erase_mode = paintMode;
        // Dot at (x, 300) y up: the mask row counted from the top is 600 - 300.
        for (uint8_t expected : {77, 131, 168, 194, 212}) {
            dot({float(x), 300});
            EXPECT_EQ(maskTexel(x, 300)[3], expected);
            EXPECT_EQ(maskTexel(x, 300)[0], expected);  // premultiplied white
        }
        g_erase_mode = eraseMode;
        for (uint8_t expected : {148, 103, 72}) {
            dot({float(x), 300});
            EXPECT_EQ(maskTexel(x, 300)[3], expected);
        }
        // Outside the stamp's 64 x 64 texels nothing changed.
        EXPECT_EQ(maskTexel(x + 40, 300)[3], 0);
        x += 180;
    }
}

TEST_F(Painting, CompositesThroughTheMaskWithReverseAndShowMask)
{
    view->reloadBrushWithUIImage(squareBrush(255));
    // A dot at (400, 300) y up: the view's rows 268..331, columns 368..431.
    dot({400, 300});
    EXPECT_EQ(shown(400, 300), (std::array<uint8_t, 4>{255, 255, 0, 0}));      // B
    EXPECT_EQ(shown(100, 100), (std::array<uint8_t, 4>{255, 100, 100, 100}));  // A
    const auto before = view->pixels();

    view->handleShowMask();
    const auto tinted = shown(400, 300);
    EXPECT_EQ(tinted[1], 179 + (100 * 76 + 127) / 255) << "70 % red over A";
    EXPECT_EQ(shown(100, 100), (std::array<uint8_t, 4>{255, 100, 100, 100}));
    view->handleShowMask();
    EXPECT_EQ(view->pixels(), before);

    g_tex_direction = 1;
    view->refresh();
    EXPECT_EQ(shown(100, 100), (std::array<uint8_t, 4>{255, 255, 0, 0}));      // base B
    EXPECT_EQ(shown(400, 300), (std::array<uint8_t, 4>{255, 100, 100, 100}));  // painted shows A
    g_erase_mode = 0;  // with the reverse flag, Paint removes coverage
    dot({400, 300});
    EXPECT_EQ(shown(400, 300), (std::array<uint8_t, 4>{255, 255, 0, 0}));
}

TEST_F(Painting, ReadBacksComeTopRowFirstAndInvertOpaque)
{
    view->reloadBrushWithUIImage(squareBrush(255));
    dot({400, 590});  // near the top: rows 0..41 of the picture
    gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, view->viewFramebuffer());
    const auto whole = view->glToUIImage(800, 600);
    ASSERT_TRUE(whole);
    const auto* top = whole->bitmap()->row(0) + 400 * 4;
    EXPECT_EQ((std::array<uint8_t, 3>{top[0], top[1], top[2]}), (std::array<uint8_t, 3>{255, 0, 0}));
    const auto* bottom = whole->bitmap()->row(599) + 400 * 4;
    EXPECT_EQ(bottom[0], 100);

    const auto inverted = view->glToInvertedUIImage(800, 600);
    const auto* itop = inverted->bitmap()->row(0) + 400 * 4;
    EXPECT_EQ((std::array<uint8_t, 4>{itop[0], itop[1], itop[2], itop[3]}), (std::array<uint8_t, 4>{0, 255, 255, 255}));

    const auto box = view->glToUIImage(50, 30, {380, 560});
    for (int r = 0; r < 30; ++r)
        EXPECT_EQ(std::memcmp(box->bitmap()->row(r), whole->bitmap()->row(10 + r) + 380 * 4, 50 * 4), 0) << r;
}

TEST(PaintingSetUp, WorkingCopiesFitZoomsAndTheOriginalsWritten)
{
    ASSERT_TRUE(gles::Context::create().ok());
    const std::string folder = ServiceUtils::appLibraryDir();
    for (const char* name : {"originalAA.data", "originalBB.data"})
        std::remove((folder + "/" + name).c_str());

    struct Case {
        int w, h;
        gfx::Size workingCopy;
        float fitZoom;
    };
    const Case cases[] = {
        {1600, 1200, {800, 600}, 1.0f},
        {800, 600, {800, 600}, 1.0f},
        {600, 800, {600, 800}, 0.8f},
        {500, 500, {500, 500}, 1.28f},
    };
    for (const auto& c : cases) {
        const auto grey = solid(c.w, c.h, gfx::AlphaInfo::NoneSkipLast, {100, 100, 100, 255});
        auto view = PaintingView::create(ui::Rect(0, 0, 10, 10), grey, grey);
        ASSERT_TRUE(view) << c.w << " x " << c.h;
        EXPECT_EQ(view->aSize(), gfx::Size(c.w, c.h));
        EXPECT_EQ(view->texA()->contentSize(), c.workingCopy) << c.w << " x " << c.h;
        EXPECT_EQ(view->tex_mask()->contentSize(), c.workingCopy) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(view->zoomScale(), c.fitZoom) << c.w << " x " << c.h;
    }

    // The pictures as handed in, kept as JPEG beside the mask files.
    for (const char* name : {"originalAA.data", "originalBB.data"}) {
        auto data = fnd::FileManager::readFile(folder + "/" + name);
        ASSERT_TRUE(data.ok()) << name;
        ASSERT_GE(data->size(), 2u) << name;
        EXPECT_EQ((*data)[0], 0xFF) << name;
        EXPECT_EQ((*data)[1], 0xD8) << name;
        const auto decoded = gfx::Image::fromData(std::span<const uint8_t>(*data));
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->size(), gfx::Size(500, 500)) << name;  // the last picture opened
    }
}

TEST_F(Painting, TheMaskImageIsUprightWithCoverageAsGrey)
{
    view->reloadBrushWithUIImage(squareBrush(77));
    dot({400, 590});  // near the top: rows 0..41 of the picture
    const auto mask = view->imageFromMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), gfx::Size(800, 600));
    const auto* top = mask->bitmap()->row(10) + 400 * 4;
    EXPECT_EQ((std::array<uint8_t, 3>{top[0], top[1], top[2]}), (std::array<uint8_t, 3>{77, 77, 77}));
    EXPECT_EQ(mask->bitmap()->row(590)[400 * 4], 0);
    // The view's framebuffer is bound again for the next read-back.
    EXPECT_EQ(view->glToUIImage(800, 600)->bitmap()->row(590)[400 * 4], 100);
}

TEST_F(Painting, DestroyedWhileShowingTheMaskItReleasesImageBAndTheTint)
{
    const std::weak_ptr<Texture2D> imageB = view->texB();
    view->handleShowMask();
    ASSERT_NE(view->texB(), imageB.lock());
    const std::weak_ptr<Texture2D> tint = view->texB();
    view.reset();
    EXPECT_TRUE(imageB.expired());
    EXPECT_TRUE(tint.expired());
}

TEST_F(Painting, DumpSavesTheReadBackToThePhotoAlbum)
{
    const std::string album = svc::AssetsLibrary().rootPath();
    const auto namesInAlbum = [&] {
        auto names = fnd::FileManager::contentsOfDirectory(album);
        return names.ok() ? *names : std::vector<std::string>{};
    };
    const auto before = namesInAlbum();
    view->_dumpGLWidth(800, 600);
    // The album claims a new file's name before the picture replaces the
    // empty claim, so the save is done once the new file decodes.
    gfx::ImageRef saved;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
            for (const auto& name : namesInAlbum()) {
                if (std::find(before.begin(), before.end(), name) != before.end())
                    continue;
                if (auto decoded = gfx::Image::decodeFile(album + "/" + name); decoded.ok())
                    saved = *decoded;
            }
            return saved != nullptr;
        },
        10));
    EXPECT_EQ(saved->size(), gfx::Size(800, 600));
}

TEST_F(Painting, BundledBrushesFadeByTheirAlphaAndUnknownTagsStampNothing)
{
    // Each tag's image has its own coverage, so the test sees which was taken.
    const std::string folder = testing_support::makeTempFolder("brushes");
    const std::array<std::pair<const char*, int>, 4> brushes{
        {{"brush_s.png", 200}, {"brush_s_t.png", 150}, {"brush_b.png", 100}, {"brush_b_t.png", 50}}};
    for (const auto& [name, alpha] : brushes) {
        auto png = squareBrush(uint8_t(alpha))->pngRepresentation();
        ASSERT_TRUE(png.ok());
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/" + name, std::span<const uint8_t>(*png)).ok());
    }
    fnd::Bundle::main().setResourceRoots({folder});
    gfx::Image::clearNamedCache();

    for (int tag = 600; tag <= 603; ++tag) {
        view->eraseAndFit(false);
        view->reloadBrushWithType(tag, 1.0f);
        dot({200, 300});
        EXPECT_EQ(maskTexel(200, 300)[3], brushes[size_t(tag - 600)].second) << tag;
        view->reloadBrushWithType(tag, 0.5f);
        dot({600, 300});
        EXPECT_EQ(maskTexel(600, 300)[3], brushes[size_t(tag - 600)].second / 2) << tag;
    }
    for (int tag : {599, 604}) {
        view->eraseAndFit(false);
        view->reloadBrushWithType(tag, 1.0f);
        dot({400, 300});
        EXPECT_EQ(maskTexel(400, 300)[3], 0) << tag;
    }
    fnd::Bundle::main().setResourceRoots({});
    gfx::Image::clearNamedCache();
}

TEST(PaintingBitmapContext, IsClearedPremultipliedLastOrNullWithTheReason)
{
    const auto context = PaintingView::createRGBABitmapContext(3, 2);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->width(), 3);
    EXPECT_EQ(context->height(), 2);
    EXPECT_EQ(context->alphaInfo(), gfx::AlphaInfo::PremultipliedLast);

    const std::pair<int, int> unusable[] = {{0, 5}, {5, -1}, {1 << 20, 1 << 20}};
    for (const auto& [w, h] : unusable) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PaintingView::createRGBABitmapContext(w, h)) << w << " x " << h;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Memory not allocated!") << w << " x " << h;
    }
}

TEST_F(Painting, SwapBuffersPresentsWithItsOwnContextAndRestoresThePreviousOne)
{
    // Drawn but not yet presented: blue over the whole renderbuffer.
    gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, view->viewFramebuffer());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(shown(10, 10)[3], 100);

    auto other = gles::Context::create();
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(gles::Context::setCurrentContext(*other).ok());
    view->swapBuffers();
    EXPECT_EQ(gles::Context::currentContext(), *other);
    EXPECT_EQ(shown(10, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(shown(790, 590), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(Painting, TheOldTimersTickIsOnlyRecorded)
{
    EXPECT_FALSE(view->timerTicked());
    view->handleTimer();
    EXPECT_TRUE(view->timerTicked());
}

}  // namespace

namespace {

// Quadrants red, green / blue, white (top left, top right / bottom left, bottom right).
gfx::ImageRef quadrants(int w, int h)
{
    using testing_support::joined;
    using testing_support::repeated;
    const auto top = joined(repeated({255, 0, 0, 255}, w / 2), repeated({0, 255, 0, 255}, w - w / 2));
    const auto bottom = joined(repeated({0, 0, 255, 255}, w / 2), repeated({255, 255, 255, 255}, w - w / 2));
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::NoneSkipLast,
                                                joined(repeated(top, h / 2), repeated(bottom, h - h / 2)))
                                .value());
}

TEST(PaintingOnRetina, OneScaleSizesTheRenderbufferAndShowsTheWholePicture)
{
    ui::Screen& screen = ui::Screen::mainScreen();
    const float saved = screen.scale();
    screen.setScale(2.0f);
    auto view = PaintingView::create(ui::Rect(0, 0, 10, 10), quadrants(800, 600), quadrants(800, 600));
    ASSERT_TRUE(view);
    view->layoutSubviews();
    screen.setScale(saved);
    EXPECT_EQ(view->deviceScaleFactor(), 2);
    ASSERT_EQ(view->drawableWidth(), 1600);
    ASSERT_EQ(view->drawableHeight(), 1200);
    // A, R, G, B of the four corner pixels: each its quadrant's colour (the
    // far edges may blend a little with the texture's padding).
    struct Corner {
        int x, y;
        std::array<bool, 3> rgb;
    };
    const Corner corners[] = {{0, 0, {true, false, false}},
                              {1599, 0, {false, true, false}},
                              {0, 1199, {false, false, true}},
                              {1599, 1199, {true, true, true}}};
    for (const auto& c : corners) {
        const size_t i = (size_t(c.y) * 1600 + size_t(c.x)) * 4;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(view->pixels()[i + 1 + size_t(k)] > 128, c.rgb[size_t(k)])
                << c.x << "," << c.y << " channel " << k;
    }
}

// A soft round brush as the painter screen makes it: white of alpha 0.5 to
// radius 12, fading out at 20, in a 512 x 512 image.
gfx::ImageRef softBrush()
{
    gfx::beginImageContext(gfx::Size{512, 512});
    const gfx::Color solid = gfx::Color::rgba(1, 1, 1, 0.5f), clear = gfx::Color::rgba(1, 1, 1, 0);
    gfx::currentContext()->drawRadialGradient(gfx::Gradient{{solid, solid, clear}, {0, 0.6f, 1}}, {256, 256}, 0,
                                              {256, 256}, 20, gfx::GradientDrawsBeforeStartLocation);
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

TEST_F(Painting, StrokesKeptToTheBrushsDrawnTexelsPresentWhatAWholeRecompositeWouldAtEveryZoom)
{
    view->reloadBrushWithUIImage(softBrush());
    for (float zoom : {0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(zoom);
        view->setScale(zoom);
        view->recalculateGLPoint();
        // One dot, whole: as far out on every side as the brush reaches.
        view->renderToTexture();
        view->refresh();
        dot({400, 300});
        const int reach = int(16 / zoom);
        EXPECT_GT(maskTexel(400 + reach, 300)[3], 0);
        for (int k = 0; k <= reach + 4; ++k) {
            EXPECT_NEAR(maskTexel(399 - k, 300)[3], maskTexel(400 + k, 300)[3], 1) << k;
            EXPECT_NEAR(maskTexel(400, 299 - k)[3], maskTexel(400, 300 + k)[3], 1) << k;
        }
        gfx::Point from{100, 100};
        for (gfx::Point to : {gfx::Point{180, 130}, gfx::Point{400, 135}, gfx::Point{405, 400}, gfx::Point{700, 500}}) {
            view->BeginLinesRender();
            view->renderLineFromPoint(from, to);
            view->EndLinesRender();
            const auto stroked = view->pixels();
            view->refresh();
            EXPECT_TRUE(stroked == view->pixels()) << to.x << ", " << to.y;
            from = to;
        }
    }
}

}  // namespace
