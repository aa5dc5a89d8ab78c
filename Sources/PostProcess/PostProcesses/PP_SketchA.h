#pragma once

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessPixel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "Pencil Sketch": pencil hatching on paper. Each pixel takes one of three
// repeating hatching textures by its tone (cross-hatching for the darks,
// oblique strokes for the mids, light vertical strokes for the highlights),
// adds an ink line where it is darker than its surroundings, and comes out
// grey.
//
// The class also carries what the six sketch effects share: loading their
// paper textures, the tone pick, the edge term and the quantised contrast.
// A texture missing from the bundle reads as plain white paper (logged once
// per run), so a sketch without its papers still shows its lines.
class PP_SketchA : public PostProcess {
public:
    static constexpr const char* kCross = "Scpaper-crs_2x.jpg";
    static constexpr const char* kOblique = "Scpaper-obl_2x.jpg";
    static constexpr const char* kVertical = "Scpaper-vert2_2x.jpg";

    PP_SketchA(PostProcessOwner* owner, int index);
    ~PP_SketchA() override;

    static constexpr std::string_view kName = "Pencil Sketch";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Sketch"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Edges", 1.0f, 20.0f, 5.0f},
                                                           {"Contrast", 1.0f, 3.0f, 2.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // A sketch built on this class that has its own process_pixel has its
    // own process_span too, with the same pixels.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    // The sketches built on this class read only what their prepare_for_process made, too.
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // Whether the run's textures are held; for tests.
    bool holdsTextures() const { return m_scrapes1.holds() || m_scrapes2.holds() || m_scrapes3.holds(); }

    // ---- shared by the sketch effects
    // The bundle texture `name`, or null (logged with the effect's name) when
    // it is missing or unreadable.
    static TextureRef loadTexture(std::string_view name, std::string_view effect);
    // The R, G, B bytes of a bilinear sample of a repeating texture; white
    // when there is no texture.
    static void sample(uint8_t out[3], const TextureRef& texture, float u, float v);
    // The hatching band of a tone L: 0 below 60/255, 1 below 150/255, else 2.
    static int hatchingBand(float L);
    // The blur radius of the edge term: whole part of p x E, at least 1.
    static int edgeRadius(float p, float E);
    // The edge term of the pixel (x, y) whose channel sum is S: 1 where it is
    // not darker than the mean of its eight neighbours at distance r, less
    // (down to 0) where it is.
    static float edgeTerm(int x, int y, float S, int r);
    // Lc = clamp((t - 0.5) c / 4 + 0.5, 0, 1).
    static float quantisedContrast(float tone, float c);
    // The tone L reduced to eight levels: whole part of L x 255 with its five
    // low bits cleared, / 255.
    static float eightLevels(float L);

    // The pixel's channels, their sum S and the mean L (black outside the image).
    struct Tone {
        float R, G, B, S, L;
    };
    static Tone toneAt(int x, int y);

    // A run's paper: a bundle texture stretched `repeats` times over the
    // image. at(x, y) is sample() at (repeats x / width, repeats y / height);
    // every pixel of a column shares its u and every pixel of a row its v, so
    // the axes of the image's columns and rows are worked out once, at load.
    class Paper {
    public:
        void load(std::string_view name, std::string_view effect, float repeats, int width, int height);
        void release();
        bool holds() const { return bool(m_texture); }
        void at(uint8_t out[3], int x, int y) const
        {
            if (!m_texture) {
                out[0] = out[1] = out[2] = 255;
            } else if (size_t(x) < m_columns.size() && size_t(y) < m_rows.size()) {
                tex_mix(out, *m_texture, m_columns[size_t(x)], m_rows[size_t(y)], 0);
            } else {
                sample(out, m_texture, m_repeats * float(x) / float(m_width), m_repeats * float(y) / float(m_height));
            }
        }

    private:
        TextureRef m_texture;
        float m_repeats = 1;
        int m_width = 0;
        int m_height = 0;
        std::vector<TextureAxis> m_columns;
        std::vector<TextureAxis> m_rows;
    };

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;

protected:
    // The pencil grey of A and F: the picked hatching's red, contrasted,
    // averaged with the edge term and the tone.
    float pencilGrey(int x, int y, const Tone& t) const;
    // Loads the three hatching textures of `names` into the slots, repeated
    // `repeats` times over the image.
    void loadHatching(const char* const names[3], float repeats);
    void freeHatching();
    const Paper& hatching(int band) const;

    Paper m_scrapes1;
    Paper m_scrapes2;
    Paper m_scrapes3;
    float m_edges = 0;
    float m_contrast = 0;
    int m_radius = 1;
};

// ---- the steps every pixel of a sketch takes, inline so that a span of
// pixels runs them without a call each

inline int PP_SketchA::hatchingBand(float L)
{
    if (L < 0.23529412f)
        return 0;
    if (L < 0.5882353f)
        return 1;
    return 2;
}

inline float PP_SketchA::edgeTerm(int x, int y, float S, int r)
{
    const RGBTriple blur = do_blur(x, y, float(r));
    const float Sb = blur.r + blur.g + blur.b;
    const float e = static_cast<float>(4.0 * (double(S) - double(Sb)) / 3.0);
    return clamp_to_unit(1.0f + (e < 0.0f ? e : 0.0f));
}

inline PP_SketchA::Tone PP_SketchA::toneAt(int x, int y)
{
    Tone t{0, 0, 0, 0, 0};
    if (gp_data && x >= 0 && y >= 0 && x < g_width && y < g_height) {
        const uint8_t* p = PostProcessPixelAddress(x, y);
        t.R = p[1] * kPostProcessByteScale;
        t.G = p[2] * kPostProcessByteScale;
        t.B = p[3] * kPostProcessByteScale;
    }
    t.S = t.R + t.G + t.B;
    t.L = t.S / 3.0f;
    return t;
}

inline const PP_SketchA::Paper& PP_SketchA::hatching(int band) const
{
    return band == 0 ? m_scrapes1 : (band == 1 ? m_scrapes2 : m_scrapes3);
}

inline float PP_SketchA::pencilGrey(int x, int y, const Tone& t) const
{
    uint8_t s[3];
    hatching(hatchingBand(t.L)).at(s, x, y);
    constexpr float k250 = 250.0f / 255.0f;
    const float T = clamp_to_unit((s[0] * kPostProcessByteScale - k250) * m_contrast + k250);
    const float edge = edgeTerm(x, y, t.S, m_radius);
    return T * (edge + t.L) / 2.0f;
}
