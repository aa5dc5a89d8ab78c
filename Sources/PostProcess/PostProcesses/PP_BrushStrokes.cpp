#include "PostProcess/PostProcesses/PP_BrushStrokes.h"

#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/BrushStrokePainter.h"
#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/ColorKernels.h"

#include "Additional/ImageEditable.h"

#include "foundation/Log.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

}  // namespace

PP_BrushStrokes::PP_BrushStrokes(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_BrushStrokes::~PP_BrushStrokes() = default;

std::string PP_BrushStrokes::get_name() const { return variantName(kVariantNames, m_type, "None"); }

std::string PP_BrushStrokes::get_categorie() const { return m_type == 0 || m_type == 1 ? "Art" : "None"; }

float PP_BrushStrokes::brushScale(int w, int h, float scale)
{
    const float s = float(w < h ? w : h) * 0.7f / 640.0f * scale;
    return s < 1.0f ? 1.0f : s;  // a NaN scale stays NaN and the painter refuses it
}

void PP_BrushStrokes::prepare_for_process()
{
    releasePainting();
    m_painted = false;
    m_scale = 0;
    m_contrast = m_type == 0 ? param_2()->value() : 1.0f;
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return;

    // As large as the photo: a buffer kept from an earlier run when there is one.
    const size_t bytes = PostProcessBufferSize(g_width, g_height);
    m_tmp_buf = PostProcessBufferPool::shared().acquire(bytes);
    m_tmp_bytes = bytes;
    if (!m_tmp_buf) {
        // Without its painting the run would hand back the photo unpainted:
        // the engine ends it as failed instead.
        fnd::log("Brush Strokes: no memory for the painting");
        throw std::bad_alloc();
    }

    // The effect holds the brushes only while the painter runs; their
    // drawings stay in the resource cache for the next run.
    std::shared_ptr<const ImageEditable> brushes[4];
    image_t list[4];
    bool complete = true;
    for (int i = 0; i < 4; ++i) {
        brushes[i] = bundle_image_cache::named(kBrushNames[i]);
        if (!brushes[i] || !brushes[i]->data()) {
            fnd::log(std::string("Brush Strokes: no brush \"") + kBrushNames[i] + "\"");
            complete = false;
            continue;
        }
        list[i] = {brushes[i]->data(), int(brushes[i]->width()), int(brushes[i]->height()),
                   int(brushes[i]->bytesPerRow())};
    }
    m_scale = brushScale(g_width, g_height, param_1()->value());
    const int row = g_width * 4;
    // A preview reads the rows of its grid only.
    if (complete)
        m_painted =
            oil_paint_filter(gp_data, m_tmp_buf.get(), g_width, g_height, row, row, list, 4, m_scale, nullptr, step_y);
    if (!m_painted) {
        if (complete)
            fnd::log("Brush Strokes: the painter refused (it logged why); the photo stays unpainted");
        std::memcpy(m_tmp_buf.get(), gp_data, bytes);
    }
}

void PP_BrushStrokes::process_ended() { releasePainting(); }

void PP_BrushStrokes::releasePainting()
{
    PostProcessBufferPool::shared().recycle(std::move(m_tmp_buf), m_tmp_bytes);
    m_tmp_bytes = 0;
}

RGBTriple PP_BrushStrokes::process_pixel(int x, int y, int /*pass*/)
{
    RGBTriple p{};
    if (x >= 0 && y >= 0 && x < g_width && y < g_height) {
        const size_t offset = (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
        if (m_tmp_buf) {
            const uint8_t* q = m_tmp_buf.get() + offset;
            p = {float(q[1] / 255.0), float(q[2] / 255.0), float(q[3] / 255.0)};
        } else if (gp_data) {
            // No painting could be made: the photo itself.
            const uint8_t* q = gp_data + offset;
            p = {q[1] * kPostProcessByteScale, q[2] * kPostProcessByteScale, q[3] * kPostProcessByteScale};
        }
    }
    switch (m_type) {
    case 0: return contrast(p, m_contrast);
    case 1: return do_saturation(contrast(p, 2.0f), 3.0f);
    default: return p;
    }
}
