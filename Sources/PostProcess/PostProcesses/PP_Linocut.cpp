#include "PostProcess/PostProcesses/PP_Linocut.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cstdint>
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

// Black where the narrow blur's mean is at least the wide one's. The means
// are (r + g + b) / 3.0 / 255.0 in double; each division is correctly
// rounded and so never reverses an order, and distinct sums (whole numbers
// up to 765) stay distinct, their quotients lying far more than a rounding
// step apart. So comparing the means is comparing the sums.
RGBTriple print(int narrow_sum, int wide_sum)
{
    const float out = narrow_sum >= wide_sum ? 0.0f : 1.0f;
    return {out, out, out};
}

// The pixel indices an axis list mixes, ascending, each once.
std::vector<int> mixedIndices(const std::vector<TextureAxis>& axes)
{
    std::vector<int> indices;
    indices.reserve(axes.size() * 2);
    for (const TextureAxis& a : axes) {
        indices.push_back(a.first);
        indices.push_back(a.second);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// The axes moved onto the packed indices (their places in `indices`).
void packAxes(std::vector<TextureAxis>& axes, const std::vector<int>& indices)
{
    const auto place = [&indices](int i) {
        return static_cast<int>(std::lower_bound(indices.begin(), indices.end(), i) - indices.begin());
    };
    for (TextureAxis& a : axes) {
        a.first = place(a.first);
        a.second = place(a.second);
    }
}

// The sampler's axes of the grid cells along one side of the image, cells
// `step` pixels apart, over a texture side of `texture_side` pixels: it
// places u = (x - 1) / image_side.
std::vector<TextureAxis> linocutGridAxes(int image_side, int step, int texture_side)
{
    const int cells = (image_side + step - 1) / step;
    std::vector<TextureAxis> axes(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i)
        axes[size_t(i)] = tex_axis_clamped(float(i * step - 1) / float(image_side), texture_side);
    return axes;
}

// R + G + B of a sample of the texture; a copy that could not be made reads
// as black, as the sampler gives it.
int linocutRgbSum(const TextureRef& texture, float u, float v)
{
    uint8_t rgb[3];
    tex_get_pixel_bilinear(rgb, texture, u, v);
    return rgb[0] + rgb[1] + rgb[2];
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

bool PP_Linocut::blurSampledPixels(int inner, int outer)
{
    const int W = g_width, H = g_height;
    std::vector<TextureAxis> column_axes = linocutGridAxes(m_width, step_x, W);
    std::vector<TextureAxis> row_axes = linocutGridAxes(m_height, step_y, H);
    const std::vector<int> columns = mixedIndices(column_axes);
    const std::vector<int> rows = mixedIndices(row_axes);
    const int packedW = static_cast<int>(columns.size()), packedH = static_cast<int>(rows.size());
    // Their A bytes stay unwritten: the sampler reads only R, G and B.
    TextureRef inner_tex = tex_create_empty(packedW, packedH, 4);
    TextureRef outer_tex = tex_create_empty(packedW, packedH, 4);
    if (!inner_tex || !outer_tex)
        return false;
    // tex_create_inv's copy of "Linocut 2" is the negative of every byte;
    // the blur sums the negative's bytes itself.
    const FastBlurPick pick{rows, columns, m_type == 1};
    if (!fast_blur_argb_picked(gp_data, inner_tex->data.get(), W, H, W * 4, packedW * 4, inner, inner, pick) ||
        !fast_blur_argb_picked(gp_data, outer_tex->data.get(), W, H, W * 4, packedW * 4, outer, outer, pick))
        return false;
    packAxes(column_axes, columns);
    packAxes(row_axes, rows);
    mp_tex1 = std::move(inner_tex);
    mp_tex2 = std::move(outer_tex);
    m_column_axes = std::move(column_axes);
    m_row_axes = std::move(row_axes);
    m_grid_only = true;
    return true;
}

void PP_Linocut::prepare_for_process() { makeTextures(); }

void PP_Linocut::makeTextures()
{
    mp_tex1.reset();
    mp_tex2.reset();
    m_column_axes.clear();
    m_row_axes.clear();
    m_grid_only = false;
    if (!gp_data || m_width <= 0 || m_height <= 0 || step_x <= 0 || step_y <= 0)
        return;
    const int inner = blurRadius(param_1()->value());
    const int outer = blurRadius(param_2()->value());
    // A copy at factor 1 of an image at least the textures' smallest side
    // puts every pixel in its own place: blurring the image (or its
    // negative) itself gives the same bytes without the two copies.
    if (g_width >= kTextureMinimumSide && g_height >= kTextureMinimumSide && blurSampledPixels(inner, outer))
        return;
    auto copy = [this] {
        return m_type == 1 ? tex_create_inv(g_width, g_height, gp_data, 4, 1.0f, 1.0f)
                           : tex_create(g_width, g_height, gp_data, 4, 1.0f, 1.0f);
    };
    mp_tex1 = copy();
    mp_tex2 = copy();
    // A copy that could not be blurred is sampled as it is.
    tex_blur_fast(mp_tex1.get(), inner);
    tex_blur_fast(mp_tex2.get(), outer);
    // The span's axes need both copies (of one size, being of one image);
    // without them every pixel goes through the sampler, which reads a
    // missing copy as black while the other still draws.
    if (mp_tex1 && mp_tex2 && mp_tex1->width == mp_tex2->width && mp_tex1->height == mp_tex2->height) {
        m_column_axes = linocutGridAxes(m_width, step_x, mp_tex1->width);
        m_row_axes = linocutGridAxes(m_height, step_y, mp_tex1->height);
    }
}

void PP_Linocut::process_ended()
{
    tex_free(mp_tex1);
    tex_free(mp_tex2);
    m_column_axes.clear();
    m_row_axes.clear();
    m_grid_only = false;
}

RGBTriple PP_Linocut::process_pixel(int x, int y, int pass)
{
    RGBTriple out;
    process_span(x, y, 1, pass, &out);
    return out;
}

void PP_Linocut::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    // The sample sits one pixel up and left of the pixel (the sampler clamps
    // the first row and column to the edge); the axes hold it for the grid's
    // pixels, the only ones a run asks for.
    const bool on_grid = mp_tex1 && mp_tex2 && !m_column_axes.empty() && count > 0 && x >= 0 && y >= 0 &&
        x % step_x == 0 && y % step_y == 0 && size_t(x / step_x) + size_t(count) <= m_column_axes.size() &&
        size_t(y / step_y) < m_row_axes.size();
    if (on_grid) {
        const Texture& narrow = *mp_tex1;
        const Texture& wide = *mp_tex2;
        const TextureAxis& row = m_row_axes[size_t(y / step_y)];
        const TextureAxis* column = &m_column_axes[size_t(x / step_x)];
        for (int k = 0; k < count; ++k)
            out[k] = print(tex_mix_rgb_sum(narrow, column[k], row), tex_mix_rgb_sum(wide, column[k], row));
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = printAnywhere(x + k * step_x, y);
}

RGBTriple PP_Linocut::printAnywhere(int x, int y) const
{
    // Packed blocks hold nothing off the grid; with neither copy there is
    // nothing to sample (and no size to place it by).
    if (m_grid_only || (!mp_tex1 && !mp_tex2))
        return {0.0f, 0.0f, 0.0f};
    const float u = float(x - 1) / float(m_width);
    const float v = float(y - 1) / float(m_height);
    return print(linocutRgbSum(mp_tex1, u, v), linocutRgbSum(mp_tex2, u, v));
}
