#include "PostProcess/PostProcesses/PP_Effects_Bundle3.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/Additional/RowBands.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"

namespace {

struct Bundle3Variant {
    const char* categorie;
    const char* overlay;
    int divisor;
};

constexpr Bundle3Variant kBundle3Variants[7] = {
    {"Groovy Lo-Fi", "lomo_overlayer", 20}, {"Photo Styles", "horror", 20}, {"Groovy Lo-Fi", "lomo_overlayer", 20},
    {"Photo Styles", "horror", 6},          {"Photo Styles", "horror", 6},  {"Groovy Lo-Fi", "lomo_overlayer", 20},
    {"Groovy Lo-Fi", "lomo_overlayer", 20},
};

bool isBundle3Type(int type) { return type >= 0 && type < 7; }

constexpr RGBTriple kFinalTint = rgbFromBytes(225, 228, 0);
constexpr RGBTriple kNoirRed = rgbFromBytes(255, 0, 0);
constexpr RGBTriple kNoirBlue = rgbFromBytes(48, 137, 206);
constexpr RGBTriple kNoirSepia = rgbFromBytes(99, 44, 0);

constexpr uint8_t kBlack[4] = {0, 0, 0, 0};

// The bytes of the blurred copy at (x, y); zeros without a blur or outside it.
inline const uint8_t* blurBytes(const Texture* blur, int x, int y)
{
    if (blur && x >= 0 && y >= 0 && x < blur->width && y < blur->height)
        return blur->pixel(x, y);
    return kBlack;
}

inline RGBTriple colourOf(const uint8_t* p)
{
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}

// The film looks (variants 0, 2, 5 and 6) in two steps. The first works on
// each channel alone: the photo's value c mixed with the blur's b and
// contrasted (Tokyo contrasts the photo alone).
template <int Type>
[[gnu::always_inline]] inline RGBTriple filmBase(const RGBTriple& c, const RGBTriple& b, float p1)
{
    if constexpr (Type == 5)
        return contrast(c, p1);
    else if constexpr (Type == 6)
        return contrast(blend_alpha(c, b, 0.9f), 1.5f * p1);
    else
        return contrast(blend_alpha(c, b, 0.5f), p1);
}

// The second step, from the first's colour k and the overlay T. A span of
// one variant inlines it whole, so no colour between goes through memory.
template <int Type>
[[gnu::always_inline]] inline RGBTriple filmFinish(const RGBTriple& k, const RGBTriple& T, float p2)
{
    if constexpr (Type == 0 || Type == 2) {
        const RGBTriple s = do_saturation(k, 0.4f);
        const RGBTriple h = Type == 0 ? blend_hard_light(s, T) : blend_linear_light(s, T);
        return blend_alpha(h, mul(h, kFinalTint), p2);
    } else if constexpr (Type == 5) {
        const RGBTriple s1 = do_saturation(k, 0.4f);
        const RGBTriple s2 = do_saturation(T, p2);
        return blend_color_dodge(s1, {s2.r - 0.8f, s2.g - 0.8f, s2.b - 0.8f});
    } else {
        static_assert(Type == 6);
        return do_saturation(blend_hard_light(k, T), 0.0f);
    }
}

template <int Type>
RGBTriple filmLook(const RGBTriple& c, const RGBTriple& b, const RGBTriple& T, float p1, float p2)
{
    return filmFinish<Type>(filmBase<Type>(c, b, p1), T, p2);
}

}  // namespace

PP_Effects_Bundle3::PP_Effects_Bundle3(PostProcessOwner* owner, int index) : PostProcess(owner, index), m_held(lock())
{
}

PP_Effects_Bundle3::~PP_Effects_Bundle3() = default;

std::string PP_Effects_Bundle3::get_name() const { return variantName(kVariantNames, m_type, "tmp"); }

std::string PP_Effects_Bundle3::get_categorie() const
{
    return isBundle3Type(m_type) ? kBundle3Variants[m_type].categorie : "Groovy Lo-Fi";
}

const char* PP_Effects_Bundle3::overlayName(int type)
{
    return isBundle3Type(type) ? kBundle3Variants[type].overlay : nullptr;
}

