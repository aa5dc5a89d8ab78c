#include "PostProcess/PostProcess.h"

#include "PostProcess/PostProcessBufferPool.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

// The process-wide engine: the current image, its preview grid and the
// preview scale, owned by PostProcess's class functions.

namespace {

// Owners of the process-wide buffers that gp_data and gp_preview_buf point into.
std::unique_ptr<uint8_t[]> s_data;
std::unique_ptr<uint8_t[]> s_preview;
// The context over the current image; only its pixel layout is ever read.
gfx::BitmapContextRef g_cgctx;

std::atomic<float> s_screen_scale{1.0f};

float previewQualityFactor()
{
    switch (fnd::UserDefaults::standard().integerForKey(kPostProcessPreviewQualityKey)) {
    case 0: return 0.4f;
    case 1: return 0.8f;
    default: return 1.0f;
    }
}

// The preview step of a W x H image: sized by height when the integer
// quotient H / W exceeds that of the preview area, else by width. These are
// integer quotients on purpose: with the 640 x 480 area every landscape or
// square image is sized by width.
int previewStep(int W, int H)
{
    const int areaW = gPreviewWidth > 0 ? gPreviewWidth : 640;
    const int areaH = gPreviewHeight > 0 ? gPreviewHeight : 480;
    const int c = H / W;
    const int m = areaH / areaW;
    const float s = PostProcess::GetScreenScale();
    const float q = float(c) > float(m) ? float(H) / (s * float(areaH)) : float(W) / (s * float(areaW));
    const float f = std::floor(q);
    // Guard the conversion: a step beyond the image gives a one-cell grid anyway.
    const float limit = float(W > H ? W : H);
    if (!(f >= 1.0f))
        return 1;
    return f >= limit ? int(limit) : int(f);
}

// A context over `data` in the engine's layout, or null.
gfx::BitmapContextRef contextOver(uint8_t* data, int w, int h)
{
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    auto context = gfx::BitmapContext::create(data, w, h, size_t(w) * 4u, layout);
    if (!context) {
        fnd::log("PostProcess: no context for the new image: " + context.error().localizedDescription());
        return nullptr;
    }
    return context.value();
}

// Installs `data` (w x h, `context` over it) as the current image; the
// buffer it replaces goes back to the pool. Every size the effects read is
// set here, so that they always describe the buffer gp_data points into.
void installBuffers(std::unique_ptr<uint8_t[]> data, gfx::BitmapContextRef context, int w, int h)
{
    g_cgctx = std::move(context);
    PostProcessBufferPool::shared().recycle(std::move(s_data), PostProcessBufferSize(g_width, g_height));
    s_data = std::move(data);
    gp_data = s_data.get();
    g_bpc = 8;
    g_bpp = 32;
    g_bpp_dv = 4;
    g_width = w;
    g_height = h;
    g_bypr = w * 4;
}

// Makes `data` (w x h) the current image. The context is made first; only
// when that worked is anything replaced, all in one step.
bool installCurrentImage(std::unique_ptr<uint8_t[]>& data, int w, int h)
{
    if (!data || w <= 0 || h <= 0)
        return false;
    gfx::BitmapContextRef context = contextOver(data.get(), w, h);
    if (!context)
        return false;
    installBuffers(std::move(data), std::move(context), w, h);
    return true;
}

}  // namespace

gfx::ImageRef PostProcess::resultImageFromCurrentDataIsPreview(bool preview)
{
    const bool usePreview = preview && gp_preview_buf;
    const uint8_t* data = usePreview ? gp_preview_buf : gp_data;
    const int w = usePreview ? g_preview_w : g_width;
    const int h = usePreview ? g_preview_h : g_height;
    if (!data || w <= 0 || h <= 0)
        return nullptr;
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    auto bitmap = gfx::Bitmap::copy(w, h, layout, data, size_t(w) * 4u);
    if (!bitmap) {
        fnd::log("PostProcess: no result image: " + bitmap.error().localizedDescription());
        return nullptr;
    }
    return gfx::Image::make(bitmap.value());
}

bool PostProcess::updateContextForData(std::unique_ptr<uint8_t[]> data)
{
    if (!data || !gp_data)
        return false;
    return installCurrentImage(data, g_width, g_height);
}

bool PostProcess::updateContextForPreviewData()
{
    if (!s_preview)
        return false;
    if (!installCurrentImage(s_preview, g_preview_w, g_preview_h))
        return false;
    // The grid now belongs to the current image.
    gp_preview_buf = nullptr;
    return true;
}

