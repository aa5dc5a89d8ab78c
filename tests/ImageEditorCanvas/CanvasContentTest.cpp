#include "CanvasTestUtil.h"

#include "ImageEditorViewController/Canvas/Canvas.h"

#include "uikit/HeadlessDriver.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

using canvas_test::maskImage;
using canvas_test::noiseImage;
using canvas_test::pixelAt;
using canvas_test::solidImage;

namespace {

class RecordingCanvasDelegate : public CanvasDelegate {
public:
    void canvas_painting_did_begin(Canvas& /*canvas*/) override { ++began; }
    int began = 0;
};

int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Whether two colours differ by at most `tolerance` in every channel.
bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {24, 16, 8, 0})
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}

// The average of the texture's 2 x 2 block at (2x, 2y): what a texture of
// twice the canvas's size gives at canvas pixel (x, y).
uint32_t blockAverage(const gfx::Image& texture, int x, int y)
{
    uint32_t out = 0;
    for (int shift : {24, 16, 8, 0}) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                sum += channel(pixelAt(texture, 2 * x + dx, 2 * y + dy), shift);
        out |= uint32_t((sum + 2) / 4) << shift;
    }
    return out;
}

class CanvasContentTest : public ::testing::Test {
protected:
    ui::HeadlessDriver driver;
};

}  // namespace

// The texture lies stretched over the whole canvas; a stamp copies the part
// under its square, through the mask upright (here white in its top-left
// quarter only).
TEST_F(CanvasContentTest, AStampCopiesTheMatchingPartOfTheStretchedTextureThroughTheMask)
{
    Canvas canvas(gfx::Rect(0, 0, 32, 24));
    const auto texture = noiseImage(64, 48);
    canvas.setCur_texture(texture);
    canvas.setImg_mask(maskImage(8, 8, [](int x, int y) { return x < 4 && y < 4; }));
    canvas.draw_with_texture(canvas.cur_texture(), gfx::Rect(8, 8, 8, 8), true);
    const auto image = canvas.get_image();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inMask = x >= 8 && x < 12 && y >= 8 && y < 12;
            if (inMask)
                EXPECT_TRUE(near(pixelAt(*image, x, y), blockAverage(*texture, x, y), 2)) << x << "," << y;
            else
                EXPECT_EQ(pixelAt(*image, x, y), 0u) << x << "," << y;
        }
}

TEST_F(CanvasContentTest, WithoutTheBrushTheWholeSquareIsCopied)
{
    Canvas canvas(gfx::Rect(0, 0, 16, 16));
    canvas.setCur_texture(noiseImage(16, 16));
    canvas.setImg_mask(maskImage(4, 4, [](int, int) { return false; }));
    canvas.draw_with_texture(canvas.cur_texture(), gfx::Rect(4, 4, 4, 4), false);
    const auto image = canvas.get_image();
    EXPECT_EQ(pixelAt(*image, 4, 4), pixelAt(*canvas.cur_texture(), 4, 4));
    EXPECT_EQ(pixelAt(*image, 7, 7), pixelAt(*canvas.cur_texture(), 7, 7));
    EXPECT_EQ(pixelAt(*image, 8, 8), 0u);
}

TEST_F(CanvasContentTest, TexturesAboveTheLimitAreReduced)
{
    Canvas canvas(gfx::Rect(0, 0, 16, 16));
    canvas.setCur_texture(solidImage(3200, 1200, 0xFF336699));
    ASSERT_TRUE(canvas.cur_texture());
    EXPECT_EQ(canvas.cur_texture()->pixelWidth(), 1600);
    EXPECT_EQ(canvas.cur_texture()->pixelHeight(), 600);
    EXPECT_EQ(canvas.cur_texture_size(), (gfx::Size{1600, 600}));

    const auto fits = solidImage(1600, 1200, 0xFF336699);
    canvas.setCur_texture(fits);
    EXPECT_EQ(canvas.cur_texture(), fits) << "kept as it is";
    EXPECT_EQ(canvas.cur_texture_size(), (gfx::Size{1600, 1200}));
    EXPECT_EQ(canvas.cur_texture_image_holder().image(), fits);
}

TEST_F(CanvasContentTest, WithNeitherTextureNorToolAMoveOnlyRedraws)
{
    auto canvas = std::make_shared<Canvas>(gfx::Rect(0, 0, 32, 32));
    auto delegate = std::make_shared<RecordingCanvasDelegate>();
    canvas->setDelegate(delegate);
    canvas->setImg_mask(maskImage(8, 8, [](int, int) { return true; }));
    driver.window().addSubview(canvas);
    const auto before = canvas->get_image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
    driver.touchDown({10, 10});
    driver.touchMove({20, 10});
    driver.touchMove({30, 10});
    driver.touchUp({30, 10});
    EXPECT_EQ(canvas->get_image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast), before);
    EXPECT_EQ(delegate->began, 0);
    EXPECT_FALSE(canvas->did_painting_begin());
}

