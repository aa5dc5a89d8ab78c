#include "PostProcess/PostProcesses/PP_Aged.h"

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/PostProcessPixel.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

bool hasPixels(const ImageEditable* paper)
{
    return paper && paper->width() != 0 && paper->height() != 0 && paper->data();
}

// The squared vignette offsets of column x and row y. The offset along the
// longer side is shortened, so the vignette is an ellipse of the image's
// aspect rather than a circle.
double squaredOffsetX(int x, int w, int h)
{
    double dx = double(w / 2 - x);
    if (w > h)
        dx = dx * double(h) / double(w);
    return dx * dx;
}

double squaredOffsetY(int y, int w, int h)
{
    double dy = double(h / 2 - y);
    if (!(w > h) && h > 0)
        dy = dy * double(w) / double(h);
    return dy * dy;
}

// The vignette factor at squared offsets dx2 and dy2.
float vignetteAt(double dx2, double dy2, int shorter)
{
    const double d = std::sqrt(dx2 + dy2);
    if (shorter <= 0)
        return 0.1f;
    const double v = 1.1 - 0.75 * d / (0.55 * double(shorter));
    return static_cast<float>(std::max(0.1, v));
}

// A pixel of grey L under vignette vig, toned and printed on paper colour P.
inline RGBTriple agedColour(float L, float vig, float contrast, const RGBTriple& P)
{
    const float g = clamp_to_unit((L * vig - 0.5f) * (1.0f + contrast) + 0.5f);
    const float T = (P.r + P.g + P.b) * 1.5f / 3.0f;
    return {(g + 0.1f) * T, (g + 0.1f) * T, g * T};
}

}  // namespace

PP_Aged::PP_Aged(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_Aged::~PP_Aged() = default;

void PP_Aged::prepare_for_process()
{
    m_paper.reset();
    m_paper = bundle_image_cache::named(kPaperName);
    if (!m_paper || m_paper->width() == 0 || m_paper->height() == 0) {
        fnd::log(std::string("Aged: no paper \"") + kPaperName + "\", using plain white");
        m_paper.reset();
    }
    // The main screen never moves a slider during a run, so one read serves all pixels.
    m_contrast = param_1()->value();

    const int w = m_width, h = m_height;
    m_offset_x2.resize(size_t(std::max(0, w)));
    m_offset_y2.resize(size_t(std::max(0, h)));
    for (int x = 0; x < w; ++x)
        m_offset_x2[size_t(x)] = squaredOffsetX(x, w, h);
    for (int y = 0; y < h; ++y)
        m_offset_y2[size_t(y)] = squaredOffsetY(y, w, h);
    m_paper_x.clear();
    m_paper_y.clear();
    if (hasPixels(m_paper.get())) {
        for (int x = 0; x < w; ++x)
            m_paper_x.push_back(paperAxis(float(x) / float(w), int(m_paper->width())));
        for (int y = 0; y < h; ++y)
            m_paper_y.push_back(paperAxis(float(y) / float(h), int(m_paper->height())));
    }
}

void PP_Aged::process_ended() { m_paper.reset(); }

float PP_Aged::vignette(int x, int y, int w, int h)
{
    return vignetteAt(squaredOffsetX(x, w, h), squaredOffsetY(y, w, h), std::min(w, h));
}

// A coordinate of 1 or more wraps; the last pixel pairs with the one before
// it (weight then above 1). A paper one pixel wide uses that one column.
PP_Aged::PaperAxis PP_Aged::paperAxis(float c, int size)
{
    if (!(c > 0.0f))
        c = 0.0f;
    else if (c >= 1.0f)
        c = std::isfinite(c) ? c - std::floor(c) : 0.0f;
    const double X = double(c) * double(size);
    int x0 = static_cast<int>(std::floor(X));
    if (size < 2)
        return {};
    if (x0 + 1 >= size)
        x0 = size - 2;
    return {x0, x0 + 1, X - x0};
}

inline RGBTriple PP_Aged::paperColour(const ImageEditable& paper, const PaperAxis& x, const PaperAxis& y)
{
    const uint8_t* base = paper.data();
    const size_t row = paper.bytesPerRow();
    const uint8_t* p00 = base + size_t(y.i0) * row + size_t(x.i0) * 4;
    const uint8_t* p10 = base + size_t(y.i0) * row + size_t(x.i1) * 4;
    const uint8_t* p01 = base + size_t(y.i1) * row + size_t(x.i0) * 4;
    const uint8_t* p11 = base + size_t(y.i1) * row + size_t(x.i1) * 4;
    const double fx = x.f, fy = y.f;
    float out[3];
    for (int c = 0; c < 3; ++c) {
        const double top = (1 - fx) * p00[c] + fx * p10[c];
        const double bottom = (1 - fx) * p01[c] + fx * p11[c];
        out[c] = static_cast<float>(((1 - fy) * top + fy * bottom) / 255.0);
    }
    return {out[0], out[1], out[2]};
}

RGBTriple PP_Aged::samplePaper(const ImageEditable* paper, float u, float v)
{
    if (!hasPixels(paper))
        return {1.0f, 1.0f, 1.0f};
    return paperColour(*paper, paperAxis(u, int(paper->width())), paperAxis(v, int(paper->height())));
}

RGBTriple PP_Aged::process_pixel(int x, int y, int /*pass*/)
{
    const int w = g_width, h = g_height;
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float L = (s.r + s.g + s.b) / 3.0f;
    const float u = w > 0 ? float(x) / float(w) : 0.0f;
    const float v = h > 0 ? float(y) / float(h) : 0.0f;
    return agedColour(L, vignette(x, y, w, h), m_contrast, samplePaper(m_paper.get(), u, v));
}

void PP_Aged::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const int step = step_x;
    const bool paper =
        hasPixels(m_paper.get()) && m_paper_x.size() == size_t(g_width) && m_paper_y.size() == size_t(g_height);
    const bool tables = gp_data && m_offset_x2.size() == size_t(g_width) && m_offset_y2.size() == size_t(g_height) &&
        (paper || !hasPixels(m_paper.get()));
    if (!tables || count <= 0 || step <= 0 || x < 0 || y < 0 || y >= g_height ||
        static_cast<long long>(x) + static_cast<long long>(count - 1) * step >= g_width) {
        PostProcess::process_span(x, y, count, pass, out);
        return;
    }
    const double dy2 = m_offset_y2[size_t(y)];
    const int shorter = std::min(g_width, g_height);
    const uint8_t* row = gp_data + size_t(y) * size_t(g_width) * 4u;
    const RGBTriple white{1.0f, 1.0f, 1.0f};
    for (int k = 0; k < count; ++k) {
        const size_t px = size_t(x) + size_t(k) * size_t(step);
        const uint8_t* p = row + px * 4u;
        const float L =
            (p[1] * kPostProcessByteScale + p[2] * kPostProcessByteScale + p[3] * kPostProcessByteScale) / 3.0f;
        const float vig = vignetteAt(m_offset_x2[px], dy2, shorter);
        out[k] =
            agedColour(L, vig, m_contrast, paper ? paperColour(*m_paper, m_paper_x[px], m_paper_y[size_t(y)]) : white);
    }
}