float PostProcess::GetScreenScale()
{
    const float scale = s_screen_scale.load(std::memory_order_relaxed);
    const float r = scale > 1.5f ? 0.75f : 1.0f;
    return scale * previewQualityFactor() * r;
}

void PostProcess::setScreenScale(float scale)
{
    s_screen_scale.store(scale > 0 && std::isfinite(scale) ? scale : 1.0f, std::memory_order_relaxed);
}

float PostProcess::screenScale() { return s_screen_scale.load(std::memory_order_relaxed); }

bool PostProcess::global_pre_init(const gfx::ImageRef& image)
{
    if (g_global_pre_inited)
        return true;
    if (!image || !image->bitmap())
        return false;
    const gfx::Bitmap& bitmap = *image->bitmap();
    // The bitmap as stored (an orientation flag is not applied; the main
    // screen hands in upright images), copied exactly.
    return global_pre_init(bitmap.width(), bitmap.height(), [&](uint8_t* pixels, size_t bytesPerRow) {
        bitmap.copyPixels(pixels, bytesPerRow, gfx::AlphaInfo::PremultipliedFirst);
        return true;
    });
}

bool PostProcess::global_pre_init(int W, int H, const std::function<bool(uint8_t* pixels, size_t bytesPerRow)>& fill)
{
    if (g_global_pre_inited || !gfx::checkPixelSize(W, H, "current image").ok())
        return false;
    // The current image's buffer comes from the pool: reopening a photo of
    // the same size reuses the one the last photo left.
    std::unique_ptr<uint8_t[]> data = PostProcessBufferPool::shared().acquire(PostProcessBufferSize(W, H));
    if (!data) {
        fnd::log("PostProcess: no memory for the current image");
        return false;
    }
    gfx::BitmapContextRef context = contextOver(data.get(), W, H);
    if (!context || !fill(context->data(), context->bytesPerRow())) {
        PostProcessBufferPool::shared().recycle(std::move(data), PostProcessBufferSize(W, H));
        return false;
    }

    const int step = previewStep(W, H);
    const int previewW = int(std::ceil(double(W) / double(step)));
    const int previewH = int(std::ceil(double(H) / double(step)));
    // One spare column and row; zero-filled so that nothing reads stale memory.
    std::unique_ptr<uint8_t[]> preview(new (std::nothrow) uint8_t[PostProcessBufferSize(previewW + 1, previewH + 1)]());
    if (!preview) {
        fnd::log("PostProcess: no memory for the preview buffer");
        PostProcessBufferPool::shared().recycle(std::move(data), PostProcessBufferSize(W, H));
        return false;
    }

    installBuffers(std::move(data), std::move(context), W, H);
    g_preview_step_x = g_preview_step_y = step;
    g_preview_w = previewW;
    g_preview_h = previewH;
    s_preview = std::move(preview);
    gp_preview_buf = s_preview.get();
    g_global_pre_inited = true;
    return true;
}

gfx::ImageRef PostProcess::takeCurrentImage()
{
    if (!s_data || g_width <= 0 || g_height <= 0)
        return nullptr;
    const int W = g_width, H = g_height;
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    // The bitmap owns the buffer from here on; its release hands it back.
    uint8_t* const pixels = s_data.release();
    auto release = [pixels, bytes = PostProcessBufferSize(W, H)] {
        PostProcessBufferPool::shared().recycle(std::unique_ptr<uint8_t[]>(pixels), bytes);
    };
    auto bitmap = gfx::Bitmap::wrap(W, H, layout, pixels, size_t(W) * 4u, release);
    if (!bitmap) {
        s_data.reset(pixels);
        fnd::log("PostProcess: the current image could not be handed out: " + bitmap.error().localizedDescription());
        return nullptr;
    }
    global_clean();
    return gfx::Image::make(bitmap.value());
}

void PostProcess::global_clean()
{
    g_cgctx.reset();
    PostProcessBufferPool::shared().recycle(std::move(s_data), PostProcessBufferSize(g_width, g_height));
    s_preview.reset();
    gp_data = nullptr;
    gp_preview_buf = nullptr;
    // Sizes go with the buffers, so that nothing sized by them reads a null buffer.
    g_width = g_height = 0;
    g_bypr = 0;
    g_preview_w = g_preview_h = 0;
    g_preview_step_x = g_preview_step_y = 1;
    g_global_pre_inited = false;
}
