#include "LibraryFixture.h"

#include "support/TestHome.h"

#include "graphics/ImageCodec.h"
#include "graphics/ImageMetadata.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace services_test {

gfx::BitmapRef solidBitmap(int width, int height, uint32_t rgb)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 1] = uint8_t(rgb >> 16);
        pixels[i + 2] = uint8_t(rgb >> 8);
        pixels[i + 3] = uint8_t(rgb);
    }
    auto bitmap = gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(pixels));
    EXPECT_TRUE(bitmap.ok());
    return bitmap.ok() ? *bitmap : nullptr;
}

fnd::Data jpegOf(const gfx::Bitmap& bitmap, const fnd::Value& metadata)
{
    auto jpeg = gfx::encodeJPEG(bitmap, 0.9f);
    EXPECT_TRUE(jpeg.ok());
    if (!jpeg.ok() || metadata.isNull())
        return jpeg.ok() ? *jpeg : fnd::Data();
    auto tagged = gfx::ImageMetadata::write(*jpeg, metadata);
    EXPECT_TRUE(tagged.ok());
    return tagged.ok() ? *tagged : fnd::Data();
}

fnd::Data pngOf(const gfx::Bitmap& bitmap)
{
    auto png = gfx::encodePNG(bitmap);
    EXPECT_TRUE(png.ok());
    return png.ok() ? *png : fnd::Data();
}

void writeBytes(const std::string& path, const fnd::Data& bytes)
{
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes)) << path;
}

LibraryFixture::LibraryFixture() : root(testing_support::makeTempFolder("library"))
{
    fnd::Data a = jpegOf(*solidBitmap(40, 30, 0x3366cc), fnd::Value::dictionary({{"Orientation", 6}}));
    writeBytes(path("a.jpg"), a);
    EXPECT_TRUE(fnd::FileManager::createDirectory(path("sub")));
    writeBytes(path("sub/b.png"), pngOf(*solidBitmap(8, 6, 0xff0000)));
    writeBytes(path("readme.txt"), fnd::Data{'h', 'e', 'l', 'l', 'o'});
    writeBytes(path(".hidden.jpg"), a);
    writeBytes(path("broken.jpg"), fnd::Data(a.begin(), a.begin() + a.size() / 2));

    outsidePicture = testing_support::makeTempFolder("outside") + "/secret.jpg";
    writeBytes(outsidePicture, a);
    EXPECT_EQ(symlink(outsidePicture.c_str(), path("outside.jpg").c_str()), 0);
    EXPECT_EQ(mkfifo(path("pipe.jpg").c_str(), 0600), 0);
}

}  // namespace services_test
