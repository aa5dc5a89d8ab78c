#include "PostProcess/PostProcesses/PP_SketchB.h"

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/PostProcessPixel.h"

#include "foundation/Log.h"

PP_SketchB::PP_SketchB(PostProcessOwner* owner, int index) : PP_SketchA(owner, index) {}

PP_SketchB::~PP_SketchB() = default;

void PP_SketchB::prepare_for_process()
{
    static constexpr const char* kNames[3] = {kCross, kOblique, kVertical};
    loadHatching(kNames, 2.5f);
    m_gradient.reset();
    m_gradient = bundle_image_cache::named(kGradient);
    if (!m_gradient || m_gradient->width() == 0 || m_gradient->height() == 0) {
        fnd::log(std::string(get_name()) + ": no tone curve \"" + kGradient + "\", colours kept as they are");
        m_gradient.reset();
    }
    m_edges = param_1()->value();
    m_kappa = param_2()->get_inverted_value();
    m_radius = edgeRadius(m_edges, getEdgesScale());
}

void PP_SketchB::process_ended()
{
    freeHatching();
    m_gradient.reset();
}

float PP_SketchB::curveRatio(const ImageEditable* gradient, int i)
{
    if (!gradient || i < 1 || !gradient->data())
        return 1.0f;
    const long long count = (long long)gradient->width() * (long long)gradient->height();
    if (count <= 0)
        return 1.0f;
    // The curve is meant to hold 256 entries; a shorter one repeats its last.
    const long long n = i < count ? i : count - 1;
    const unsigned w = gradient->width();
    const uint8_t* p = gradient->data() + size_t(n / w) * gradient->bytesPerRow() + size_t(n % w) * 4u;
    return static_cast<float>(double(p[0]) / double(i));
}

inline RGBTriple PP_SketchB::look(int x, int y) const
{
    const Tone t = toneAt(x, y);
    uint8_t s[3];
    hatching(hatchingBand(t.L)).at(s, x, y);
    constexpr float k200 = 200.0f / 255.0f;
    const float T[3] = {clamp_to_unit(k200 + m_kappa * (k200 - s[0] * kPostProcessByteScale)),
                        clamp_to_unit(k200 + m_kappa * (k200 - s[1] * kPostProcessByteScale)),
                        clamp_to_unit(k200 + m_kappa * (k200 - s[2] * kPostProcessByteScale))};
    float C[3] = {t.R, t.G, t.B};
    const float scaled = t.L * 255.0f;
    const int i = scaled > 0.0f ? (scaled < 255.0f ? static_cast<int>(scaled) : 255) : 0;
    if (i >= 1) {
        const float ratio = curveRatio(m_gradient.get(), i);
        for (float& c : C)
            c = clamp_to_unit(c * ratio);
    }
    const float edge = edgeTerm(x, y, t.S, m_radius);
    return {edge * (T[0] * C[0] + (1.0f - T[0])), edge * (T[1] * C[1] + (1.0f - T[1])),
            edge * (T[2] * C[2] + (1.0f - T[2]))};
}

RGBTriple PP_SketchB::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchB::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
