#pragma once

#include "PostcardSessionTestSupport.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace postcard_test {

// A white picture with a red square in its stored top-left corner (a tenth
// of the shorter side), so that any turn shows where the square went.
inline gfx::ImageRef markedImage(int width, int height, gfx::Orientation orientation = gfx::Orientation::Up)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    const int marker = std::min(width, height) / 10;
    for (int y = 0; y < marker; ++y)
        for (int x = 0; x < marker; ++x) {
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            pixel[1] = 0;
            pixel[2] = 0;
        }
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipLast, std::move(pixels)), 1,
                            orientation);
}

// The decoded JPEG, upright.
inline gfx::ImageRef decoded(const fnd::Data& jpeg)
{
    auto image = gfx::Image::decode(jpeg);
    return image ? *image : nullptr;
}

// Whether the pixel at (x, y) of the picture is clearly red.
inline bool isRedAt(const gfx::ImageRef& image, int x, int y)
{
    const gfx::BitmapRef bitmap = image->uprightBitmap();
    const std::vector<uint8_t> pixels = bitmap->pixels(gfx::AlphaInfo::NoneSkipLast);
    const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * bitmap->width() + x) * 4];
    return pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
}

// The session fixture with the fake's verification stored.
class PostcardSignedInTest : public PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        session->updateVerification(testing_support::PostcardFakeService::kIssuedVerification);
    }
};

}  // namespace postcard_test
