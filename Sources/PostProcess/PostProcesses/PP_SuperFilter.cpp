#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

const std::vector<PostProcessParameter*>& PP_SuperFilter::params()
{
    if (m_params.empty()) {
        for (const PostProcessParameterDefinition& definition : kParameters)
            m_params.push_back(std::make_unique<PostProcessParameter>(definition));
        for (const auto& p : m_params)
            m_param_list.push_back(p.get());
    }
    return m_param_list;
}

void PP_SuperFilter::resetToDefaults()
{
    for (PostProcessParameter* p : params())
        p->setValue(p->default_value());
}

bool PP_SuperFilter::haveChanges()
{
    for (PostProcessParameter* p : params())
        if (p->value() != p->default_value())
            return true;
    return false;
}

void PP_SuperFilter::prepare_for_process()
{
    const auto& list = params();
    for (size_t i = 0; i < Count; ++i) {
        m_values[i] = list[i]->value();
        m_defaults[i] = list[i]->default_value();
    }
}

RGBTriple PP_SuperFilter::adjust(RGBTriple c, const std::array<float, Count>& values,
                                 const std::array<float, Count>& defaults)
{
    if (values[Gamma] != defaults[Gamma]) {
        const float g = values[Gamma];
        // A gamma of 0 or below has no exponent (1 / g); it is taken as its
        // limit from above: channels below 1 go to 0, 1 stays 1.
        auto stage = [g](float v) {
            if (!(g > 0.0f))
                return v >= 1.0f ? 1.0f : 0.0f;
            const float p = std::pow(v, 1.0f / g);
            return p < 1.0f ? p : 1.0f;
        };
        c = {stage(c.r), stage(c.g), stage(c.b)};
    }
    if (values[Saturation] != defaults[Saturation])
        c = do_saturation(c, values[Saturation]);
    if (values[Contrast] != defaults[Contrast]) {
        const float k = values[Contrast];
        c = {(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f};
    }
    if (values[Hue] != defaults[Hue]) {
        const HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
        c = HSLToRGB(hsl.h + values[Hue], hsl.s, hsl.l);
    }
    if (values[Brightness] != defaults[Brightness]) {
        const float b = values[Brightness];
        c = {c.r * b, c.g * b, c.b * b};
    }
    return c;
}

RGBTriple PP_SuperFilter::process_pixel(int x, int y, int /*pass*/)
{
    return adjust(PostProcessReadPixel(x, y), m_values, m_defaults);
}
