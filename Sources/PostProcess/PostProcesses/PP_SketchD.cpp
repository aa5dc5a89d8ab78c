#include "PostProcess/PostProcesses/PP_SketchD.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/PostProcesses/PP_SketchA.h"

PP_SketchD::PP_SketchD(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_SketchD::~PP_SketchD() = default;

void PP_SketchD::prepare_for_process()
{
    m_paper.load(kPaper, get_name(), 1.0f, m_width, m_height);
    m_contrast = param_1()->value();
    m_brightness = param_2()->value();
}

void PP_SketchD::process_ended() { m_paper.release(); }

void PP_SketchD::charcoal(int x, int y, float out[3], float own[3]) const
{
    const PP_SketchA::Tone t = PP_SketchA::toneAt(x, y);
    const float Lc = PP_SketchA::quantisedContrast(PP_SketchA::eightLevels(t.L), m_contrast);
    uint8_t P[3];
    m_paper.at(P, x, y);
    for (int c = 0; c < 3; ++c)
        out[c] = Lc + P[c] * kPostProcessByteScale + m_brightness;
    own[0] = t.R;
    own[1] = t.G;
    own[2] = t.B;
}

inline RGBTriple PP_SketchD::look(int x, int y) const
{
    float v[3], own[3];
    charcoal(x, y, v, own);
    return {clamp_to_unit(v[0]), clamp_to_unit(v[1]), clamp_to_unit(v[2])};
}

RGBTriple PP_SketchD::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchD::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
