#include "PostProcess/PostProcesses/PP_OV_Frame.h"

#include "PostProcess/Additional/BundleImageCache.h"

#include "ImageEditorViewController/ARGBBitmapContext.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/Thread.h"
#include "graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>

PP_OV_Frame::PP_OV_Frame(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_OV_Frame::~PP_OV_Frame() = default;

void PP_OV_Frame::setup_name(std::string name, std::string category, int gallery_index, int frame_index)
{
    m_name = std::move(name);
    m_category = std::move(category);
    m_gal_idx = gallery_index;
    m_frame_idx = frame_index;
}

std::string PP_OV_Frame::custom_preview_file() const { return fnd::format("f%i_g%i_preview", m_frame_idx, m_gal_idx); }

std::string PP_OV_Frame::piece_name(const std::string& code) const
{
    return fnd::format("f%i_g%i_%@", m_frame_idx, m_gal_idx, code);
}

gfx::ImageRef PP_OV_Frame::load_image(const std::string& code)
{
    const std::string name = piece_name(code);
    const std::optional<std::string> path = fnd::Bundle::main().pathForResource(name, "jpg");
    gfx::ImageRef image = path ? bundle_image_cache::file(*path) : nullptr;
    if (!image)
        fnd::log("PP_OV_Frame: frame piece " + name + ".jpg is missing or unreadable");
    return image;
}

float PP_OV_Frame::get_scaled_rect_in_w(float inW, float inH, float maxW, float maxH)
{
    if (!(inW > maxW || inH > maxH) || !(inW > 0 && inH > 0))
        return 1.0f;
    const float r = inW / inH;
    const float targetW = r > 1.0f ? maxW : r * maxH;
    return targetW / inW;
}

gfx::ImageRef PP_OV_Frame::scaleImge(const gfx::ImageRef& image, gfx::Size size)
{
    const bool drawable = image && image->pixelWidth() > 0 && image->pixelHeight() > 0 && size.width >= 1 &&
        size.height >= 1 && size.width * size.height <= float(gfx::kMaxPixelCount);
    gfx::BitmapRef scaled;
    if (drawable) {
        const int w = int(size.width), h = int(size.height);
        auto context = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
        if (context) {
            const float iw = float(image->pixelWidth()), ih = float(image->pixelHeight());
            const float k = std::min(float(w) / iw, float(h) / ih);
            const float dw = iw * k, dh = ih * k;
            context.value()->drawImage(gfx::Rect((float(w) - dw) / 2, (float(h) - dh) / 2, dw, dh), *image->bitmap());
            scaled = context.value()->makeImage();
        }
    }
    if (!scaled) {
        fnd::log("could not scale image");
        return nullptr;
    }
    return gfx::Image::make(scaled, 1, gfx::Orientation::Up);
}

PP_OV_Frame::Geometry PP_OV_Frame::layout(float W, float H, float a, float p)
{
    Geometry g;
    if (!(W > 0 && H > 0))
        return g;
    const double w = W, h = H;
    const double B0 = double(p) * w * double(a);
    const double OW0 = w + 2 * B0;
    const double OH0 = h + 2 * B0;
    // The overall factor of the two-step fit is min(W / OW0, H / OH0). The
    // side that binds is set to the photo's side exactly: computed as
    // OW0 * (W / OW0) it can land a hair below W and truncate a pixel away.
    double f = 1;
    double OW = OW0, OH = OH0;
    if (OW0 > w || OH0 > h) {
        const double fw = w / OW0;
        const double fh = h / OH0;
        if (fw <= fh) {
            f = fw;
            OW = w;
            OH = fw == fh ? h : OH0 * fw;
        } else {
            f = fh;
            OW = OW0 * fh;
            OH = h;
        }
    }
    g.outerW = float(OW);
    g.outerH = float(OH);
    g.border = float(B0 * f);
    g.photoW = float(w * f);
    g.photoH = float(h * f);
    g.canvasW = int(std::trunc(OW));
    g.canvasH = int(std::trunc(OH));
    return g;
}

void PP_OV_Frame::post_percent(int percent)
{
    m_precent = percent;
    call_progress_callback();
}

gfx::ImageRef PP_OV_Frame::custom_process_function()
{
    const std::shared_ptr<fnd::Thread> thread = fnd::Thread::current();
    auto cancelled = [&thread] { return thread && thread->isCancelled(); };

    const gfx::BitmapRef photo = m_img ? m_img->uprightBitmap() : nullptr;
    if (!photo || photo->width() <= 0 || photo->height() <= 0) {
        fnd::log("PP_OV_Frame: " + m_name + " has no source image");
        return nullptr;
    }
    const float W = float(photo->width());
    const float H = float(photo->height());

    // The border follows the top piece's proportions; without it there is no
    // sound geometry, and a half-drawn frame is worse than no result.
    float a = 0;
    {
        const gfx::ImageRef top = load_image("u");
        if (!top || !(top->size().width > 0) || !(top->size().height > 0)) {
            fnd::log("PP_OV_Frame: " + m_name + " has no top piece " + piece_name("u") + ", no frame drawn");
            return nullptr;
        }
        a = float(top->size().height) / float(top->size().width);
    }
    float p = param_1()->value();
    if (!(p >= 0.0f && std::isfinite(p))) {
        fnd::log(fnd::format("PP_OV_Frame: width %f is not a thickness; the default is used", double(p)));
        p = param_1()->default_value();
    }
    const Geometry g = layout(W, H, a, p);

    if (cancelled())
        return nullptr;
    post_percent(0);

    gfx::BitmapContextRef canvas = CreateARGBBitmapContext(g.canvasW, g.canvasH);
    if (!canvas)
        return nullptr;
    gfx::ImageRef result;
    const float OW = g.outerW, OH = g.outerH, B = g.border;
    auto draw = [&](const std::string& code, const gfx::Rect& rect) {
        if (const gfx::ImageRef piece = load_image(code))
            canvas->drawImage(rect, *piece->uprightBitmap());
    };

    // Drawing coordinates are the canvas's own: origin at the bottom-left, y up.
    do {
        if (cancelled())
            break;
        post_percent(5);

        if (cancelled())
            break;
        post_percent(10);
        canvas->setFillColor(gfx::Color::white());
        canvas->fillRect(gfx::Rect(0, 0, OW, OH));

        if (cancelled())
            break;
        post_percent(20);
        if (B > 0) {
            draw("ul", gfx::Rect(0, OH - B, B, B));
            draw("ur", gfx::Rect(OW - B, OH - B, B, B));
            draw("dl", gfx::Rect(0, 0, B, B));
            draw("dr", gfx::Rect(OW - B, 0, B, B));
        }

        if (cancelled())
            break;
        post_percent(35);
        if (B > 0) {
            // Each edge is 4 units longer than the gap between its corners,
            // overlapping each by 2, so no seam shows at the joins.
            draw("u", gfx::Rect(B - 2, OH - B, OW - 2 * B + 4, B));
            draw("d", gfx::Rect(B - 2, 0, OW - 2 * B + 4, B));
            draw("l", gfx::Rect(0, B - 2, B, OH - 2 * B + 4));
            draw("r", gfx::Rect(OW - B, B - 2, B, OH - 2 * B + 4));
        }

        if (cancelled())
            break;
        post_percent(50);
        canvas->drawImage(gfx::Rect(B, B, g.photoW, g.photoH), *photo);

        if (cancelled())
            break;
        post_percent(70);
        if (gfx::BitmapRef pixels = canvas->makeImage())
            result = gfx::Image::make(std::move(pixels));

        // An image made before a late cancel is still returned; the run reports the cancel.
        if (!cancelled())
            post_percent(90);
    } while (false);
    return result;
}
