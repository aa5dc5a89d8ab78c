#include "PostProcess/PostProcesses/PP_SketchE.h"

#include <cmath>

PP_SketchE::PP_SketchE(PostProcessOwner* owner, int index) : PP_SketchD(owner, index) {}

PP_SketchE::~PP_SketchE() = default;

float PP_SketchE::softLight(float V, float o)
{
    const double v = V > 0.0f ? V : 0.0;
    const double O = o;
    const double r = O < 0.5 ? 2 * v * O + v * v * (1 - 2 * O) : std::sqrt(v) * (2 * O - 1) + 2 * v * (1 - O);
    return static_cast<float>(r < 1.0 ? r : 1.0);
}

inline RGBTriple PP_SketchE::look(int x, int y) const
{
    float v[3], own[3];
    charcoal(x, y, v, own);
    return {softLight(v[0], own[0]), softLight(v[1], own[1]), softLight(v[2], own[2])};
}

RGBTriple PP_SketchE::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchE::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
