#include "PostProcess/PostProcesses/PP_Aged.h"

#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/Additional/BundleImageCache.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// One axis of the paper sampler: the left (or top) pixel of the pair and the
// weight of the right one. A coordinate of 1 or more wraps; the last pixel
// pairs with the one before it (weight then above 1). A paper one pixel wide
// uses that one column.
void axis(float c, int size, int& i0, int& i1, double& f)
{
    if (!(c > 0.0f))
        c = 0.0f;
    else if (c >= 1.0f)
        c = std::isfinite(c) ? c - std::floor(c) : 0.0f;
    const double X = double(c) * double(size);
    int x0 = static_cast<int>(std::floor(X));
    if (size < 2) {
        i0 = i1 = 0;
        f = 0;
        return;
    }
    if (x0 + 1 >= size)
        x0 = size - 2;
    i0 = x0;
    i1 = x0 + 1;
    f = X - x0;
}

}  // namespace

PP_Aged::PP_Aged(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_Aged::~PP_Aged() = default;

PostProcessParameter* PP_Aged::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", -0.75f, 0.5f, -0.25f);
    return m_param_1.get();
}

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
}

void PP_Aged::process_ended()
{
    m_paper.reset();
}

float PP_Aged::vignette(int x, int y, int w, int h)
{
    double dx = double(w / 2 - x);
    double dy = double(h / 2 - y);
    // The offset along the longer side is shortened, so the vignette is an
    // ellipse of the image's aspect rather than a circle.
    if (w > h)
        dx = dx * double(h) / double(w);
    else if (h > 0)
        dy = dy * double(w) / double(h);
    const double d = std::sqrt(dx * dx + dy * dy);
    const int shorter = std::min(w, h);
    if (shorter <= 0)
        return 0.1f;
    const double v = 1.1 - 0.75 * d / (0.55 * double(shorter));
    return static_cast<float>(std::max(0.1, v));
}

RGBTriple PP_Aged::samplePaper(const ImageEditable* paper, float u, float v)
{
    if (!paper || paper->width() == 0 || paper->height() == 0 || !paper->data())
        return {1.0f, 1.0f, 1.0f};
    const int w = int(paper->width()), h = int(paper->height());
    int x0, x1, y0, y1;
    double fx, fy;
    axis(u, w, x0, x1, fx);
    axis(v, h, y0, y1, fy);
    const uint8_t* base = paper->data();
    const size_t row = paper->bytesPerRow();
    const uint8_t* p00 = base + size_t(y0) * row + size_t(x0) * 4;
    const uint8_t* p10 = base + size_t(y0) * row + size_t(x1) * 4;
    const uint8_t* p01 = base + size_t(y1) * row + size_t(x0) * 4;
    const uint8_t* p11 = base + size_t(y1) * row + size_t(x1) * 4;
    float out[3];
    for (int c = 0; c < 3; ++c) {
        const double top = (1 - fx) * p00[c] + fx * p10[c];
        const double bottom = (1 - fx) * p01[c] + fx * p11[c];
        out[c] = static_cast<float>(((1 - fy) * top + fy * bottom) / 255.0);
    }
    return {out[0], out[1], out[2]};
}

RGBTriple PP_Aged::process_pixel(int x, int y, int /*pass*/)
{
    const int w = g_width, h = g_height;
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float L = (s.r + s.g + s.b) / 3.0f;
    const float vig = vignette(x, y, w, h);
    const float g = clamp01((L * vig - 0.5f) * (1.0f + m_contrast) + 0.5f);
    const float u = w > 0 ? float(x) / float(w) : 0.0f;
    const float v = h > 0 ? float(y) / float(h) : 0.0f;
    const RGBTriple P = samplePaper(m_paper.get(), u, v);
    const float T = (P.r + P.g + P.b) * 1.5f / 3.0f;
    return {(g + 0.1f) * T, (g + 0.1f) * T, g * T};
}
