#include "PostProcess/PostProcesses/PP_Tritone.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

PP_Tritone::Tones PP_Tritone::tones() const { return {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}; }

void PP_Tritone::prepare_for_process()
{
    const Tones t = tones();
    m_shadow_color = t.shadow;
    m_mid_color = t.middle;
    m_hi_color = t.highlight;
    m_contrast = param_1()->value();
}

RGBTriple PP_Tritone::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float k = m_contrast;
    const float m = (((s.r - 0.5f) * k + 0.5f) + ((s.g - 0.5f) * k + 0.5f) + ((s.b - 0.5f) * k + 0.5f)) / 3.0f;
    const RGBTriple* a = &m_shadow_color;
    const RGBTriple* b = &m_mid_color;
    float t = 2.0f * m;
    if (m > 0.5f) {
        a = &m_mid_color;
        b = &m_hi_color;
        t = 2.0f * (m - 0.5f);
    }
    return {a->r + (b->r - a->r) * t, a->g + (b->g - a->g) * t, a->b + (b->b - a->b) * t};
}
