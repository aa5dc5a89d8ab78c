#include "webview/LayerFrameSink.h"

#include "uikit/View.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame of WebKit's words (B, G, R, A in memory) whose every pixel is
// the same, with a row longer than the picture, as WebKit's buffers may have.
std::vector<uint8_t> uniformFrame(int width, int height, size_t bytesPerRow, uint8_t seed)
{
    std::vector<uint8_t> frame(bytesPerRow * size_t(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &frame[size_t(y) * bytesPerRow + size_t(x) * 4];
            p[0] = seed, p[1] = uint8_t(seed + 1), p[2] = uint8_t(seed + 2), p[3] = 0xFF;
        }
    return frame;
}

std::vector<uint8_t> shown(const gfx::ImageRef& image)
{
    return image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

}  // namespace

TEST(LayerFrameSink, FramesArriveInTheLayersOrderAndAHeldPictureNeverChanges)
{
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 7, 3));
    ui::LayerFrameSink sink(view->layer());
    const size_t stride = 7 * 4 + 12;
    for (uint8_t seed : {10, 40, 70}) {
        const auto frame = uniformFrame(7, 3, stride, seed);
        sink.present(frame.data(), 7, 3, stride);
    }
    // Held by someone else (a snapshot): later frames go elsewhere.
    const gfx::ImageRef held = view->layer().contents();
    ASSERT_TRUE(held);
    const auto heldPixels = shown(held);
    EXPECT_EQ(heldPixels[0], 0xFF);  // A, R, G, B
    EXPECT_EQ(heldPixels[1], 72);
    EXPECT_EQ(heldPixels[2], 71);
    EXPECT_EQ(heldPixels[3], 70);
    for (uint8_t seed : {100, 130, 160}) {
        const auto frame = uniformFrame(7, 3, stride, seed);
        sink.present(frame.data(), 7, 3, stride);
        EXPECT_EQ(shown(view->layer().contents())[3], seed);
        EXPECT_EQ(shown(view->layer().contents()).back(), seed);
    }
    EXPECT_EQ(shown(held), heldPixels);
    EXPECT_EQ(sink.lastFrame(), view->layer().contents());

    // A frame of another size, and a frame that is not one, change nothing they should not.
    const auto larger = uniformFrame(9, 5, 9 * 4, 200);
    sink.present(larger.data(), 9, 5, 9 * 4);
    EXPECT_EQ(view->layer().contents()->pixelWidth(), 9);
    sink.present(larger.data(), 9, 5, 4);  // rows shorter than the picture
    sink.present(nullptr, 9, 5, 9 * 4);
    EXPECT_EQ(shown(view->layer().contents())[3], 200);
}
