#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_Linocut.h"
#include "PostProcess/PostProcesses/PP_LinocutInv.h"
#include "PostProcess/PostProcesses/PP_TestScanner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;

// The grey byte stored at (x, y); the effects write grey.
int greyAt(const std::vector<uint8_t>& out, int w, int x, int y)
{
    const uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[1], p[3]);
    return p[1];
}

std::shared_ptr<PP_Linocut> linocut(int type, float inner, float outer)
{
    auto effect = std::make_shared<PP_Linocut>(nullptr, 168 + type);
    effect->set_type(type);
    effect->param_1()->setValue(inner);
    effect->param_2()->setValue(outer);
    return effect;
}

Rgb noisy(int x, int y)
{
    return {uint8_t((x * 73 + y * 151) % 256), uint8_t((x * 31 + y * 7) % 256), uint8_t((x * x + y * 3) % 256)};
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace linocut_test {

class LinocutTest : public EngineTest {
protected:
    std::vector<uint8_t> run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
};

}  // namespace linocut_test

using linocut_test::LinocutTest;

// The catalogue's two variants are checked against its published list; the
// inverted and scanner classes stand outside it.
TEST(Linocut, TheClassesOutsideTheCatalogue)
{
    PP_LinocutInv inv(nullptr, 0);
    EXPECT_EQ(inv.get_name(), "Linocut 2");
    EXPECT_EQ(inv.get_categorie(), "Art");
    EXPECT_FLOAT_EQ(inv.param_1()->min_value(), 1.0f);
    EXPECT_FLOAT_EQ(inv.param_1()->max_value(), 3.0f);
    EXPECT_FLOAT_EQ(inv.param_1()->default_value(), 1.5f);
    EXPECT_FLOAT_EQ(inv.param_2()->min_value(), 3.0f);
    EXPECT_FLOAT_EQ(inv.param_2()->max_value(), 12.0f);
    EXPECT_FLOAT_EQ(inv.param_2()->default_value(), 3.2f);

    PP_TestScanner scanner(nullptr, 0);
    EXPECT_EQ(scanner.get_name(), "Test Scanner");
    EXPECT_EQ(scanner.get_categorie(), "Test Scanner");
    EXPECT_EQ(scanner.get_num_passes(), 1);
    EXPECT_EQ(scanner.param_1(), nullptr);
}

TEST_F(LinocutTest, EqualRadiiGiveAllBlackInBothVariants)
{
    const gfx::ImageRef photo = makePhoto(23, 17, noisy);
    for (int type : {0, 1})
        for (float r : {7.0f, 12.5f, 20.0f}) {
            SCOPED_TRACE(std::to_string(type) + " radius " + std::to_string(r));
            auto effect = linocut(type, r, r);
            const std::vector<uint8_t> out = run(effect, photo);
            ASSERT_EQ(out.size(), 23u * 17u * 4u);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x)
                    ASSERT_EQ(greyAt(out, 23, x, y), 0) << x << "," << y;
            EXPECT_FALSE(effect->holdsTextures());
        }
}

TEST_F(LinocutTest, CancelledRunFreesBothBlurredCopiesInBothVariants)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        pixel_effect_test::expectReleasedAfterCancel<PP_Linocut>(type, &PP_Linocut::holdsTextures);
    }
}

