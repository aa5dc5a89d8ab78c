#include "PostProcess/PostProcesses/PP_SketchF.h"

#include "PostProcess/PostProcessPixel.h"

PP_SketchF::PP_SketchF(PostProcessOwner* owner, int index) : PP_SketchA(owner, index) {}

PP_SketchF::~PP_SketchF() = default;

void PP_SketchF::prepare_for_process()
{
    PP_SketchA::prepare_for_process();
    m_paper.load(kPaper, get_name(), 1.0f, m_width, m_height);
}

void PP_SketchF::process_ended()
{
    PP_SketchA::process_ended();
    m_paper.release();
}

inline RGBTriple PP_SketchF::look(int x, int y) const
{
    const float g = pencilGrey(x, y, toneAt(x, y));
    uint8_t P[3];
    m_paper.at(P, x, y);
    return {g * (P[0] * kPostProcessByteScale), g * (P[1] * kPostProcessByteScale), g * (P[2] * kPostProcessByteScale)};
}

RGBTriple PP_SketchF::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchF::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
