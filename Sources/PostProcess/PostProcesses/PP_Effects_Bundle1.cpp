#include "PostProcess/PostProcesses/PP_Effects_Bundle1.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"

namespace {

struct Bundle1Variant {
    const char* categorie;
    const char* overlay;
};

constexpr Bundle1Variant kBundle1Variants[19] = {
    {"Grunge", "red_poster_paper"},
    {"Grunge", "red_poster_paper"},
    {"Grunge", "red_poster_paper"},
    {"Grunge", "red_poster_paper"},
    {"Grunge", "old_paper_groovi"},
    {"Grunge", "old_paper_groovi"},
    {"Grunge", "old_paper_groovi"},
    {"Grunge", "old_paper_groovi"},
    {"Grunge", "wall_texture"},
    {"Grunge", "wall_texture"},
    {"Grunge", "wall_texture"},
    {"Grunge", "wall_texture"},
    {"Groovy Lo-Fi", "retro_1_overlayer"},
    {"Groovy Lo-Fi", "paloroid_overlayer"},
    {"Groovy Lo-Fi", "retro_3_overlayer"},
    {"Groovy Lo-Fi", "retro_2_overlayer"},
    {"Groovy Lo-Fi", "retro_2_overlayer"},
    {"Groovy Lo-Fi", "retro_1_overlayer"},
    {"Groovy Lo-Fi", "red"},
};

bool isBundle1Type(int type) { return type >= 0 && type < 19; }

constexpr RGBTriple rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// The tint of each stencil and rays variant.
constexpr RGBTriple kTints[12] = {
    rgb(230, 154, 95), rgb(95, 154, 230),  rgb(154, 230, 95), rgb(215, 215, 215), rgb(191, 152, 109), rgb(91, 152, 209),
    rgb(91, 205, 109), rgb(189, 189, 189), rgb(0, 0, 0),      rgb(255, 10, 10),   rgb(10, 255, 10),   rgb(10, 10, 255),
};
constexpr RGBTriple kDerbyAdd = rgb(40, 0, 222);
constexpr RGBTriple kNapaMultiplier = rgb(247, 241, 186);
constexpr RGBTriple kNapaSoftLight = rgb(70, 15, 255);
constexpr RGBTriple kLantanaHardLight = rgb(204, 116, 104);

RGBTriple clampedToUnit(const RGBTriple& v) { return {clamp_to_unit(v.r), clamp_to_unit(v.g), clamp_to_unit(v.b)}; }
RGBTriple grey(float g) { return {g, g, g}; }
RGBTriple scale(const RGBTriple& a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// The variants whose look depends on the photo only through the mean of
// its bytes, and on the overlay only as the last multiplication.
constexpr bool looksAtGreyOnly(int type) { return type >= 0 && type <= 11; }

// The mean of a pixel's bytes from their sum.
inline float byteMean(int sum) { return static_cast<float>(double(sum) / 255.0 / 3.0); }

// The photo colour at (x, y) into c and the mean of its bytes into avg;
// black outside the image.
inline void photoAt(int x, int y, RGBTriple& c, float& avg)
{
    const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
    c = {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    avg = byteMean(p[1] + p[2] + p[3]);
}

// The colour looks (variants 12 to 18). A span of one variant inlines its
// look whole, so no colour of the steps between goes through memory.
template <int Type>
[[gnu::always_inline]] inline RGBTriple colourLook(const RGBTriple& c, const RGBTriple& T, float p1, float p2)
{
    if constexpr (Type == 12) {
        const RGBTriple s = do_saturation(c, 0.5f);
        const RGBTriple k = contrast(scale(s, 0.7f), p1);
        const RGBTriple a = blend_add(k, kDerbyAdd);
        return blend_overlay(blend_alpha(k, a, p2), T);
    } else if constexpr (Type == 13) {
        return blend_screen(contrast(c, p1), T);
    } else if constexpr (Type == 14) {
        const RGBTriple k = contrast(c, p1);
        const RGBTriple m1 = blend_alpha(k, mul(k, kNapaMultiplier), 0.5f);
        const RGBTriple s = blend_soft_light(m1, kNapaSoftLight);
        return blend_screen(blend_alpha(m1, s, p2), T);
    } else if constexpr (Type == 15) {
        return blend_hard_light(do_saturation(scale(contrast(c, p1), p2), 0.5f), T);
    } else if constexpr (Type == 16) {
        return blend_overlay(do_saturation(c, 0.5f), scale(T, p1));
    } else if constexpr (Type == 17) {
        const RGBTriple s = do_saturation(c, 0.7f);
        const RGBTriple k = contrast(scale(s, p2), p1);
        return blend_alpha(k, blend_screen(k, T), 0.2f);
    } else {
        static_assert(Type == 18);
        return blend_screen(blend_hard_light(contrast(c, p1), kLantanaHardLight), T);
    }
}

}  // namespace

PP_Effects_Bundle1::PP_Effects_Bundle1(PostProcessOwner* owner, int index)
    : PostProcess(owner, index), m_overlay(lock())
{
}

PP_Effects_Bundle1::~PP_Effects_Bundle1() = default;

std::string PP_Effects_Bundle1::get_name() const { return variantName(kVariantNames, m_type, "Test1"); }

std::string PP_Effects_Bundle1::get_categorie() const
{
    return isBundle1Type(m_type) ? kBundle1Variants[m_type].categorie : "Test";
}

const char* PP_Effects_Bundle1::overlayName(int type)
{
    return isBundle1Type(type) ? kBundle1Variants[type].overlay : nullptr;
}

void PP_Effects_Bundle1::on_preview_entered()
{
    PostProcess::on_preview_entered();
    m_overlay.enterPreview();
}

void PP_Effects_Bundle1::on_preview_exit()
{
    PostProcess::on_preview_exit();
    m_overlay.exitPreview();
}

std::shared_ptr<const ImageEditable> PP_Effects_Bundle1::setup_overlays()
{
    const char* name = overlayName(m_type);
    if (!name)
        return nullptr;
    ++m_overlays_made;
    return ImageEditable::setup_overlay(name, m_width, m_height);
}

void PP_Effects_Bundle1::prepare_for_process()
{
    m_filter = m_overlay.acquire(m_width, m_height, [this] { return setup_overlays(); });
    m_transposed = m_filter &&
        PP_ImageFilter::isTransposedRead(m_width, m_height, int(m_filter->width()), int(m_filter->height()));
    PostProcessParameter* p1 = param_1();
    PostProcessParameter* p2 = param_2();
    m_prm1 = p1 ? p1->value() : 0.0f;
    m_prm2 = p2 ? p2->value() : 0.0f;
    m_texels.build(m_filter, m_width, m_height, m_transposed);
    // Their look times an overlay of 1 is the look itself.
    if (looksAtGreyOnly(m_type))
        for (int sum = 0; sum < int(m_grey_looks.size()); ++sum)
            m_grey_looks[size_t(sum)] = look(m_type, {}, byteMean(sum), {1.0f, 1.0f, 1.0f}, m_prm1, m_prm2);
}

void PP_Effects_Bundle1::process_ended()
{
    // m_transposed stays as the last run left it: prepare_for_process sets it anew.
    m_filter = nullptr;
    m_texels.clear();
    m_overlay.runEnded();
}

RGBTriple PP_Effects_Bundle1::look(int type, const RGBTriple& c, float avg, const RGBTriple& T, float p1, float p2)
{
    if (type >= 0 && type <= 7) {
        const float v = clamp_to_unit(p1 * (avg + p2 - 0.5f) + 0.5f);
        return mul(blend_hard_light2(grey(v), kTints[type]), T);
    }
    if (type >= 8 && type <= 11) {
        const float g = avg + p2;
        const RGBTriple s = type == 8 ? grey(g) : blend_screen(grey(g), kTints[type]);
        return mul(clampedToUnit(contrast(s, p1)), T);
    }
    switch (type) {
    case 12: return colourLook<12>(c, T, p1, p2);
    case 13: return colourLook<13>(c, T, p1, p2);
    case 14: return colourLook<14>(c, T, p1, p2);
    case 15: return colourLook<15>(c, T, p1, p2);
    case 16: return colourLook<16>(c, T, p1, p2);
    case 17: return colourLook<17>(c, T, p1, p2);
    case 18: return colourLook<18>(c, T, p1, p2);
    default: return {};
    }
}

RGBTriple PP_Effects_Bundle1::process_pixel(int x, int y, int /*pass*/)
{
    RGBTriple c;
    float avg;
    photoAt(x, y, c, avg);
    RGBTriple T{};
    if (m_filter)
        T = m_transposed ? m_filter->get_pixel_relative_x(y, x, m_height, m_width)
                         : m_filter->get_pixel_relative_x(x, y, m_width, m_height);
    return look(m_type, c, avg, T, m_prm1, m_prm2);
}

void PP_Effects_Bundle1::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    const std::ptrdiff_t row = m_texels.rowOffset(y);
    if (looksAtGreyOnly(m_type)) {
        for (int i = 0; i < count; ++i, x += step_x) {
            const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
            const RGBTriple& k = m_grey_looks[size_t(p[1] + p[2] + p[3])];
            const RGBTriple T = RelativeTexelIndex::colour(m_texels.texel(row, x));
            out[i] = {k.r * T.r, k.g * T.g, k.b * T.b};
        }
        return;
    }
    switch (m_type) {
    case 12: return colourSpan<12>(x, y, count, out);
    case 13: return colourSpan<13>(x, y, count, out);
    case 14: return colourSpan<14>(x, y, count, out);
    case 15: return colourSpan<15>(x, y, count, out);
    case 16: return colourSpan<16>(x, y, count, out);
    case 17: return colourSpan<17>(x, y, count, out);
    case 18: return colourSpan<18>(x, y, count, out);
    default: return colourSpan<-1>(x, y, count, out);
    }
}

template <int Type>
void PP_Effects_Bundle1::colourSpan(int x, int y, int count, RGBTriple* out) const
{
    const std::ptrdiff_t row = m_texels.rowOffset(y);
    for (int i = 0; i < count; ++i, x += step_x) {
        RGBTriple c;
        float avg;
        photoAt(x, y, c, avg);
        const RGBTriple T = RelativeTexelIndex::colour(m_texels.texel(row, x));
        if constexpr (Type >= 0)
            out[i] = colourLook<Type>(c, T, m_prm1, m_prm2);
        else
            out[i] = look(m_type, c, avg, T, m_prm1, m_prm2);
    }
}
