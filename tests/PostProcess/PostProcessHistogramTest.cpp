#include "PostProcess/PostProcessHistogram.h"
#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// An opaque image of `count` pixels per grey level, in one row.
gfx::ImageRef greys(const std::vector<std::pair<uint8_t, int>>& counts)
{
    std::vector<uint8_t> bytes;
    for (const auto& [grey, count] : counts)
        for (int i = 0; i < count; ++i)
            bytes.insert(bytes.end(), {255, grey, grey, grey});
    const int w = int(bytes.size() / 4);
    return gfx::Image::make(gfx::Bitmap::create(w, 1, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

TEST(PostProcessHistogram, AutomaticEndsAreTheFirstLevelsCountedMoreThanTenTimes)
{
    PostProcess effect(nullptr, 0);
    struct Case {
        std::vector<std::pair<uint8_t, int>> counts;
        int low, high;
    } cases[] = {
        // A byte-wide counter would hold 1000 as 232 and 1024 as 0.
        {{{90, 1000}, {200, 5}}, 90, 90},
        {{{90, 1024}, {200, 5}}, 90, 90},
        {{{30, 11}, {90, 1024}, {220, 300}}, 30, 220},
        {{{30, 10}, {220, 10}}, 0, 0},  // nothing above ten: 0 for both
    };
    for (const Case& c : cases) {
        effect.build_histogram_table(greys(c.counts));
        EXPECT_EQ(effect.get_histogramm_auto_low(), c.low);
        EXPECT_EQ(effect.get_histogramm_auto_high(), c.high);
    }
    effect.build_histogram_table(greys({{90, 1024}, {200, 5}}));
    EXPECT_EQ(g_histogram_table[90], 1024u);
    EXPECT_EQ(g_histogram_table[200], 5u);
}

TEST(PostProcessHistogram, AdjustStretchesTheLuminanceRangeToFullScale)
{
    PostProcess effect(nullptr, 0);
    // Greys 50, 100, 150 and a colour; 50..150 stretch to 0..255.
    std::vector<uint8_t> px = {255, 50,  50,  50,  255, 100, 100, 100, 255, 150,
                               150, 150, 255, 120, 100, 60,  255, 0,   0,   0};
    effect.adjust_image_histogramm(px.data(), 5, 1, 50, 150);
    const std::vector<uint8_t> want = {255, 0, 0, 0, 255, 127, 127, 127, 255, 255, 255, 255,
                                       // luminance 102 -> 132.6: each channel x 1.3
                                       255, 156, 130, 78, 255, 0, 0, 0};
    EXPECT_EQ(px, want);
    // No range: a threshold at low, not a division by zero.
    std::vector<uint8_t> flat = {255, 40, 40, 40, 255, 80, 80, 80};
    effect.adjust_image_histogramm(flat.data(), 2, 1, 60, 60);
    EXPECT_EQ(flat, (std::vector<uint8_t>{255, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(PostProcessImageFromData, TheImageFreesTheBufferOnlyWhenAskedTo)
{
    auto buffer = [] {
        auto data = std::make_unique<uint8_t[]>(2 * 2 * 4);
        for (int i = 0; i < 16; ++i)
            data[size_t(i)] = uint8_t(i * 10);
        return data;
    };
    std::unique_ptr<uint8_t[]> kept = buffer();
    gfx::ImageRef over = PostProcess::create_uiimage_from_data(kept, 2, 2, gfx::AlphaInfo::PremultipliedFirst, false);
    ASSERT_TRUE(over);
    ASSERT_TRUE(kept);                              // still the caller's
    EXPECT_EQ(over->bitmap()->data(), kept.get());  // no copy
    over.reset();
    EXPECT_EQ(kept[15], 150);  // the image is gone, the buffer is not

    std::unique_ptr<uint8_t[]> handed = buffer();
    const uint8_t* raw = handed.get();
    gfx::ImageRef owning =
        PostProcess::create_uiimage_from_data(handed, 2, 2, gfx::AlphaInfo::PremultipliedFirst, true);
    ASSERT_TRUE(owning);
    EXPECT_FALSE(handed);  // the image owns it (the sanitizers see it freed once, with the image)
    EXPECT_EQ(owning->bitmap()->data(), raw);
    EXPECT_EQ(owning->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst)[5], 50);

    std::unique_ptr<uint8_t[]> refused = buffer();
    EXPECT_FALSE(PostProcess::create_uiimage_from_data(refused, 0, 2, gfx::AlphaInfo::PremultipliedFirst, true));
    EXPECT_TRUE(refused);  // a refusal leaves the buffer with the caller
}

}  // namespace
