#include "PostProcess/PostProcesses/PP_Normalize.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Lowers `field` to v when v is below it (also when another thread moved it meanwhile).
void lowerTo(std::atomic<float>& field, float v)
{
    float seen = field.load(std::memory_order_relaxed);
    while (v < seen && !field.compare_exchange_weak(seen, v, std::memory_order_relaxed)) {}
}

void raiseTo(std::atomic<float>& field, float v)
{
    float seen = field.load(std::memory_order_relaxed);
    while (v > seen && !field.compare_exchange_weak(seen, v, std::memory_order_relaxed)) {}
}

}  // namespace

RGBTriple PP_Normalize::minimum() const
{
    return {m_min_r.load(std::memory_order_relaxed), m_min_g.load(std::memory_order_relaxed),
            m_min_b.load(std::memory_order_relaxed)};
}

RGBTriple PP_Normalize::maximum() const
{
    return {m_max_r.load(std::memory_order_relaxed), m_max_g.load(std::memory_order_relaxed),
            m_max_b.load(std::memory_order_relaxed)};
}

void PP_Normalize::record(const RGBTriple& lo, const RGBTriple& hi)
{
    lowerTo(m_min_r, lo.r);
    lowerTo(m_min_g, lo.g);
    lowerTo(m_min_b, lo.b);
    raiseTo(m_max_r, hi.r);
    raiseTo(m_max_g, hi.g);
    raiseTo(m_max_b, hi.b);
}

RGBTriple PP_Normalize::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    record(s, s);
    return s;
}

void PP_Normalize::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    if (count <= 0)
        return;
    // The span's own range first, so that the shared record is touched once per span.
    RGBTriple lo = PostProcessReadPixel(x, y), hi = lo;
    out[0] = lo;
    for (int i = 1; i < count; ++i) {
        const RGBTriple s = PostProcessReadPixel(x + i * step_x, y);
        lo = {std::min(lo.r, s.r), std::min(lo.g, s.g), std::min(lo.b, s.b)};
        hi = {std::max(hi.r, s.r), std::max(hi.g, s.g), std::max(hi.b, s.b)};
        out[i] = s;
    }
    record(lo, hi);
}
