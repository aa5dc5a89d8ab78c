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
    case Extra::GMinusB:
        return std::fabs(double(c.g) - double(c.b));
    case Extra::RMinusB:
        return std::fabs(double(c.r) - double(c.b));
    case Extra::GMinusRScaled:
        return 0.35 * std::fabs(double(c.g) - double(c.r));
    case Extra::None:
        break;
    }
    return 0.0;
}

RGBTriple strokePixel(int x, int y, const StrokeTarget& t)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float dr = c.r - t.colour.r, dg = c.g - t.colour.g, db = c.b - t.colour.b;
    const float euclid = std::sqrt(dr * dr + dg * dg + db * db);
    const float D = static_cast<float>(double(euclid) + extraTerm(t.extra, c));
    const float T = g_color_tolerance_scale * t.tolerance;
    const float m = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    RGBTriple out{m, m, m};
    if (D < T) {
        const float w = static_cast<float>(1.0 - double(D) / double(T));
        const RGBTriple s = do_saturation(c, g_cs_saturation);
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

constexpr const char* kNames[] = {"Red Stroke",    "Green Stroke",   "Blue Stroke",
                                  "Yellow Stroke", "Magenta Stroke", "Cyan Stroke"};

}  // namespace

RGBTriple get_pixel_cs_red(int x, int y) { return strokePixel(x, y, kRed); }
RGBTriple get_pixel_cs_green(int x, int y) { return strokePixel(x, y, kGreen); }
RGBTriple get_pixel_cs_blue(int x, int y) { return strokePixel(x, y, kBlue); }
RGBTriple get_pixel_cs_yellow(int x, int y) { return strokePixel(x, y, kYellow); }
RGBTriple get_pixel_cs_magenta(int x, int y) { return strokePixel(x, y, kMagenta); }
RGBTriple get_pixel_cs_cyan(int x, int y) { return strokePixel(x, y, kCyan); }

std::string PP_CS::get_name() const { return (m_type >= 0 && m_type < 6) ? kNames[m_type] : "CS"; }

PostProcessParameter* PP_CS::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Saturation", 1.7f, 4.0f, 2.1f);
    return m_param_1.get();
}

void PP_CS::prepare_for_process()
{
    m_saturation = param_1()->value();
    g_cs_saturation = m_saturation;
}

RGBTriple PP_CS::process_pixel(int x, int y, int /*pass*/)
{
    switch (m_type) {
    case 0:
        return get_pixel_cs_red(x, y);
    case 1:
        return get_pixel_cs_green(x, y);
    case 2:
        return get_pixel_cs_blue(x, y);
    case 3:
        return get_pixel_cs_yellow(x, y);
    case 4:
        return get_pixel_cs_magenta(x, y);
    case 5:
        return get_pixel_cs_cyan(x, y);
    default:
        return PostProcessReadPixel(x, y);
    }
}