// Dodge multiplies by grey 0.97 inside the mask; burn changes nothing.
TEST_F(CanvasContentTest, ToolStampsDodgeThroughTheMaskAndBurnDoesNothing)
{
    const uint32_t back = 0xFFC86432;  // 200, 100, 50
    struct Case {
        std::shared_ptr<PainterTool> tool;
        uint32_t inside;
    } cases[] = {
        {std::make_shared<PainterToolDodge>(), 0xFFC26130},  // 194, 97, 48
        {std::make_shared<PainterToolBurn>(), back},
        {std::make_shared<PainterTool>(), back},
    };
    for (const Case& c : cases) {
        Canvas canvas(gfx::Rect(0, 0, 16, 16));
        canvas.setBack_texture(solidImage(16, 16, back));
        canvas.clear();
        canvas.setImg_mask(maskImage(8, 8, [](int x, int) { return x < 4; }));
        canvas.setCur_tool(c.tool);
        canvas.draw_with_tool_in_rect(gfx::Rect(4, 4, 8, 8));
        const auto image = canvas.get_image();
        EXPECT_TRUE(near(pixelAt(*image, 5, 6), c.inside, 1)) << std::hex << pixelAt(*image, 5, 6);
        EXPECT_EQ(pixelAt(*image, 9, 6), back) << "outside the mask's white";
        EXPECT_EQ(pixelAt(*image, 2, 2), back) << "outside the square";
        EXPECT_FALSE(canvas.did_painting_begin()) << "a tool stamp copies no texture";
    }
}

TEST_F(CanvasContentTest, NewBoundsDiscardThePainting)
{
    Canvas canvas(gfx::Rect(0, 0, 16, 16));
    canvas.setCur_texture(solidImage(16, 16, 0xFFFF0000));
    canvas.draw_with_texture(canvas.cur_texture(), gfx::Rect(0, 0, 16, 16), false);
    ASSERT_EQ(pixelAt(*canvas.get_image(), 3, 3), 0xFFFF0000u);

    canvas.setBounds(gfx::Rect(0, 0, 20, 12));
    auto image = canvas.get_image();
    ASSERT_EQ(image->pixelWidth(), 20);
    ASSERT_EQ(image->pixelHeight(), 12);
    EXPECT_EQ(pixelAt(*image, 3, 3), 0u);

    canvas.draw_with_texture(canvas.cur_texture(), gfx::Rect(0, 0, 20, 12), false);
    canvas.setFrame(gfx::Rect(5, 5, 10, 10));
    image = canvas.get_image();
    ASSERT_EQ(image->pixelWidth(), 10);
    EXPECT_EQ(pixelAt(*image, 3, 3), 0u) << "a frame change too";
}

TEST_F(CanvasContentTest, ClearShowsTheBackTextureUpright)
{
    Canvas canvas(gfx::Rect(0, 0, 8, 8));
    const auto back = noiseImage(8, 8);
    canvas.setBack_texture(back);
    canvas.clear();
    const auto image = canvas.get_image();
    EXPECT_EQ(image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst),
              back->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst));
}

// The editor learns once per clear that the picture differs from its image.
TEST_F(CanvasContentTest, TheDelegateHearsTheFirstStampOncePerClear)
{
    auto canvas = std::make_shared<Canvas>(gfx::Rect(0, 0, 32, 32));
    auto delegate = std::make_shared<RecordingCanvasDelegate>();
    canvas->setDelegate(delegate);
    canvas->setCur_texture(solidImage(32, 32, 0xFF00FF00));
    canvas->setImg_mask(maskImage(8, 8, [](int, int) { return true; }));
    driver.window().addSubview(canvas);
    for (int stroke = 0; stroke < 2; ++stroke) {
        driver.touchDown({10, 10});
        driver.touchMove({10, 10});
        driver.touchMove({25, 10});
        driver.touchUp({25, 10});
    }
    EXPECT_EQ(delegate->began, 1);
    EXPECT_TRUE(canvas->did_painting_begin());

    canvas->clear();
    EXPECT_FALSE(canvas->did_painting_begin());
    driver.touchDown({10, 10});
    driver.touchMove({12, 10});
    EXPECT_EQ(delegate->began, 2);

    canvas->set_image(solidImage(4, 4, 0xFF0000FF));
    EXPECT_EQ(delegate->began, 3) << "replacing the picture counts as its first paint";
    EXPECT_EQ(pixelAt(*canvas->get_image(), 31, 31), 0xFF0000FFu);
}

// The view shows the bitmap: the back texture from the first display on,
// then what strokes paint.
TEST_F(CanvasContentTest, TheViewShowsTheBitmap)
{
    auto canvas = std::make_shared<Canvas>(gfx::Rect(0, 0, 32, 32));
    canvas->setBack_texture(solidImage(32, 32, 0xFF0000FF));
    canvas->setCur_texture(solidImage(32, 32, 0xFFFF0000));
    canvas->setImg_mask(maskImage(8, 8, [](int, int) { return true; }));
    canvas->setDraw_radius(4);
    driver.window().addSubview(canvas);
    driver.runUntilIdle();
    auto shown = driver.render();
    ASSERT_TRUE(shown);
    EXPECT_EQ(pixelAt(*shown, 20, 20), 0xFF0000FFu);

    driver.touchDown({20, 20});
    driver.touchMove({20, 20});
    driver.runUntilIdle();
    shown = driver.render();
    EXPECT_EQ(pixelAt(*shown, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*shown, 5, 5), 0xFF0000FFu) << "outside the stamp";
}
