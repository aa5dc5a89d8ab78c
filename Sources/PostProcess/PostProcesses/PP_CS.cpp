#include "PostProcess/PostProcesses/PP_CS.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

float g_cs_saturation = 1.0f;
float g_color_tolerance_scale = 1.0f;

namespace {

enum class Extra { None, GMinusB, RMinusB, GMinusRScaled };

struct StrokeTarget {
    RGBTriple colour;
    Extra extra;
    float tolerance;
};

// The distance term beyond the Euclidean one, in double.
double extraTerm(Extra extra, const RGBTriple& c)
{
    switch (extra) {
    case Extra::GMinusB: return std::fabs(double(c.g) - double(c.b));
    case Extra::RMinusB: return std::fabs(double(c.r) - double(c.b));
    case Extra::GMinusRScaled: return 0.35 * std::fabs(double(c.g) - double(c.r));
    case Extra::None: break;
    }
    return 0.0;
}

// Photo colour c kept near target t with the colour boost `saturation`.
inline RGBTriple stroke(const RGBTriple& c, const StrokeTarget& t, float saturation)
{
    const float dr = c.r - t.colour.r, dg = c.g - t.colour.g, db = c.b - t.colour.b;
    const float euclid = std::sqrt(dr * dr + dg * dg + db * db);
    const float D = static_cast<float>(double(euclid) + extraTerm(t.extra, c));
    const float T = g_color_tolerance_scale * t.tolerance;
    const float m = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    RGBTriple out{m, m, m};
    if (D < T) {
        const float w = static_cast<float>(1.0 - double(D) / double(T));
        const RGBTriple s = do_saturation(c, saturation);
        out = {m + w * (s.r - m), m + w * (s.g - m), m + w * (s.b - m)};
    }
    return {(out.r - 0.5f) * 1.4f + 0.5f, (out.g - 0.5f) * 1.4f + 0.5f, (out.b - 0.5f) * 1.4f + 0.5f};
}

constexpr StrokeTarget kRed{{1.0f, 0.0f, 0.0f}, Extra::GMinusB, 0.9f};
constexpr StrokeTarget kGreen{{0.0f, 1.0f, 0.0f}, Extra::RMinusB, 0.9f};
constexpr StrokeTarget kBlue{{0.0f, 0.0f, 1.0f}, Extra::GMinusRScaled, 0.9f};
constexpr StrokeTarget kYellow{{1.0f, 1.0f, 0.0f}, Extra::None, 0.73f};
constexpr StrokeTarget kMagenta{{1.0f, 0.0f, 1.0f}, Extra::None, 0.73f};
constexpr StrokeTarget kCyan{{0.0f, 1.0f, 1.0f}, Extra::None, 0.73f};
// By variant.
constexpr const StrokeTarget* kTargets[] = {&kRed, &kGreen, &kBlue, &kYellow, &kMagenta, &kCyan};

}  // namespace

RGBTriple get_pixel_cs_red(int x, int y) { return stroke(PostProcessReadPixel(x, y), kRed, g_cs_saturation); }
RGBTriple get_pixel_cs_green(int x, int y) { return stroke(PostProcessReadPixel(x, y), kGreen, g_cs_saturation); }
RGBTriple get_pixel_cs_blue(int x, int y) { return stroke(PostProcessReadPixel(x, y), kBlue, g_cs_saturation); }
RGBTriple get_pixel_cs_yellow(int x, int y) { return stroke(PostProcessReadPixel(x, y), kYellow, g_cs_saturation); }
RGBTriple get_pixel_cs_magenta(int x, int y) { return stroke(PostProcessReadPixel(x, y), kMagenta, g_cs_saturation); }
RGBTriple get_pixel_cs_cyan(int x, int y) { return stroke(PostProcessReadPixel(x, y), kCyan, g_cs_saturation); }

std::string PP_CS::get_name() const { return variantName(kVariantNames, m_type, "CS"); }

void PP_CS::prepare_for_process()
{
    m_saturation = param_1()->value();
    g_cs_saturation = m_saturation;
}

RGBTriple PP_CS::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    if (m_type < 0 || m_type >= 6)
        return c;
    return stroke(c, *kTargets[m_type], m_saturation);
}

void PP_CS::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    if (m_type < 0 || m_type >= 6) {
        PostProcess::process_span(x, y, count, pass, out);
        return;
    }
    const StrokeTarget& target = *kTargets[m_type];
    const float saturation = m_saturation;
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = stroke(PostProcessReadPixel(x, y), target, saturation);
}
