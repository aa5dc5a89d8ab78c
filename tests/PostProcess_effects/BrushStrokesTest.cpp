#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/BrushStrokePainter.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_BrushStrokes.h"

#include "Additional/ImageEditable.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using engine_test::EngineTest;

using pixel_effect_test::kByte;

RGBTriple contrastOf(const RGBTriple& v, float k)
{
    return {(v.r - 0.5f) * k + 0.5f, (v.g - 0.5f) * k + 0.5f, (v.b - 0.5f) * k + 0.5f};
}

void expectLook(const std::vector<uint8_t>& out, const std::vector<uint8_t>& painting, int type, float contrast)
{
    ASSERT_EQ(out.size(), painting.size());
    for (size_t i = 0; i < out.size(); i += 4) {
        const RGBTriple p{float(painting[i + 1] / 255.0), float(painting[i + 2] / 255.0),
                          float(painting[i + 3] / 255.0)};
        const RGBTriple e = type == 0 ? contrastOf(p, contrast) : do_saturation(contrastOf(p, 2.0f), 3.0f);
        ASSERT_EQ(out[i + 1], PostProcessStoreChannel(e.r)) << i / 4;
        ASSERT_EQ(out[i + 2], PostProcessStoreChannel(e.g)) << i / 4;
        ASSERT_EQ(out[i + 3], PostProcessStoreChannel(e.b)) << i / 4;
    }
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace brush_strokes_test {

class BrushStrokesTest : public pixel_effect_test::ResourceFolderEngineTest {
protected:
    // Four opaque brushes: a dark ellipse with a soft rim on white, each
    // of its own size and tilt.
    void writeBrushes()
    {
        for (int i = 0; i < 4; ++i) {
            const int w = 12 + i * 2, h = 10 + i;
            std::vector<uint8_t> bytes(size_t(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = (x - w / 2.0) / (w / 2.0),
                                 dy = (y - h / 2.0 + 0.3 * i * (x - w / 2.0) / w) / (h / 2.0);
                    const double d = dx * dx + dy * dy;
                    const uint8_t v = d < 0.5 ? 0 : (d < 1 ? uint8_t(255 * (d - 0.5) * 2) : 255);
                    uint8_t* q = bytes.data() + (size_t(y) * w + x) * 4;
                    q[0] = q[1] = q[2] = v;
                    q[3] = 255;
                }
            auto bitmap = gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(bytes)).value();
            const auto png = gfx::encodePNG(*bitmap);
            ASSERT_TRUE(png);
            ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
                fnd::Paths::appendingPathComponent(folder_, PP_BrushStrokes::kBrushNames[i]), png.value()));
        }
        gfx::Image::clearNamedCache();
    }
    // The painting the painter makes of the current image with the bundle
    // brushes, from rand() seeded with `seed`.
    std::vector<uint8_t> paintingOf(unsigned seed, float scale)
    {
        std::unique_ptr<ImageEditable> brushes[4];
        image_t list[4];
        for (int i = 0; i < 4; ++i) {
            brushes[i] = ImageEditable::create(gfx::Image::named(PP_BrushStrokes::kBrushNames[i]));
            EXPECT_TRUE(brushes[i]);
            if (!brushes[i])
                return {};
            list[i] = {brushes[i]->data(), int(brushes[i]->width()), int(brushes[i]->height()),
                       int(brushes[i]->bytesPerRow())};
        }
        std::vector<uint8_t> out(size_t(g_width) * g_height * 4);
        srand(seed);
        EXPECT_TRUE(oil_paint_filter(gp_data, out.data(), g_width, g_height, g_width * 4, g_width * 4, list, 4, scale));
        return out;
    }
    std::vector<uint8_t> run(const std::shared_ptr<PP_BrushStrokes>& effect, const gfx::ImageRef& photo, unsigned seed)
    {
        effect->prepare(photo);
        srand(seed);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }

    testing_support::LogCapture log_;
};

}  // namespace brush_strokes_test

using brush_strokes_test::BrushStrokesTest;

TEST(BrushStrokes, AnUnknownVariantHasNoCategoryAndNoContrast)
{
    PP_BrushStrokes other(nullptr, 0);
    other.set_type(5);
    EXPECT_EQ(other.get_categorie(), "None");
    EXPECT_EQ(other.param_2(), nullptr);
}

TEST(BrushStrokes, BrushScaleGrowsWithTheImage)
{
    EXPECT_NEAR(PP_BrushStrokes::brushScale(2048, 1536, 1.5f), 2.52f, 1e-5f);
    EXPECT_NEAR(PP_BrushStrokes::brushScale(1536, 2048, 1.5f), 2.52f, 1e-5f);
    EXPECT_NEAR(PP_BrushStrokes::brushScale(2048, 1536, 1.0f), 1.68f, 1e-5f);
    EXPECT_EQ(PP_BrushStrokes::brushScale(800, 600, 1.0f), 1.0f);
    EXPECT_EQ(PP_BrushStrokes::brushScale(900, 900, 1.0f), 1.0f);   // 0.984, held at 1
    EXPECT_GT(PP_BrushStrokes::brushScale(915, 915, 1.0f), 1.0f);   // 1.0008
    EXPECT_EQ(PP_BrushStrokes::brushScale(609, 1000, 1.5f), 1.0f);  // 0.999
    EXPECT_GT(PP_BrushStrokes::brushScale(610, 1000, 1.5f), 1.0f);
}

