#include "PostProcess/PostProcesses/PP_PencilPaint2.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/PostProcesses/PP_PencilPaint.h"

PP_PencilPaint2::PP_PencilPaint2(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_PencilPaint2::~PP_PencilPaint2() = default;

void PP_PencilPaint2::prepare_for_process()
{
    m_inner_edge = param_1()->value() + 2.0f;
    m_outer_edge = 0.0f;
}

RGBTriple PP_PencilPaint2::process_pixel(int x, int y, int /*pass*/)
{
    const float E2 = do_edge_detection(x, y, 2.0f, false, 0.0f, 0.0f);
    const float Es = do_edge_detection(x, y, m_inner_edge, false, 0.0f, 0.0f);
    const float d = 1.0f - (Es - E2);
    const RGBTriple& P = PP_PencilPaint::kPaper;
    return {d * P.r, d * P.g, d * P.b};
}
