// Textures from images, raw pixels and text: their sizes, formats and bytes,
// where they land when drawn, and a refused format that leaves GL as it was.

#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/RepeatedBytes.h"

#include "PaintingTestImages.h"

#include "GLPaintingViewController/Texture2D.h"
#include "GLPaintingViewController/TexturePixels.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using painting_test::solid;

// Left half red, right half blue, opaque, R G B A bytes.
gfx::ImageRef redBlue(int w, int h)
{
    using testing_support::repeated;
    const auto row = testing_support::joined(repeated({255, 0, 0, 255}, w / 2), repeated({0, 0, 255, 255}, w - w / 2));
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, repeated(row, h)).value());
}

TEST(Texture2D, SizesFormatsAndBytesOfEveryKindOfSource)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    const std::vector<uint8_t> a8(16 * 8, 200);
    struct Case {
        const char* what;
        std::function<Texture2DRef()> make;
        int format;
        unsigned width, height;
        gfx::Size content;
    };
    const Case cases[] = {
        {"800 x 600 with alpha",
         [] {
             return Texture2D::create(solid(800, 600, gfx::AlphaInfo::PremultipliedLast, {9, 9, 9, 128}));
         },
         1,
         1024,
         1024,
         {800, 600}},
        {"opaque",
         [] {
             return Texture2D::create(solid(3, 5, gfx::AlphaInfo::NoneSkipLast, {255, 128, 8, 255}));
         },
         2,
         4,
         8,
         {3, 5}},
        {"raw A8",
         [&] {
             return Texture2D::create(a8.data(), 3, 16, 8, {10, 8});
         },
         3,
         16,
         8,
         {10, 8}},
        {"3000 x 1000", [] { return Texture2D::create(redBlue(3000, 1000)); }, 1, 2048, 512, {1500, 500}},
        {"alpha value",
         [] {
             return Texture2D::create(solid(2, 2, gfx::AlphaInfo::PremultipliedLast, {201, 99, 3, 255}), 0.5f);
         },
         1,
         2,
         2,
         {2, 2}},
        {"string",
         [] {
             return Texture2D::create("Mask", {90, 30}, gfx::TextAlignment::Center, "Helvetica", 20);
         },
         3,
         128,
         32,
         {90, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto texture = c.make();
        ASSERT_TRUE(texture);
        EXPECT_NE(texture->name(), 0u);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->pixelsWide(), c.width);
        EXPECT_EQ(texture->pixelsHigh(), c.height);
        EXPECT_EQ(texture->contentSize(), c.content);
        EXPECT_FLOAT_EQ(texture->maxS(), float(c.content.width / c.width));
        EXPECT_FLOAT_EQ(texture->maxT(), float(c.content.height / c.height));
    }
    auto big = cases[0].make();
    EXPECT_FLOAT_EQ(big->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(big->maxT(), 0.5859375f);
    const std::string description = big->description();
    const std::string ending = "Dimensions = 1024x1024 | Coordinates = (0.78, 0.59)>";
    EXPECT_EQ(description.substr(0, 13), "<Texture2D = ");
    EXPECT_EQ(description.substr(description.size() - ending.size()), ending);
    EXPECT_NE(description.find("| Name = " + std::to_string(big->name()) + " |"), std::string::npos);
}

TEST(TexturePixels, PackingHalfScaleAlphaValueAndText)
{
    // Opaque (255, 128, 8) packs to 0xFC01; the padding stays zero.
    auto opaque = texturePixelsFromImage(*solid(3, 5, gfx::AlphaInfo::NoneSkipLast, {255, 128, 8, 255}));
    ASSERT_TRUE(opaque.ok());
    ASSERT_EQ(opaque->bytes.size(), 4u * 8u * 2u);
    EXPECT_EQ(opaque->bytes[0] | opaque->bytes[1] << 8, 0xFC01);
    EXPECT_EQ(opaque->bytes[3 * 2] | opaque->bytes[3 * 2 + 1] << 8, 0);  // right of the picture
    EXPECT_EQ(opaque->bytes[5 * 8] | opaque->bytes[5 * 8 + 1] << 8, 0);  // below it

    // Drawn at half scale into the top-left 1500 x 500.
    auto large = texturePixelsFromImage(*redBlue(3000, 1000));
    ASSERT_TRUE(large.ok());
    auto rgba = [&](unsigned x, unsigned y) {
        const uint8_t* p = large->bytes.data() + (size_t(y) * large->width + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(rgba(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(700, 499), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(800, 250), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(1499, 10), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(1500, 10), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(rgba(10, 500), (std::array<int, 4>{0, 0, 0, 0}));

    // Alpha value 0.5 halves every byte, truncated.
    auto faded = texturePixelsFromImage(*solid(2, 2, gfx::AlphaInfo::PremultipliedLast, {201, 99, 3, 255}), 0.5f);
    ASSERT_TRUE(faded.ok());
    EXPECT_EQ(std::vector<uint8_t>(faded->bytes.begin(), faded->bytes.begin() + 4),
              (std::vector<uint8_t>{100, 49, 1, 127}));

    // Text: coverage inside the dimensions from the top, none outside.
    auto text = texturePixelsFromString("Mask", {90, 30}, gfx::TextAlignment::Left, "Helvetica", 20);
    ASSERT_TRUE(text.ok());
    int inside = 0, outside = 0;
    for (unsigned y = 0; y < text->height; ++y)
        for (unsigned x = 0; x < text->width; ++x)
            (x < 90 && y < 30 ? inside : outside) += text->bytes[y * text->width + x] != 0;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST(Texture2D, DrawsTexelForTexelWithRowZeroOnTopAndRefusesUnknownFormats)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5 + 3), 255});
    auto texture = Texture2D::create(texels.data(), 1, 4, 4, {4, 4});
    ASSERT_TRUE(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    {
        gl_test::TextureTarget target(4, 4);
        glColor4ub(255, 255, 255, 255);
        texture->drawInRect(gfx::Rect(0, 0, 4, 4));
        const auto bytes = target.read();
        // GL rows run up: texture row r is GL row 3 - r.
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(std::equal(texels.begin() + r * 16, texels.begin() + r * 16 + 16, bytes.begin() + (3 - r) * 16))
                << "row " << r;
    }
    {
        // The same through the multitexture setup on unit 0.
        gl_test::TextureTarget target(4, 4);
        texture->SetupDrawInRect(gfx::Rect(0, 0, 4, 4), 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        EXPECT_EQ(g_coordinates[1], 1.0f);
        const auto bytes = target.read();
        EXPECT_TRUE(std::equal(texels.begin(), texels.begin() + 16, bytes.begin() + 3 * 16));
    }
    {
        // Centred on a point: a 2 x 2 content over pixels 1 and 2.
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        auto small = Texture2D::create(white, 1, 2, 2, {2, 2});
        gl_test::TextureTarget target(4, 4);
        small->drawAtPoint(gfx::Point{2, 2});
        const auto bytes = target.read();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(bytes[size_t(y * 4 + x) * 4 + 3], (x == 1 || x == 2) && (y == 1 || y == 2) ? 255 : 0)
                    << x << "," << y;
    }

    // Format 7: null, logged, and the binding from before is still in place.
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);
    {
        testing_support::LogCapture log;
        EXPECT_EQ(Texture2D::create(texels.data(), 7, 4, 4, {4, 4}), nullptr);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("unknown pixel format 7"), std::string::npos);
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), before);
    glDeleteTextures(1, &before);

    // An image without a picture.
    testing_support::LogCapture log;
    EXPECT_EQ(Texture2D::create(gfx::ImageRef()), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Image is Null"});
}

}  // namespace
