#include "ImageEditorViewController/Adjusters/GammaTable.h"
#include "ImageEditorViewController/Adjusters/ImageAdjuster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

uint8_t table(size_t v, size_t column) { return g_gamma_table[v * kGammaTableColumns + column]; }

class GammaTableTest : public ::testing::Test {
protected:
    void SetUp() override { ImageAdjuster::build_tables(); }
};

TEST_F(GammaTableTest, SpotValuesFollowTheFormula)
{
    struct Case {
        size_t v;
        size_t column;
        int expected;  // whole part of 255 * (v / 255)^(256 / column) + 0.5
    };
    for (const Case& c : {
             Case{128, 255, 128},  // exponent 256/255: 127.65 rounds to 128
             Case{128, 26, 0},     // a gamma of 0.1 darkens all but the brightest values
             Case{250, 26, 210},
             Case{64, 485, 123},  // a gamma of 1.9 brightens
             Case{1, 767, 40},
             Case{0, 767, 0},
             Case{255, 1, 255},
             Case{254, 1, 93},
         }) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << ", column " << c.column);
        const double formula = std::floor(255.0 * std::pow(c.v / 255.0, 256.0 / double(c.column)) + 0.5);
        EXPECT_EQ(formula, c.expected) << "the case itself";
        EXPECT_EQ(table(c.v, c.column), c.expected);
    }
}

TEST_F(GammaTableTest, EveryEntryIsTheFormulaCappedAt255)
{
    for (size_t v = 0; v < kGammaTableRows; ++v)
        for (size_t j = 1; j < kGammaTableColumns; ++j) {
            const double formula = std::floor(255.0 * std::pow(double(v) / 255.0, 256.0 / double(j)) + 0.5);
            ASSERT_EQ(table(v, j), std::min(255.0, formula)) << "v " << v << ", column " << j;
        }
}

TEST_F(GammaTableTest, ColumnZeroIsBlackExceptFullValue)
{
    for (size_t v = 0; v < 255; ++v)
        ASSERT_EQ(table(v, 0), 0) << "v " << v;
    EXPECT_EQ(table(255, 0), 255);
}

TEST_F(GammaTableTest, TheNeutralColumnMapsEveryValueToItself)
{
    for (size_t v = 0; v < kGammaTableRows; ++v)
        ASSERT_EQ(table(v, 255), v) << "v " << v;
}

TEST_F(GammaTableTest, SliderValuesPickTheirColumnsInSinglePrecision)
{
    EXPECT_EQ(gamma_table_column(0.1f), 26u);  // 25.5 rounds away from zero
    EXPECT_EQ(gamma_table_column(1.0f), 255u);
    EXPECT_EQ(gamma_table_column(1.9f), 485u);  // 484.5 in single precision
    EXPECT_EQ(gamma_table_column(0.0f), 0u);
    EXPECT_EQ(gamma_table_column(4.0f), kGammaTableColumns - 1) << "kept inside the table";
}

}  // namespace
