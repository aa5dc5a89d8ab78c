#include "PostProcess/PostProcesses/PP_SketchC.h"

PP_SketchC::PP_SketchC(PostProcessOwner* owner, int index) : PP_SketchA(owner, index) {}

PP_SketchC::~PP_SketchC() = default;

void PP_SketchC::prepare_for_process()
{
    static constexpr const char* kNames[3] = {kCross, kOblique, kVertical};
    loadHatching(kNames, 3.0f);
    m_contrast = param_1()->value();
    m_brightness = param_2()->value();
    m_radius = edgeRadius(5.0f, getEdgesScale());
}

RGBTriple PP_SketchC::inkRamp(float g, float b)
{
    const double G = g, B = b;
    return {clamp_to_unit(static_cast<float>((36 * G + 219 * G * G) / 255 + B)),
            clamp_to_unit(static_cast<float>((60 * G + 195 * G * G) / 255 + B)),
            clamp_to_unit(static_cast<float>((250 * G + 5 * G * G) / 255 + B))};
}

inline RGBTriple PP_SketchC::look(int x, int y) const
{
    const Tone t = toneAt(x, y);
    uint8_t s[3];
    hatching(hatchingBand(t.L)).at(s, x, y);
    const float tau = static_cast<float>((double(s[0]) + double(s[1]) + double(s[2])) / 765.0);
    const float T = clamp_to_unit(2.0f * tau - 250.0f / 255.0f);
    const float Lc = quantisedContrast(t.L, m_contrast);
    const float edge = edgeTerm(x, y, t.S, m_radius);
    const float g = T * (edge + Lc) / 2.0f;
    return inkRamp(g, m_brightness);
}

RGBTriple PP_SketchC::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchC::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
