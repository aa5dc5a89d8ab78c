// Applying an effect through the painted mask, and the catalogue's random
// effect of the preview toolbar.

#include "MainScreenTest.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/RawMaskLayout.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"

#include <cstdlib>
#include <filesystem>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr int kWidth = 120;
constexpr int kHeight = 80;

uint32_t argbAt(const gfx::ImageRef& image, int x, int y)
{
    const std::vector<uint8_t> p = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const size_t i = (size_t(y) * size_t(image->pixelWidth()) + size_t(x)) * 4;
    return uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3];
}

// Colours equal up to the JPEG mask's rounding.
::testing::AssertionResult nearColour(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xff), e = int(expected >> shift & 0xff);
        if (std::abs(a - e) > 3)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

class MaskedApplyTest : public MainScreenTest {
protected:
    // The painter's files for a mask painted over the left half: the raw
    // texture image, and its JPEG copy at the picture's size, white where
    // the effect shows.
    static void paintLeftHalf(int width, int height)
    {
        const RawMaskSides sides = rawMaskSides(unsigned(width), unsigned(height));
        std::vector<uint8_t> raw(rawMaskByteCount(sides), 0);
        for (unsigned y = 0; y < sides.height; ++y)
            std::fill_n(raw.begin() + std::ptrdiff_t(y * sides.width * 4), sides.width * 2, uint8_t(255));
        std::filesystem::create_directories(maskFolderPath(kUserMasksFolderName));
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMask), raw));

        std::vector<uint8_t> mask;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t v = x < width / 2 ? 255 : 0;
                mask.insert(mask.end(), {255, v, v, v});
            }
        const gfx::ImageRef image =
            gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, mask));
        auto jpeg = image->jpegRepresentation(1);
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMaskImage), *jpeg));
    }
};

TEST_F(MaskedApplyTest, TheEffectAppliesWhereTheMaskSaysAndTheMaskIsForgotten)
{
    enum class Copy { Painted, Deleted, Unreadable };
    struct Case {
        const char* name;
        Copy copy;
        bool reversed;
        bool effectLeft, effectRight;
    };
    const Case cases[] = {
        {"painted left half", Copy::Painted, false, true, false},
        {"painted left half, reversed", Copy::Painted, true, false, true},
        {"JPEG copy deleted", Copy::Deleted, false, true, true},
        {"JPEG copy unreadable", Copy::Unreadable, false, true, true},
    };
    auto c = showMainScreen();
    auto invert = c->get_pp_with_name("Invert Image");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        pickFromLibrary(*c, photo(kWidth, kHeight));
        settle();
        const gfx::ImageRef before = c->selected_image();
        const gfx::ImageRef effect = PostProcessCatalogue::run(invert, before, false).image;
        PostProcess::global_clean();
        ASSERT_TRUE(effect);

        paintLeftHalf(kWidth, kHeight);
        if (test.copy == Copy::Deleted) {
            ASSERT_TRUE(deleteMaskFile(MaskFile::CurrentMaskImage));
        } else if (test.copy == Copy::Unreadable) {
            ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMaskImage),
                                                              std::string_view("not a JPEG")));
        }
        defaults().setBool(true, kMaskEnabledKey);
        defaults().setBool(test.reversed, kReversedMaskKey);
        g_tex_direction = test.reversed ? 1 : 0;

        c->on_selected_pp(invert);
        c->on_filter_preview_apply(*c->filter_preview_vc());
        ASSERT_TRUE(waitFor([&] { return c->selected_image() != before; }));
        const gfx::ImageRef after = c->selected_image();
        // Well inside each half, away from the JPEG's soft edge.
        for (const auto& [x, effectHere] : {std::pair{10, test.effectLeft}, {kWidth - 10, test.effectRight}})
            for (int y : {5, kHeight / 2, kHeight - 5})
                EXPECT_TRUE(nearColour(argbAt(after, x, y), argbAt(effectHere ? effect : before, x, y)))
                    << "at " << x << ", " << y;

        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMaskImage)));
        EXPECT_FALSE(defaults().boolForKey(kMaskEnabledKey)) << "the switch shows what applied";
        EXPECT_FALSE(defaults().boolForKey(kReversedMaskKey));
        EXPECT_EQ(g_tex_direction, 0);
        driver.advance(1);
    }
}

TEST_F(MaskedApplyTest, WithTheSwitchOnThePreviewShowsTheEffectOnlyWhereTheMaskIsPainted)
{
    for (const bool copyDeleted : {false, true}) {
        SCOPED_TRACE(copyDeleted ? "JPEG copy deleted" : "painted left half");
        auto c = showMainScreenWithPhoto(kWidth, kHeight);
        auto invert = c->get_pp_with_name("Invert Image");
        const gfx::ImageRef before = c->selected_image();
        const gfx::ImageRef effect = PostProcessCatalogue::run(invert, before, true).image;
        PostProcess::global_clean();
        ASSERT_TRUE(effect);
        paintLeftHalf(kWidth, kHeight);
        if (copyDeleted) {
            ASSERT_TRUE(deleteMaskFile(MaskFile::CurrentMaskImage));
        }

        c->on_selected_pp(invert);
        ASSERT_TRUE(waitForPreview(*c));
        FilterPreviewVC& toolbar = *c->filter_preview_vc();
        toolbar.buttonMaskTouch(nullptr);
        ASSERT_TRUE(defaults().boolForKey(kMaskEnabledKey));
        c->on_filter_preview_param_did_change(toolbar);
        ASSERT_TRUE(waitForPreview(*c));
        const gfx::ImageRef shown = c->iv()->image();
        ASSERT_EQ(shown->size(), effect->size());
        const int w = effect->pixelWidth(), h = effect->pixelHeight();
        const bool effectRight = copyDeleted;
        for (const auto& [x, effectHere] : {std::pair{1, true}, {w - 2, effectRight}})
            EXPECT_TRUE(nearColour(argbAt(shown, x, h / 2),
                                   argbAt(effectHere ? effect : before, x * kWidth / w, h / 2 * kHeight / h)))
                << "at " << x;
        EXPECT_EQ(toolbar.applyMask(), !copyDeleted);
        EXPECT_EQ(defaults().boolForKey(kMaskEnabledKey), !copyDeleted) << "the switch shows what is blended";
        c->on_filter_preview_cancel(toolbar);
        settle();
    }
}

TEST_F(MaskedApplyTest, TheToolbarsRandomEffectPreviewsTheSeedsDrawFromTheCatalogue)
{
    auto c = showMainScreenWithPhoto(kWidth, kHeight);
    c->on_selected_pp(c->get_pp_with_name("Invert Image"));
    ASSERT_TRUE(waitForPreview(*c));
    const auto& effects = c->catalogue()->effects();
    constexpr unsigned kSeed = 11;
    srandom(kSeed);
    std::shared_ptr<PostProcess> expected;
    do
        expected = effects[size_t(random()) % effects.size()];
    while (expected->get_categorie() == "Hidden");

    srandom(kSeed);
    c->on_filter_preview_random_clicked(*c->filter_preview_vc());
    EXPECT_EQ(c->selected_pp(), expected);
    EXPECT_EQ(c->filter_preview_vc()->title(), expected->get_name());
    ASSERT_TRUE(waitForPreview(*c));
}

}  // namespace
