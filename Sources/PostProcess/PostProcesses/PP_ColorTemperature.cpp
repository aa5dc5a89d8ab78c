#include "PostProcess/PostProcesses/PP_ColorTemperature.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The black-body row of each variant, in the order of
// PP_ColorTemperature::kVariantNames.
constexpr std::array<int, PP_ColorTemperature::kVariantNames.size()> kRows = {0, 10, 18, 30, 50, 80};

// The rows of the black-body table (0..80, orange-red through white near
// row 26 to blue) that the variants read. One channel of each is exactly 1.
struct BlackBodyRow {
    int row;
    RGBTriple colour;
};

constexpr BlackBodyRow kBlackBody[] = {
    {0, {1.0f, 0.6636f, 0.3583f}}, {10, {1.0f, 0.7992f, 0.6045f}}, {18, {1.0f, 0.8836f, 0.8f}},
    {30, {0.9337f, 0.915f, 1.0f}}, {50, {0.6925f, 0.7522f, 1.0f}}, {80, {0.5431f, 0.6389f, 1.0f}},
};

}  // namespace

std::string PP_ColorTemperature::get_name() const { return variantName(kVariantNames, m_type, "none"); }

int PP_ColorTemperature::tableRow(int type)
{
    return (type >= 0 && size_t(type) < kRows.size()) ? kRows[size_t(type)] : 0;
}

RGBTriple PP_ColorTemperature::blackBodyWhiteBalance(int row)
{
    for (const BlackBodyRow& r : kBlackBody)
        if (r.row == row)
            return r.colour;
    return kBlackBody[0].colour;
}

RGBTriple PP_ColorTemperature::multipliers(int type)
{
    const RGBTriple c = blackBodyWhiteBalance(tableRow(type));
    // Divisions in double, rounded to float once.
    const double mr = 1.0 / double(c.r), mg = 1.0 / double(c.g), mb = 1.0 / double(c.b);
    const double k = std::min(mr, std::min(mg, mb));
    return {static_cast<float>(mr / k), static_cast<float>(mg / k), static_cast<float>(mb / k)};
}

void PP_ColorTemperature::prepare_for_process()
{
    m_rgb_mult = multipliers(m_type);
    m_float_param1 = param_1()->value();
}

RGBTriple PP_ColorTemperature::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float a = m_float_param1;
    return {c.r + (c.r * m_rgb_mult.r - c.r) * a, c.g + (c.g * m_rgb_mult.g - c.g) * a,
            c.b + (c.b * m_rgb_mult.b - c.b) * a};
}
