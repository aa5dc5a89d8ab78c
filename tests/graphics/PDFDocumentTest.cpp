#include "graphics/PDFDocument.h"

#include "GraphicsTestUtil.h"
#include "support/PDFFacts.h"

#include <gtest/gtest.h>

namespace {

gfx::BitmapRef opaqueBitmap(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xFF);
    return gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(pixels)).value();
}

TEST(PDFDocumentTest, OnePageOfTheGivenSizeHoldsTheImageAtItsPixelSize)
{
    struct Case {
        int width, height;
        gfx::Size page;
    } cases[] = {{300, 200, gfx::kA4PageSize}, {20, 900, gfx::kA4PageSize}, {640, 480, {612, 792}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto pdf = gfx::makeOnePagePDF(*opaqueBitmap(c.width, c.height), c.page);
        ASSERT_TRUE(pdf.ok()) << pdf.error().localizedDescription();
        ASSERT_GT(pdf->size(), 5u);
        EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 5), "%PDF-");
        auto facts = testing_support::PDFFacts::read(*pdf);
        EXPECT_EQ(facts.pageCount, 1);
        ASSERT_EQ(facts.mediaBox.size(), 4u);
        EXPECT_NEAR(facts.mediaBox[2] - facts.mediaBox[0], c.page.width, 0.01);
        EXPECT_NEAR(facts.mediaBox[3] - facts.mediaBox[1], c.page.height, 0.01);
        ASSERT_EQ(facts.images.size(), 1u);
        EXPECT_EQ(facts.images[0].width, c.width);
        EXPECT_EQ(facts.images[0].height, c.height);
    }
}

TEST(PDFDocumentTest, APageWithoutAreaIsRefused)
{
    for (gfx::Size page : {gfx::Size{0, 800}, gfx::Size{600, -1}}) {
        auto pdf = gfx::makeOnePagePDF(*opaqueBitmap(4, 4), page);
        ASSERT_FALSE(pdf.ok());
        EXPECT_NE(pdf.error().localizedDescription().find("not a page"), std::string::npos);
    }
}

}  // namespace
