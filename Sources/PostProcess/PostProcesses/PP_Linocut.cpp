#include "PostProcess/PostProcesses/PP_Linocut.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/Log.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Whole part of a radius value, kept inside what an int and the blur take.
int blurRadius(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= float(kFastBlurMaxRadius))
        return kFastBlurMaxRadius;
    return static_cast<int>(v);
}

// The mean of the three colour bytes of a bilinear sample, as a fraction of 255.
double meanOf(const uint8_t (&rgb)[3]) { return (double(rgb[0]) + double(rgb[1]) + double(rgb[2])) / 3.0 / 255.0; }

double meanAt(const TextureRef& texture, float u, float v)
{
    uint8_t rgb[3];
    tex_get_pixel_bilinear(rgb, texture, u, v);
    return meanOf(rgb);
}

// Black where the narrow blur's mean m1 is at least the wide one's m2.
RGBTriple print(double m1, double m2)
{
    const float out = m1 >= m2 ? 0.0f : 1.0f;
    return {out, out, out};
}

}  // namespace

PP_Linocut::PP_Linocut(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_Linocut::~PP_Linocut() = default;

bool PP_Linocut::tex_blur_fast(Texture* texture, int radius)
{
    if (!texture || !texture->data || texture->width <= 0 || texture->height <= 0)
        return false;
    const size_t bytes = size_t(texture->width) * size_t(texture->height) * 4u;
    // Zeroed, so the A bytes the blur leaves alone are defined.
    std::unique_ptr<uint8_t[]> blurred(new (std::nothrow) uint8_t[bytes]());
    if (!blurred) {
        fnd::log("Linocut: no memory for a blurred copy");
        return false;
    }
    const int row = texture->width * 4;
    fast_blur_argb(texture->data.get(), blurred.get(), texture->width, texture->height, row, row, radius, radius);
    texture->data = std::move(blurred);
    return true;
}

bool PP_Linocut::blurStraightFromImage(int inner, int outer)
{
    const int W = g_width, H = g_height;
    const uint8_t* source = gp_data;
    std::unique_ptr<uint8_t[]> negative;
    if (m_type == 1) {
        const size_t bytes = PostProcessBufferSize(W, H);
        negative.reset(new (std::nothrow) uint8_t[bytes]);
        if (!negative)
            return false;
        // 255 - b is the complement of the byte's bits, so eight bytes are
        // turned at once (tex_create_inv's bytes, A included).
        const uint8_t* const from = gp_data;
        uint8_t* const to = negative.get();
        size_t k = 0;
        for (; k + 8 <= bytes; k += 8) {
            uint64_t word;
            std::memcpy(&word, from + k, 8);
            word = ~word;
            std::memcpy(to + k, &word, 8);
        }
        for (; k < bytes; ++k)
            to[k] = static_cast<uint8_t>(255 - from[k]);
        source = to;
    }
    // Their A bytes stay unwritten: the sampler reads only R, G and B.
    TextureRef inner_tex = tex_create_empty(W, H, 4);
    TextureRef outer_tex = tex_create_empty(W, H, 4);
    if (!inner_tex || !outer_tex)
        return false;
    fast_blur_argb(source, inner_tex->data.get(), W, H, W * 4, W * 4, inner, inner);
    fast_blur_argb(source, outer_tex->data.get(), W, H, W * 4, W * 4, outer, outer);
    mp_tex1 = std::move(inner_tex);
    mp_tex2 = std::move(outer_tex);
    return true;
}

void PP_Linocut::prepare_for_process()
{
    makeTextures();
    m_column_axes.clear();
    if (!mp_tex1 || !mp_tex2 || !mp_tex1->data || !mp_tex2->data || mp_tex1->width != mp_tex2->width ||
        mp_tex1->height != mp_tex2->height || m_width <= 0 || m_height <= 0)
        return;
    // process_pixel's u of each column, worked out once.
    m_column_axes.resize(size_t(m_width));
    for (int x = 0; x < m_width; ++x)
        m_column_axes[size_t(x)] = tex_axis_clamped(float(x - 1) / float(m_width), mp_tex1->width);
}

void PP_Linocut::makeTextures()
{
    mp_tex1.reset();
    mp_tex2.reset();
    if (!gp_data)
        return;
    const int inner = blurRadius(param_1()->value());
    const int outer = blurRadius(param_2()->value());
    // A copy at factor 1 of an image at least the textures' smallest side
    // puts every pixel in its own place: blurring the image (or its
    // negative) itself gives the same bytes without the two copies.
    if (g_width >= kTextureMinimumSide && g_height >= kTextureMinimumSide && blurStraightFromImage(inner, outer))
        return;
    auto copy = [this] {
        return m_type == 1 ? tex_create_inv(g_width, g_height, gp_data, 4, 1.0f, 1.0f)
                           : tex_create(g_width, g_height, gp_data, 4, 1.0f, 1.0f);
    };
    mp_tex1 = copy();
    mp_tex2 = copy();
    tex_blur_fast(mp_tex1.get(), inner);
    tex_blur_fast(mp_tex2.get(), outer);
}

void PP_Linocut::process_ended()
{
    tex_free(mp_tex1);
    tex_free(mp_tex2);
    m_column_axes.clear();
}

RGBTriple PP_Linocut::process_pixel(int x, int y, int /*pass*/)
{
    // The sample sits one pixel up and left of the pixel; the sampler clamps
    // the first row and column to the edge.
    const float u = float(x - 1) / float(m_width);
    const float v = float(y - 1) / float(m_height);
    return print(meanAt(mp_tex1, u, v), meanAt(mp_tex2, u, v));
}

void PP_Linocut::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const int step = step_x;
    const long long columns = static_cast<long long>(m_column_axes.size());
    const long long last = static_cast<long long>(x) + static_cast<long long>(count - 1) * step;
    if (count <= 0 || step <= 0 || x < 0 || last >= columns) {
        PostProcess::process_span(x, y, count, pass, out);
        return;
    }
    const Texture& narrow = *mp_tex1;
    const Texture& wide = *mp_tex2;
    const TextureAxis row = tex_axis_clamped(float(y - 1) / float(m_height), narrow.height);
    for (int k = 0; k < count; ++k) {
        const TextureAxis& column = m_column_axes[size_t(x + k * step)];
        uint8_t a[3], b[3];
        tex_mix(a, narrow, column, row, 1);
        tex_mix(b, wide, column, row, 1);
        out[k] = print(meanOf(a), meanOf(b));
    }
}