TEST_F(LinocutTest, InksBrightDetailOnTheNegativeAndSamplesOnePixelUpLeft)
{
    // Left half dark, right half bright, split at column 20 of 40. With an
    // unblurred inner copy, a pixel is black where it is at least as bright
    // as its wide surroundings. The sample sits one pixel left, so column 20
    // still reads the dark column 19 and comes out white; column 21 reads
    // the bright column 20 and comes out black.
    const int w = 40, h = 12;
    const gfx::ImageRef photo = makePhoto(w, h, [](int x, int) {
        return x < 20 ? Rgb{40, 40, 40} : Rgb{220, 220, 220};
    });
    const std::vector<uint8_t> normal = run(linocut(0, 0, 8), photo);
    EXPECT_EQ(greyAt(normal, w, 20, 5), 255);
    EXPECT_EQ(greyAt(normal, w, 21, 5), 0);
    EXPECT_EQ(greyAt(normal, w, 17, 5), 255);  // dark beside the bright side
    EXPECT_EQ(greyAt(normal, w, 2, 5), 0);     // flat: equal means, black
    EXPECT_EQ(greyAt(normal, w, 38, 5), 0);
    // The negative inks the dark side of the edge instead.
    const std::vector<uint8_t> negative = run(linocut(1, 0, 8), photo);
    EXPECT_EQ(greyAt(negative, w, 20, 5), 0);
    EXPECT_EQ(greyAt(negative, w, 21, 5), 255);
    EXPECT_EQ(greyAt(negative, w, 24, 5), 255);
    EXPECT_EQ(greyAt(negative, w, 2, 5), 0);
}

// The print compares the colour sums of the two samples where the means
// would be compared, (r + g + b) / 3.0 / 255.0 in double: the same answer
// for every pair of sums.
TEST(Linocut, ComparingSumsIsComparingTheMeans)
{
    const auto mean = [](int sum) { return double(sum) / 3.0 / 255.0; };
    for (int narrow = 0; narrow <= 765; ++narrow)
        for (int wide = 0; wide <= 765; ++wide)
            ASSERT_EQ(mean(narrow) >= mean(wide), narrow >= wide) << narrow << " against " << wide;
}

// A photo under the textures' smallest side is blurred in whole-image
// copies rather than packed: every preview cell is still the full run's
// pixel at its grid point, on grids of every second, third and seventh pixel.
TEST_F(LinocutTest, APreviewOfAPhotoUnderTenPixelsIsTheFullRunOnTheGrid)
{
    const int w = 7, h = 5;
    const gfx::ImageRef photo = makePhoto(w, h, noisy);
    auto pixels = [&](int type, bool preview) {
        auto effect = std::make_shared<PP_Linocut>(nullptr, 168 + type);
        effect->set_type(type);
        // Before the values, so that saved ones do not replace them.
        effect->on_preview_entered();
        effect->param_1()->setValue(1.0f);
        effect->param_2()->setValue(8.0f);
        const PostProcessRunOutcome out = PostProcessCatalogue::run(effect, photo, preview);
        EXPECT_TRUE(out.image) << out.failure;
        return out.image ? out.image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) : std::vector<uint8_t>();
    };
    for (int type : {0, 1}) {
        const std::vector<uint8_t> full = pixels(type, false);
        ASSERT_EQ(full.size(), size_t(w) * h * 4);
        int white = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                white += greyAt(full, w, x, y) != 0;
        EXPECT_GT(white, 0) << type;
        EXPECT_LT(white, w * h) << type;
        for (const int area : {3, 2, 1}) {
            gPreviewWidth = area;
            gPreviewHeight = area;
            const std::vector<uint8_t> preview = pixels(type, true);
            const int step = g_preview_step_x;
            SCOPED_TRACE("variant " + std::to_string(type) + ", preview step " + std::to_string(step));
            const int cellsW = (w + step - 1) / step, cellsH = (h + step - 1) / step;
            ASSERT_EQ(preview.size(), size_t(cellsW) * cellsH * 4);
            for (int cy = 0; cy < cellsH; ++cy)
                for (int cx = 0; cx < cellsW; ++cx)
                    ASSERT_EQ(greyAt(preview, cellsW, cx, cy), greyAt(full, w, cx * step, cy * step))
                        << "cell " << cx << "," << cy;
        }
    }
}

// With whole-image copies, a pixel off the preview grid is still the full
// run's pixel when asked for by itself.
TEST_F(LinocutTest, WholeImageCopiesGiveEveryPixelOffTheGridToo)
{
    const int w = 7, h = 5;
    const gfx::ImageRef photo = makePhoto(w, h, noisy);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> full = run(linocut(type, 1.0f, 8.0f), photo);
        gPreviewWidth = 3;
        gPreviewHeight = 3;
        PostProcess::global_clean();
        auto effect = linocut(type, 1.0f, 8.0f);
        effect->set_preview_mode(true);
        effect->prepare(photo);
        effect->pre_init();
        ASSERT_EQ(g_preview_step_x, 2);
        effect->prepare_for_process();
        ASSERT_TRUE(effect->holdsTextures());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(PostProcessStoreChannel(effect->process_pixel(x, y, 0).r), greyAt(full, w, x, y))
                    << x << "," << y;
        effect->process_ended();
    }
}