TEST_F(BrushStrokesTest, PaintsWithThePainterThenAdjustsTheColours)
{
    writeBrushes();
    const gfx::ImageRef photo = engine_test::makeImage(40, 30);
    struct Case {
        int type;
        float contrast;
    };
    for (const Case c : {Case{0, 1.0f}, Case{0, 2.5f}, Case{1, 0}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.contrast));
        PostProcess::global_clean();
        ASSERT_TRUE(PostProcess::global_pre_init(photo));
        const std::vector<uint8_t> painting = paintingOf(17, 1.0f);
        auto effect = std::make_shared<PP_BrushStrokes>(nullptr, 55 + c.type);
        effect->set_type(c.type);
        if (c.type == 0)
            effect->param_2()->setValue(c.contrast);
        const std::vector<uint8_t> out = run(effect, photo, 17);
        EXPECT_TRUE(effect->lastRunPainted());
        EXPECT_EQ(effect->lastScale(), 1.0f);
        EXPECT_FALSE(effect->holdsBuffer());
        expectLook(out, painting, c.type, c.contrast);
        if (c.type == 0 && c.contrast == 1.0f) {
            // Contrast 1 returns the painted colours; the painting is not the photo.
            size_t differ = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    differ += out[(size_t(y) * 40 + x) * 4 + 1] != engine_test::sourceR(x, y);
            EXPECT_GT(differ, 100u);
        }
    }
}

TEST_F(BrushStrokesTest, RunUsesTheScaleOfTheImagesShorterSide)
{
    writeBrushes();
    auto effect = std::make_shared<PP_BrushStrokes>(nullptr, 55);
    effect->param_1()->setValue(40.0f);  // beyond the slider, to lift a small image's scale above 1
    PostProcess::global_clean();
    run(effect, engine_test::makeImage(48, 30), 3);
    EXPECT_FLOAT_EQ(effect->lastScale(), 30.0f * 0.7f / 640.0f * 40.0f);
}

TEST_F(BrushStrokesTest, VividKeepsAGreyPaintingGreyAndDoublesItsDistanceFromMid)
{
    writeBrushes();
    auto grey = [](int x, int y) {
        const uint8_t v = uint8_t(60 + (x * 3 + y * 5) % 140);
        std::vector<uint8_t> px = {255, v, v, v};
        return px;
    };
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            for (uint8_t b : grey(x, y))
                bytes.push_back(b);
    const gfx::ImageRef photo =
        gfx::Image::make(gfx::Bitmap::create(30, 20, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    const std::vector<uint8_t> painting = paintingOf(5, 1.0f);
    auto vivid = std::make_shared<PP_BrushStrokes>(nullptr, 56);
    vivid->set_type(1);
    const std::vector<uint8_t> out = run(vivid, photo, 5);
    expectLook(out, painting, 1, 0);
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(painting[i + 1], painting[i + 2]);
        // Grey stays grey up to the saturation grey's weights (they add to 1.03).
        EXPECT_NEAR(out[i + 1], out[i + 2], 1);
        EXPECT_NEAR(out[i + 2], out[i + 3], 1);
        const float p = float(painting[i + 1] / 255.0);
        const float t = (p - 0.5f) * 2.0f + 0.5f;
        if (t > 0.02f && t < 0.95f) {
            EXPECT_NEAR(out[i + 2] * kByte, do_saturation(t, t, t, 3.0f).g, 0.01f);
        }
    }
}

TEST_F(BrushStrokesTest, MissingBrushLeavesThePhotoUnpaintedAndIsLogged)
{
    // Only three of the four brushes.
    writeBrushes();
    ASSERT_TRUE(
        fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder_, PP_BrushStrokes::kBrushNames[2])));
    gfx::Image::clearNamedCache();
    auto effect = std::make_shared<PP_BrushStrokes>(nullptr, 55);
    effect->param_2()->setValue(1.5f);
    PostProcess::global_clean();
    const std::vector<uint8_t> out = run(effect, engine_test::makeImage(20, 10), 1);
    EXPECT_FALSE(effect->lastRunPainted());
    ASSERT_EQ(out.size(), 20u * 10u * 4u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const RGBTriple p{float(engine_test::sourceR(x, y) / 255.0), float(engine_test::sourceG(x, y) / 255.0),
                              float(engine_test::sourceB(x, y) / 255.0)};
            const RGBTriple e = contrastOf(p, 1.5f);
            ASSERT_EQ(out[(size_t(y) * 20 + x) * 4 + 1], PostProcessStoreChannel(e.r));
            ASSERT_EQ(out[(size_t(y) * 20 + x) * 4 + 3], PostProcessStoreChannel(e.b));
        }
    EXPECT_NE(log_.text().find(PP_BrushStrokes::kBrushNames[2]), std::string::npos);
}

TEST_F(BrushStrokesTest, WorkBufferIsFreedWhenTheRunEndsAlsoAfterACancel)
{
    // A cancelled run calls process_ended right after the loop stops; here
    // the two steps are taken by hand, as the run takes them.
    writeBrushes();
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(engine_test::makeImage(20, 10)));
    PP_BrushStrokes effect(nullptr, 55);
    effect.pre_init();
    effect.prepare_for_process();
    EXPECT_TRUE(effect.holdsBuffer());
    EXPECT_TRUE(effect.lastRunPainted());
    effect.process_ended();
    EXPECT_FALSE(effect.holdsBuffer());
}

TEST_F(BrushStrokesTest, CancelledRunFreesTheWorkBufferOfBothVariants)
{
    writeBrushes();
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        pixel_effect_test::expectReleasedAfterCancel<PP_BrushStrokes>(type, &PP_BrushStrokes::holdsBuffer);
    }
}
