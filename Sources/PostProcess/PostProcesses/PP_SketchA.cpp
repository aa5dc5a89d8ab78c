#include "PostProcess/PostProcesses/PP_SketchA.h"

#include "foundation/Log.h"

#include <algorithm>

PP_SketchA::PP_SketchA(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_SketchA::~PP_SketchA() = default;

TextureRef PP_SketchA::loadTexture(std::string_view name, std::string_view effect)
{
    TextureRef texture = tex_create_from_file(name);
    if (!texture)
        fnd::log(std::string(effect) + ": no texture \"" + std::string(name) + "\", drawing on plain white");
    return texture;
}

void PP_SketchA::sample(uint8_t out[3], const TextureRef& texture, float u, float v)
{
    if (!texture) {
        out[0] = out[1] = out[2] = 255;
        return;
    }
    tex_get_pixel_bilinear_rgba(out, texture, u, v);
}

int PP_SketchA::edgeRadius(float p, float E)
{
    const float r = p * E;
    if (!(r >= 1.0f))
        return 1;  // also NaN
    if (r >= 1.0e6f)
        return 1000000;
    return static_cast<int>(r);
}

float PP_SketchA::quantisedContrast(float tone, float c)
{
    return clamp_to_unit(static_cast<float>((double(tone) - 0.5) * double(c) / 4.0 + 0.5));
}

float PP_SketchA::eightLevels(float L)
{
    const float scaled = L * 255.0f;
    int q = scaled > 0.0f ? (scaled < 255.0f ? static_cast<int>(scaled) : 255) : 0;
    q &= ~31;
    return static_cast<float>(double(q) / 255.0);
}

void PP_SketchA::Paper::load(std::string_view name, std::string_view effect, float repeats, int width, int height)
{
    release();
    m_texture = loadTexture(name, effect);
    m_repeats = repeats;
    m_width = width;
    m_height = height;
    if (!m_texture)
        return;
    m_columns.resize(size_t(std::max(width, 0)));
    for (int x = 0; x < width; ++x)
        m_columns[size_t(x)] = tex_axis_repeating(repeats * float(x) / float(width), m_texture->width);
    m_rows.resize(size_t(std::max(height, 0)));
    for (int y = 0; y < height; ++y)
        m_rows[size_t(y)] = tex_axis_repeating(repeats * float(y) / float(height), m_texture->height);
}

void PP_SketchA::Paper::release()
{
    tex_free(m_texture);
    m_columns.clear();
    m_rows.clear();
}

void PP_SketchA::loadHatching(const char* const names[3], float repeats)
{
    m_scrapes1.load(names[0], get_name(), repeats, m_width, m_height);
    m_scrapes2.load(names[1], get_name(), repeats, m_width, m_height);
    m_scrapes3.load(names[2], get_name(), repeats, m_width, m_height);
}

void PP_SketchA::freeHatching()
{
    m_scrapes1.release();
    m_scrapes2.release();
    m_scrapes3.release();
}

void PP_SketchA::prepare_for_process()
{
    static constexpr const char* kNames[3] = {kCross, kOblique, kVertical};
    loadHatching(kNames, 2.5f);
    m_edges = param_1()->value();
    m_contrast = param_2()->value();
    m_radius = edgeRadius(m_edges, getEdgesScale());
}

void PP_SketchA::process_ended() { freeHatching(); }

inline RGBTriple PP_SketchA::look(int x, int y) const
{
    const float g = pencilGrey(x, y, toneAt(x, y));
    return {g, g, g};
}

RGBTriple PP_SketchA::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

[[gnu::flatten]] void PP_SketchA::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
