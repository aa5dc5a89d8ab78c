#include "GraphicsTestUtil.h"

#include "graphics/Image.h"
#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace gfx;
using gfx_test::allPixels;
using gfx_test::argbBitmap;
using gfx_test::pixelAt;

namespace {

// Points the bundle at a folder for the test's duration.
struct ResourceFolder {
    std::string path = testing_support::makeTempFolder("res");
    ResourceFolder()
    {
        setenv("KESTROVA_RESOURCES", path.c_str(), 1);
        Image::clearNamedCache();
    }
    ~ResourceFolder()
    {
        setenv("KESTROVA_RESOURCES", "", 1);
        Image::clearNamedCache();
    }
    void write(const std::string& name, const fnd::Data& bytes)
    {
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path + "/" + name, bytes));
    }
};

}  // namespace

TEST(Image, NamedResourcesAreFoundByTypeAndScaleAndCached)
{
    ResourceFolder folder;
    folder.write("photo.jpg",
                 encodeJPEG(*argbBitmap(4, 2,
                                        {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080,
                                         0xFF808080, 0xFF808080}),
                            0.9f)
                     .value());
    folder.write("badge@2x.png",
                 encodePNG(*argbBitmap(2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0x00000000})).value());
    folder.write("broken.png", fnd::Data{0x89, 'P', 'N', 'G'});

    ImageRef photo = Image::named("photo");  // no png: the jpg is used
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), (Size{4, 2}));
    EXPECT_EQ(Image::named("photo"), photo) << "decoded once, then cached";
    fnd::NotificationCenter::defaultCenter().post(std::string(fnd::kMemoryWarningNotification));
    const ImageRef again = Image::named("photo");
    EXPECT_NE(again, photo) << "a memory warning empties the cache";
    EXPECT_TRUE(again->bitmap()->samePixels(*photo->bitmap()));
    EXPECT_EQ(Image::named("photo.jpg")->pixelWidth(), 4);

    ImageRef badge = Image::named("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->scale(), 2);
    EXPECT_EQ(badge->size(), (Size{1, 1}));

    EXPECT_EQ(Image::named("missing"), nullptr);
    EXPECT_EQ(Image::named("broken"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
    // A missing resource added later is found (failures are not cached).
    folder.write("missing.png", encodePNG(*argbBitmap(1, 1, {0xFFFFFFFF})).value());
    EXPECT_TRUE(Image::named("missing"));
}

TEST(Image, CropsAndRepresentationsUseTheUprightPicture)
{
    // Stored 2 x 1 (red, blue) shown turned right: upright it is 1 x 2, red on top.
    ImageRef turned = Image::make(argbBitmap(2, 1, {0xFFFF0000, 0xFF0000FF}), 1, Orientation::Right);
    EXPECT_EQ(turned->size(), (Size{1, 2}));
    ImageRef top = turned->cropped(Rect(0, 0, 1, 1));
    ASSERT_TRUE(top);
    EXPECT_EQ(allPixels(*top->bitmap()), (std::vector<uint32_t>{0xFFFF0000}));
    EXPECT_EQ(turned->cropped(Rect(5, 5, 1, 1)), nullptr);

    auto png = turned->pngRepresentation();
    ASSERT_TRUE(png);
    ImageRef back = Image::fromData(png.value());
    EXPECT_EQ(back->orientation(), Orientation::Up);
    EXPECT_EQ(allPixels(*back->bitmap()), (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF}));
    EXPECT_EQ(Image::fromData(turned->jpegRepresentation(1.0f).value())->size(), (Size{1, 2}));

    // A bitmap crop keeps the rows from the top and clips to the bitmap.
    BitmapRef grid = argbBitmap(3, 2, {1, 2, 3, 4, 5, 6});
    BitmapRef part = grid->cropped(Rect(1, 0.5f, 5, 5));
    ASSERT_TRUE(part);
    EXPECT_EQ(allPixels(*part), (std::vector<uint32_t>{2, 3, 5, 6}));
}

TEST(Image, WrappedBuffersAreReleasedOnce)
{
    std::vector<uint8_t> pixels(16, 0xFF);
    int released = 0;
    {
        BitmapRef wrapped =
            Bitmap::wrap(2, 2, AlphaInfo::PremultipliedFirst, pixels.data(), 8, [&] { ++released; }).value();
        ImageRef image = Image::make(wrapped);
        BitmapRef part = wrapped->cropped(Rect(0, 0, 1, 1));
        wrapped.reset();
        image.reset();
        EXPECT_EQ(released, 0) << "the crop still shares the pixels";
    }
    EXPECT_EQ(released, 1);
}

// Workers and the main thread draw at the same time: each thread has its own
// image-context stack, and text layout is serialized inside the layer.
TEST(Image, ThreadsDrawIndependently)
{
    BitmapRef photo = argbBitmap(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto render = [&] {
        beginImageContext({64, 32}, true, 1);
        currentContext()->setFillColor(Color::white());
        Image::make(photo)->drawInRect(Rect(0, 0, 32, 32));
        drawString("Thread", Rect(32, 0, 32, 32), Font::systemFont(10));
        ImageRef image = imageFromCurrentImageContext();
        endImageContext();
        return image->bitmap()->pixels(AlphaInfo::PremultipliedFirst);
    };
    const auto expected = render();
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k)
                results[i] = render();
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, expected);
    EXPECT_EQ(currentContext(), nullptr);
}
