#include "PostProcess/PostProcesses/PP_Effects_Bundle2.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/BlendKernels.h"

#include <array>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr RGBTriple kNightBurn = rgbFromBytes(60, 168, 32);
constexpr RGBTriple kSanibelOverlay = rgbFromBytes(0, 31, 129);
constexpr RGBTriple kSanibelMultiplier = rgbFromBytes(252, 247, 183);
constexpr RGBTriple kMarsHardLight = rgbFromBytes(230, 154, 95);
constexpr RGBTriple kGriffinOverlay = rgbFromBytes(146, 0, 52);
constexpr RGBTriple kGriffinMultiplier = rgbFromBytes(254, 252, 222);

// The flicker factor 0.82 .. 1.6 for every remainder of a draw modulo 5001.
constexpr int kFlickerSteps = 5001;
const std::array<float, kFlickerSteps>& flickerFactors()
{
    static const std::array<float, kFlickerSteps> factors = [] {
        std::array<float, kFlickerSteps> f{};
        for (int k = 0; k < kFlickerSteps; ++k)
            f[size_t(k)] = static_cast<float>(double(k) / 5000.0 * 0.78 + 0.82);
        return f;
    }();
    return factors;
}

RGBTriple contrastPlus(const RGBTriple& v, float k, float add)
{
    return {(v.r - 0.5f) * k + 0.5f + add, (v.g - 0.5f) * k + 0.5f + add, (v.b - 0.5f) * k + 0.5f + add};
}

}  // namespace

PP_Effects_Bundle2::PP_Effects_Bundle2(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_Effects_Bundle2::~PP_Effects_Bundle2() = default;

std::string PP_Effects_Bundle2::get_name() const { return variantName(kVariantNames, m_type, "PP_NV1"); }

std::string PP_Effects_Bundle2::get_categorie() const
{
    switch (m_type) {
    case 0: return "SFX";
    case 1: return "Groovy Lo-Fi";
    case 2: return "Photo Styles";
    case 3: return "Groovy Lo-Fi";
    default: return "Test";
    }
}

void PP_Effects_Bundle2::prepare_for_process()
{
    PostProcessParameter* p1 = param_1();
    PostProcessParameter* p2 = param_2();
    m_prm1 = p1 ? p1->value() : 0.0f;
    m_prm2 = p2 ? p2->value() : 0.0f;
    if (looksPerChannel())
        for (int channel = 0; channel < 3; ++channel)
            m_channels[size_t(channel)] = PostProcessChannelTable([&](float v) {
                const RGBTriple grey = look(m_type, {v, v, v}, m_prm1, m_prm2);
                return channel == 0 ? grey.r : (channel == 1 ? grey.g : grey.b);
            });
}

RGBTriple PP_Effects_Bundle2::look(int type, const RGBTriple& c, float p1, float p2)
{
    switch (type) {
    case 0: {
        const float g = (c.r + c.g + c.b) / 3.0f * p1;
        return blend_color_burn({g, g, g}, kNightBurn);
    }
    case 1: return mul(blend_overlay(contrastPlus(c, p1, p2), kSanibelOverlay), kSanibelMultiplier);
    case 2: {
        const float v = clamp_to_unit(((c.r + c.g + c.b) / 3.0f - 0.5f) * p1 + 0.5f);
        return blend_hard_light2({v, v, v}, kMarsHardLight);
    }
    case 3: {
        const RGBTriple k = contrastPlus(c, p1, p2);
        return mul(blend_overlay({clamp_to_unit(k.r), clamp_to_unit(k.g), clamp_to_unit(k.b)}, kGriffinOverlay),
                   kGriffinMultiplier);
    }
    default: return {};
    }
}

RGBTriple PP_Effects_Bundle2::process_pixel(int x, int y, int /*pass*/)
{
    int32_t values[2] = {};
    if (m_type == 0)
        draw_pixel_values(values);
    return process_pixel_from_values(x, y, values);
}

void PP_Effects_Bundle2::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const auto lookUp = [this](const uint8_t* p) {
        return RGBTriple{m_channels[0][p[1]], m_channels[1][p[2]], m_channels[2][p[3]]};
    };
    if (!looksPerChannel() || !PostProcessLookAlongRow(x, y, count, step_x, out, lookUp))
        PostProcess::process_span(x, y, count, pass, out);
}

void PP_Effects_Bundle2::draw_pixel_values(int32_t* values)
{
    // The flicker: 34 pixels in 41 are scaled by a factor in 0.82..1.6; the
    // others draw only once.
    values[0] = static_cast<int32_t>(draw_random() % 41);
    values[1] = values[0] > 6 ? static_cast<int32_t>(draw_random() % kFlickerSteps) : 0;
}

RGBTriple PP_Effects_Bundle2::process_pixel_from_values(int x, int y, const int32_t* values)
{
    RGBTriple c{};
    if (gp_data && x >= 0 && y >= 0 && x < g_width && y < g_height) {
        const uint8_t* p = PostProcessPixelAddress(x, y);
        c = {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    }
    RGBTriple out = look(m_type, c, m_prm1, m_prm2);
    if (m_type == 0 && values[0] > 6) {
        const float t = flickerFactors()[size_t(values[1])];
        out = {out.r * t, out.g * t, out.b * t};
    }
    return out;
}
