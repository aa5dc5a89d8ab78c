#include "PostProcess/Additional/BundleImageCache.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An opaque w x h picture of one colour, but for pixel (0, 0) whose red is
// full, so that a drawing at another size differs from one at the own size.
gfx::BitmapRef picture(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = r;
        bytes[i + 1] = g;
        bytes[i + 2] = b;
        bytes[i + 3] = 255;
    }
    bytes[0] = 255;
    return gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(bytes)).value();
}

class BundleImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::makeTempFolder("bundle-cache"); }
    std::string path(const std::string& file) const { return fnd::Paths::appendingPathComponent(folder_, file); }
    void write(const std::string& file, const fnd::Data& bytes)
    {
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path(file), bytes));
    }
    void writePNG(const std::string& file, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        const auto png = gfx::encodePNG(*picture(w, h, r, g, b));
        ASSERT_TRUE(png);
        write(file, png.value());
    }
    static std::vector<uint8_t> bytesOf(const ImageEditable& e)
    {
        return std::vector<uint8_t>(e.data(), e.data() + size_t(e.bytesPerRow()) * e.height());
    }
    static std::vector<uint8_t> bytesOf(const gfx::Image& image)
    {
        const gfx::Bitmap& b = *image.bitmap();
        return std::vector<uint8_t>(b.row(0), b.row(0) + b.bytesPerRow() * size_t(b.height()));
    }

    std::string folder_;
    ResourceCache cache_{1 << 20};
};

}  // namespace

TEST_F(BundleImageCacheTest, AFileIsDecodedOnceUntilItsContentChanges)
{
    writePNG("tex.png", 4, 3, 10, 20, 30);
    const gfx::ImageRef first = bundle_image_cache::file(path("tex.png"), cache_);
    ASSERT_TRUE(first);
    EXPECT_EQ(bundle_image_cache::file(path("tex.png"), cache_).get(), first.get());
    EXPECT_EQ(cache_.makes(), 1u);
    // The same picture as a plain decode of the file gives.
    const gfx::ImageRef plain = gfx::Image::fromFile(path("tex.png"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(first->pixelWidth(), plain->pixelWidth());
    EXPECT_EQ(first->scale(), plain->scale());
    EXPECT_EQ(bytesOf(*first), bytesOf(*plain));

    // Rewritten at once with a picture of the same size: decoded afresh.
    writePNG("tex.png", 4, 3, 10, 21, 30);
    const gfx::ImageRef second = bundle_image_cache::file(path("tex.png"), cache_);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(bytesOf(*second), bytesOf(*gfx::Image::fromFile(path("tex.png"))));
    EXPECT_NE(bytesOf(*second), bytesOf(*first));
}

TEST_F(BundleImageCacheTest, ThePictureHasTheScaleItsFileNameGives)
{
    for (const char* file : {"hi@2x.png", "plain.png"}) {
        SCOPED_TRACE(file);
        writePNG(file, 4, 2, 1, 2, 3);
        const gfx::ImageRef cached = bundle_image_cache::file(path(file), cache_);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->scale(), gfx::Image::fromFile(path(file))->scale());
        EXPECT_EQ(cached->size().width, gfx::Image::fromFile(path(file))->size().width);
    }
}

TEST_F(BundleImageCacheTest, DrawingsAreMadeOncePerSizeAndMatchAPlainDrawing)
{
    writePNG("tex.png", 4, 3, 10, 20, 30);
    const gfx::ImageRef source = gfx::Image::fromFile(path("tex.png"));
    ASSERT_TRUE(source);
    struct Case {
        int w, h;  // -1: the picture's own size
    };
    for (const Case c : {Case{8, 6}, Case{6, 8}, Case{-1, -1}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const uint64_t before = cache_.makes();
        const auto drawn = c.w < 0 ? bundle_image_cache::editable(path("tex.png"), cache_)
                                   : bundle_image_cache::editable(path("tex.png"), c.w, c.h, cache_);
        ASSERT_TRUE(drawn);
        EXPECT_GE(cache_.makes(), before + 1);
        const auto again = c.w < 0 ? bundle_image_cache::editable(path("tex.png"), cache_)
                                   : bundle_image_cache::editable(path("tex.png"), c.w, c.h, cache_);
        EXPECT_EQ(again.get(), drawn.get());
        const auto plain = c.w < 0 ? ImageEditable::create(source) : ImageEditable::create(source, c.w, c.h);
        ASSERT_TRUE(plain);
        EXPECT_EQ(drawn->width(), plain->width());
        EXPECT_EQ(drawn->height(), plain->height());
        EXPECT_EQ(bytesOf(*drawn), bytesOf(*plain));
    }
    // One decode served every size.
    EXPECT_EQ(cache_.makes(), 5u);
}

TEST_F(BundleImageCacheTest, MissingAndUnreadableFilesAreLookedForAgain)
{
    EXPECT_FALSE(bundle_image_cache::file(path("later.png"), cache_));
    EXPECT_FALSE(bundle_image_cache::editable(path("later.png"), 4, 4, cache_));
    write("later.png", fnd::Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_FALSE(bundle_image_cache::file(path("later.png"), cache_));
    EXPECT_EQ(cache_.count(), 0u);

    writePNG("later.png", 2, 2, 1, 2, 3);
    EXPECT_TRUE(bundle_image_cache::file(path("later.png"), cache_));
    EXPECT_TRUE(bundle_image_cache::editable(path("later.png"), 4, 4, cache_));
}

TEST_F(BundleImageCacheTest, ANamedDrawingFollowsTheNamedImage)
{
    fnd::Bundle::main().setResourceRoots({folder_});
    gfx::Image::clearNamedCache();
    writePNG("paper.png", 3, 2, 40, 50, 60);
    const auto first = bundle_image_cache::named("paper.png", cache_);
    ASSERT_TRUE(first);
    EXPECT_EQ(bundle_image_cache::named("paper.png", cache_).get(), first.get());
    EXPECT_EQ(cache_.makes(), 1u);
    EXPECT_EQ(bytesOf(*first), bytesOf(*ImageEditable::create(gfx::Image::named("paper.png"))));

    // Once the named image is decoded anew, so is its drawing.
    writePNG("paper.png", 3, 2, 40, 55, 60);
    gfx::Image::clearNamedCache();
    const auto second = bundle_image_cache::named("paper.png", cache_);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->data()[5], 55);  // G of pixel (1, 0)

    EXPECT_FALSE(bundle_image_cache::named("no_such_paper.png", cache_));
    fnd::Bundle::main().setResourceRoots({});
    gfx::Image::clearNamedCache();
}