int PP_Effects_Bundle3::blurRadius(int type, int w, int h)
{
    if (!isBundle3Type(type))
        return 0;
    return static_cast<int>(float(w < h ? w : h) / float(kBundle3Variants[type].divisor));
}

void PP_Effects_Bundle3::on_preview_entered()
{
    PostProcess::on_preview_entered();
    m_held.enterPreview();
}

void PP_Effects_Bundle3::on_preview_exit()
{
    PostProcess::on_preview_exit();
    m_held.exitPreview();
}

std::unique_ptr<PP_Effects_Bundle3::Resources> PP_Effects_Bundle3::setup_overlays()
{
    auto resources = std::make_unique<Resources>();
    if (!isBundle3Type(m_type))
        return resources;
    ++m_made;
    resources->overlay = ImageEditable::setup_overlay_e(kBundle3Variants[m_type].overlay);
    if (gp_data && m_width > 0 && m_height > 0) {
        resources->blur = tex_create_empty(m_width, m_height, 4);
        if (resources->blur) {
            const int r = blurRadius(m_type, m_width, m_height);
            fast_blur_argb(gp_data, resources->blur->data.get(), m_width, m_height, m_width * 4, m_width * 4, r, r);
        }
    }
    return resources;
}

void PP_Effects_Bundle3::prepare_for_process()
{
    const Resources* resources = m_held.acquire(m_width, m_height, [this] { return setup_overlays(); });
    m_filter = resources && resources->overlay && resources->overlay->width() > 0 && resources->overlay->height() > 0
        ? resources->overlay.get()
        : nullptr;
    mp_tex = resources ? resources->blur.get() : nullptr;
    m_transposed = m_filter &&
        PP_ImageFilter::isTransposedRead(m_width, m_height, int(m_filter->width()), int(m_filter->height()));
    PostProcessParameter* p1 = param_1();
    PostProcessParameter* p2 = param_2();
    m_prm1 = p1 ? p1->value() : 0.0f;
    m_prm2 = p2 ? p2->value() : 0.0f;
    prepareNoirTones();
    prepareFilmBase();
    // Read at (x, y) of the photo, or (y, x) of its transpose.
    if (m_transposed)
        m_samples.build(m_filter, m_height, m_width);
    else
        m_samples.build(m_filter, m_width, m_height);
}

void PP_Effects_Bundle3::process_ended()
{
    m_filter = nullptr;
    mp_tex = nullptr;
    m_samples.clear();
    m_noir_tones.clear();
    m_noir_tones.shrink_to_fit();
    m_film_base.clear();
    m_held.runEnded();
}

RGBTriple PP_Effects_Bundle3::noirTone(int type, int byteSum, int blurMean, float p1, float p2)
{
    const float g = static_cast<float>(double(byteSum) / 255.0 / 3.0);
    const float gb = static_cast<float>(double(blurMean) / 255.0);
    const float w = type == 1 ? 0.3f : (type == 3 ? 0.5f : 0.4f);
    const float v = (g * w + gb * (1.0f - w) - 0.5f) * p1 + 0.5f;
    const RGBTriple colour = type == 1 ? kNoirBlue : (type == 3 ? kNoirRed : kNoirSepia);
    const RGBTriple vl = blend_vivid_light({v, v, v}, colour);
    return blend_alpha({v, v, v}, vl, p2);
}

RGBTriple PP_Effects_Bundle3::noirWithOverlay(int type, const RGBTriple& tone, const RGBTriple& T)
{
    // The overlay's blue scales green and its green blue.
    RGBTriple out{tone.r * T.r, tone.g * T.b, tone.b * T.g};
    if (type == 4)
        out = {out.r * 2.0f, out.g * 2.0f, out.b * 2.0f};
    return out;
}

void PP_Effects_Bundle3::prepareNoirTones()
{
    m_noir_tones.clear();
    // Worth it only when the pixels far outnumber the table's entries.
    if ((m_type != 1 && m_type != 3 && m_type != 4) || m_preview_mode)
        return;
    m_noir_tones.resize(size_t(kByteSums) * 256);
    for_each_row_band(kByteSums, 1, [this](int first, int end) {
        for (int sum = first; sum < end; ++sum)
            for (int mean = 0; mean < 256; ++mean)
                m_noir_tones[size_t(sum) * 256 + size_t(mean)] = noirTone(m_type, sum, mean, m_prm1, m_prm2);
    });
}

