#include "FileListWPreview/VTImageManipulatingUtils.h"
#include "FileListWPreview/VTImagesCache.h"

#include "PictureFiles.h"

#include "foundation/PropertyList.h"

#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

namespace {

using namespace filelist_test;

constexpr const char* kGroup = VTImagesCache::kPreviewImagesGroup;

gfx::ImageRef solid(uint32_t colour, int side = 8)
{
    return gfx::Image::make(bandedBitmap(side, side, colour, colour));
}

class ImagesCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache().removeAllImages();
        fnd::FileManager::removeItem(VTImagesCache::cacheFilePath());
    }
    static VTImagesCache& cache() { return VTImagesCache::getGlobalImagesCache(); }
};

TEST_F(ImagesCacheTest, ParameterMustMatchWhenGiven)
{
    auto image = solid(0xff0000);
    cache().addImage(image, "/x/a.jpg", kGroup, std::string("Jan 01 10:00"));
    EXPECT_EQ(cache().imageWithId("/x/a.jpg", kGroup, std::string("Jan 01 10:00")), image);
    EXPECT_FALSE(cache().imageWithId("/x/a.jpg", kGroup, std::string("Jan 01 10:01")));
    EXPECT_EQ(cache().getImageWithId("/x/a.jpg", kGroup), image);
    EXPECT_FALSE(cache().getImageWithId("/x/a.jpg", "other group"));

    cache().addImage(image, "/x/b.jpg", kGroup);
    EXPECT_FALSE(cache().imageWithId("/x/b.jpg", kGroup, std::string("any"))) << "no stored parameter";

    cache().removeImageWithId("/x/a.jpg", kGroup);
    EXPECT_FALSE(cache().getImageWithId("/x/a.jpg", kGroup));
    cache().removeCacheGroupWithId(kGroup);
    EXPECT_FALSE(cache().getImageWithId("/x/b.jpg", kGroup));
}

TEST_F(ImagesCacheTest, SaveWritesJPEGPropertyListAndLeavesImagesInMemory)
{
    auto image = gfx::Image::make(bandedBitmap(40, 30, 0x3366cc, 0xcc6633));
    cache().addImage(image, "/x/a.jpg", kGroup, std::string("Feb 02 12:34"));
    EXPECT_FALSE(cache().cacheExists());
    cache().save();
    ASSERT_TRUE(cache().cacheExists());

    // Lookups after the save still answer the same image.
    EXPECT_EQ(cache().getImageWithId("/x/a.jpg", kGroup), image);

    auto text = fnd::FileManager::readTextFile(VTImagesCache::cacheFilePath());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<plist"), std::string::npos);
    auto root = fnd::PropertyList::propertyListWithString(*text);
    ASSERT_TRUE(root);
    const fnd::Value& group = (*root)[kGroup];
    EXPECT_EQ(group["/x/a.jpg_additionalParameter"].string(), "Feb 02 12:34");
    auto expectedJPEG = gfx::encodeJPEG(*image->bitmap(), 1.0f);
    EXPECT_EQ(group["/x/a.jpg"].data(), *expectedJPEG);

    cache().removeAllImages();
    cache().load();
    auto loaded = cache().imageWithId("/x/a.jpg", kGroup, std::string("Feb 02 12:34"));
    ASSERT_TRUE(loaded);
    auto decoded = gfx::decodeImage(*expectedJPEG);
    EXPECT_TRUE(loaded->bitmap()->samePixels(*decoded->bitmap));
}

TEST_F(ImagesCacheTest, DamagedOrMissingFileLeavesTheCacheEmpty)
{
    cache().addImage(solid(0x00ff00), "/x/a.jpg", kGroup);
    cache().save();
    auto bytes = fnd::FileManager::readFile(VTImagesCache::cacheFilePath());
    bytes->resize(bytes->size() * 2 / 3);
    ASSERT_TRUE(
        fnd::FileManager::writeFileAtomically(VTImagesCache::cacheFilePath(), std::span<const uint8_t>(*bytes)));
    cache().load();
    EXPECT_FALSE(cache().getImageWithId("/x/a.jpg", kGroup));

    cache().addImage(solid(0x00ff00), "/x/a.jpg", kGroup);
    fnd::FileManager::removeItem(VTImagesCache::cacheFilePath());
    cache().load();
    EXPECT_FALSE(cache().getImageWithId("/x/a.jpg", kGroup));
}

TEST_F(ImagesCacheTest, EntryThatDoesNotDecodeIsLeftOut)
{
    auto root = fnd::Value::dictionary(
        {{kGroup, fnd::Value::dictionary({{"/x/bad.jpg", fnd::Value(fnd::Data{0xff, 0xd8, 0xff})}})}});
    fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(VTImagesCache::cacheFilePath()));
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(root, VTImagesCache::cacheFilePath()));
    cache().load();
    EXPECT_FALSE(cache().getImageWithId("/x/bad.jpg", kGroup));
}

TEST(CroppedThumbnail, FillsTheSquareWithTheMiddleOfThePicture)
{
    auto picture = gfx::Image::make(bandedBitmap(4000, 3000, 0x2060c0, 0xe0e020));
    auto thumb = VTImageManipulatingUtils::getCroppedImageFromImage(picture, {90, 90}, 0);
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->pixelWidth(), 90);
    ASSERT_EQ(thumb->pixelHeight(), 90);
    for (auto [x, y] : {std::pair{0, 0}, {89, 0}, {0, 89}, {89, 89}, {45, 45}})
        EXPECT_TRUE(nearColour(argbAt(*thumb->bitmap(), x, y), 0xff2060c0, 3)) << x << "," << y;

    auto rounded = VTImageManipulatingUtils::getCroppedImageFromImage(picture, {90, 90}, 10);
    EXPECT_LT(argbAt(*rounded->bitmap(), 0, 0) >> 24, 16u);
    EXPECT_LT(argbAt(*rounded->bitmap(), 89, 89) >> 24, 16u);
    EXPECT_EQ(argbAt(*rounded->bitmap(), 45, 0) >> 24, 255u);

    auto doubled =
        VTImageManipulatingUtils::getCroppedImageFromImage(gfx::Image::make(picture->bitmap(), 2), {90, 90}, 0);
    EXPECT_EQ(doubled->pixelWidth(), 180);
    EXPECT_EQ(doubled->pixelHeight(), 180);
    EXPECT_EQ(doubled->scale(), 2.0f);

    EXPECT_FALSE(VTImageManipulatingUtils::getCroppedImageFromImage(nullptr, {90, 90}, 0));
}

TEST(SolidColourImages, RoundedCornersAndMaskSize)
{
    auto red = VTImageManipulatingUtils::getImageWithSolidColor(gfx::Color::rgba(1, 0, 0), {10, 10}, 3);
    ASSERT_TRUE(red);
    // The corner pixels lie outside the arc but for antialiasing.
    EXPECT_LT(argbAt(*red->bitmap(), 0, 0) >> 24, 16u);
    EXPECT_LT(argbAt(*red->bitmap(), 9, 0) >> 24, 16u);
    EXPECT_EQ(argbAt(*red->bitmap(), 5, 5), 0xffff0000u);

    auto mask = gfx::Image::make(bandedBitmap(12, 7, 0x000000, 0x000000));
    auto masked = VTImageManipulatingUtils::getImageWithSolidColor(gfx::Color::rgba(0, 1, 0), mask);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->pixelWidth(), 12);
    EXPECT_EQ(masked->pixelHeight(), 7);
    EXPECT_FALSE(VTImageManipulatingUtils::getImageWithSolidColor(gfx::Color::white(), {0, 10}, 0));
}

}  // namespace