TEST(Linocut, TexBlurFastBlursTheColourBytesInPlaceOfTheOldBlock)
{
    std::vector<uint8_t> pixels(10 * 10 * 4, 0);
    pixels[(5 * 10 + 5) * 4 + 1] = 250;  // one red dot
    TextureRef texture = tex_create(10, 10, pixels.data(), 4, 1.0f, 1.0f);
    ASSERT_TRUE(texture);
    const uint8_t* old = texture->data.get();
    ASSERT_TRUE(PP_Linocut::tex_blur_fast(texture.get(), 1));
    EXPECT_NE(texture->data.get(), old);
    // A 3 x 3 box spreads 250 into nine pixels of 27 (truncated).
    EXPECT_EQ(texture->pixel(5, 5)[1], 250 / 9);
    EXPECT_EQ(texture->pixel(4, 6)[1], 250 / 9);
    EXPECT_EQ(texture->pixel(3, 5)[1], 0);
    EXPECT_FALSE(PP_Linocut::tex_blur_fast(nullptr, 3));
}

TEST_F(LinocutTest, LinocutInvIsWhiteWhereTheSmallBoxIsAtLeastAsBright)
{
    const int w = 20, h = 10;
    const gfx::ImageRef photo = makePhoto(w, h, noisy);
    auto effect = std::make_shared<PP_LinocutInv>(nullptr, 0);
    effect->param_1()->setValue(2.9f);
    effect->param_2()->setValue(6.0f);
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    std::vector<int> want(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBTriple A = do_blur2(x, y, 2), B = do_blur2(x, y, 6);
            want[size_t(y) * w + x] = (A.r + A.g + A.b) / 3.0f >= (B.r + B.g + B.b) / 3.0f ? 255 : 0;
        }
    effect->prepare(photo);
    runToEnd(effect);
    EXPECT_EQ(effect->innerRadius(), 2);
    EXPECT_EQ(effect->outerRadius(), 6);
    const std::vector<uint8_t> out = engine_test::currentImageBytes();
    int white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(greyAt(out, w, x, y), want[size_t(y) * w + x]) << x << "," << y;
            white += want[size_t(y) * w + x] != 0;
        }
    EXPECT_GT(white, 0);
    EXPECT_LT(white, w * h);
}

TEST_F(LinocutTest, TestScannerTakesTheMedianByGrey)
{
    // A grey ramp with one white speck: the median of the 10 x 10 block
    // never picks the speck, and on a flat area it is the area's colour.
    const gfx::ImageRef photo = makePhoto(16, 16, [](int x, int y) {
        if (x == 8 && y == 8)
            return Rgb{255, 255, 255};
        return Rgb{uint8_t(x * 10), uint8_t(x * 10), uint8_t(x * 10)};
    });
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    // The block of (8, 8) holds columns 3..12, ten rows each, one speck: the
    // sorted entry 50 is the first pixel of column 8 (grey 80).
    const RGBTriple m = PP_TestScanner::do_median_filer(8, 8, 5);
    EXPECT_EQ(PostProcessStoreChannel(m.r), PostProcessStoreChannel(80 * 0.003921569f));
    // At the corner 75 of the 100 cells lie outside and read black.
    EXPECT_EQ(PP_TestScanner::do_median_filer(0, 0, 5).r, 0.0f);
    auto effect = std::make_shared<PP_TestScanner>(nullptr, 0);
    effect->prepare(photo);
    runToEnd(effect);
    const std::vector<uint8_t> out = engine_test::currentImageBytes();
    ASSERT_EQ(out.size(), 16u * 16u * 4u);
    EXPECT_LT(out[(8 * 16 + 8) * 4 + 1], 255);
}