void PP_Effects_Bundle3::prepareFilmBase()
{
    m_film_base.clear();
    // As for the noir tones: only when the pixels far outnumber the entries.
    if ((m_type != 0 && m_type != 2 && m_type != 5 && m_type != 6) || m_preview_mode)
        return;
    m_film_base.resize(size_t(256) * 256);
    for_each_row_band(256, 1, [this](int first, int end) {
        for (int photo = first; photo < end; ++photo) {
            const float c = photo * kPostProcessByteScale;
            for (int blur = 0; blur < 256; ++blur) {
                const float b = blur * kPostProcessByteScale;
                // Every channel takes the same first step.
                const RGBTriple C{c, c, c}, B{b, b, b};
                const RGBTriple k = m_type == 5 ? filmBase<5>(C, B, m_prm1)
                    : m_type == 6               ? filmBase<6>(C, B, m_prm1)
                                                : filmBase<0>(C, B, m_prm1);
                m_film_base[size_t(photo) * 256 + size_t(blur)] = k.r;
            }
        }
    });
}

RGBTriple PP_Effects_Bundle3::look(int type, const RGBTriple& c, int byteSum, const RGBTriple& b, int blurMean,
                                   const RGBTriple& T, float p1, float p2)
{
    switch (type) {
    case 0: return filmLook<0>(c, b, T, p1, p2);
    case 2: return filmLook<2>(c, b, T, p1, p2);
    case 5: return filmLook<5>(c, b, T, p1, p2);
    case 6: return filmLook<6>(c, b, T, p1, p2);
    case 1:
    case 3:
    case 4: return noirWithOverlay(type, noirTone(type, byteSum, blurMean, p1, p2), T);
    default: return T;
    }
}

RGBTriple PP_Effects_Bundle3::process_pixel(int x, int y, int /*pass*/)
{
    const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
    const uint8_t* q = blurBytes(mp_tex, x, y);
    RGBTriple T{};
    if (m_filter) {
        const int W = m_width, H = m_height;
        // "Dixon" shows its overlay upside down.
        const int ry = m_type == 6 ? H - y : y;
        T = m_transposed ? m_filter->get_pixel_relative_e_x(ry, x, H, W)
                         : m_filter->get_pixel_relative_e_x(x, ry, W, H);
    }
    return look(m_type, colourOf(p), p[1] + p[2] + p[3], colourOf(q), (q[1] + q[2] + q[3]) / 3, T, m_prm1, m_prm2);
}

template <int Film>
void PP_Effects_Bundle3::lookSpan(int x, int y, int count, RGBTriple* out) const
{
    // "Dixon" shows its overlay upside down.
    const int ry = m_type == 6 ? m_height - y : y;
    const float* base = m_film_base.empty() ? nullptr : m_film_base.data();
    for (int i = 0; i < count; ++i, x += step_x) {
        const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
        const uint8_t* q = blurBytes(mp_tex, x, y);
        const RGBTriple T = m_transposed ? m_samples.sample(ry, x) : m_samples.sample(x, ry);
        if constexpr (Film >= 0) {
            const RGBTriple k = base
                ? RGBTriple{base[p[1] * 256 + q[1]], base[p[2] * 256 + q[2]], base[p[3] * 256 + q[3]]}
                : filmBase<Film>(colourOf(p), colourOf(q), m_prm1);
            out[i] = filmFinish<Film>(k, T, m_prm2);
        } else {
            const int byteSum = p[1] + p[2] + p[3];
            const int blurMean = (q[1] + q[2] + q[3]) / 3;
            out[i] = m_noir_tones.empty()
                ? look(m_type, colourOf(p), byteSum, colourOf(q), blurMean, T, m_prm1, m_prm2)
                : noirWithOverlay(m_type, m_noir_tones[size_t(byteSum) * 256 + size_t(blurMean)], T);
        }
    }
}

void PP_Effects_Bundle3::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    switch (m_type) {
    case 0: return lookSpan<0>(x, y, count, out);
    case 2: return lookSpan<2>(x, y, count, out);
    case 5: return lookSpan<5>(x, y, count, out);
    case 6: return lookSpan<6>(x, y, count, out);
    default: return lookSpan<-1>(x, y, count, out);
    }
}
