#include "PostProcess/PostProcesses/PP_PencilPaint.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"

PP_PencilPaint::PP_PencilPaint(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_PencilPaint::~PP_PencilPaint() = default;

void PP_PencilPaint::prepare_for_process()
{
    m_inner_edge = param_1()->value();
    // The slider runs the other way: more "Amount" is less wash.
    m_outer_edge = param_2()->max_value() - param_2()->value();
}

inline RGBTriple PP_PencilPaint::look(int x, int y) const
{
    const float E = do_edge_detection(x, y, m_inner_edge, false, 0.0f, 0.0f);
    const RGBTriple S = PostProcessReadPixel(x, y);
    const RGBTriple T{S.r * kPaper.r, S.g * kPaper.g, S.b * kPaper.b};
    const float k = 1.0f - E;
    return {k * (T.r + (1.0f - T.r) * m_outer_edge), k * (T.g + (1.0f - T.g) * m_outer_edge),
            k * (T.b + (1.0f - T.b) * m_outer_edge)};
}

RGBTriple PP_PencilPaint::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_PencilPaint::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
