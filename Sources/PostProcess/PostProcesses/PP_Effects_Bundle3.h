#pragma once

#include "PostProcess/Additional/RelativeBilinearIndex.h"
#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include "PostProcess/PostProcessPreviewHold.h"
#include <array>

#include "Additional/ImageEditable.h"

#include <memory>
#include <string>
#include <vector>

// Seven looks that mix the photo with a box-blurred copy of itself and an
// overlay image of the bundle ("lomo_overlayer" or "horror", at its own
// size, read bilinearly at each pixel's relative position, transposed when
// photo and overlay are of opposite orientation): three "Noir" looks and
// four film looks. "Dixon" reads its overlay upside down.
//
// The overlay and the blurred copy are made together, once per preview stay
// (PostProcessPreviewHold), so every run of one stay reuses the blur that its
// first run made; a run outside a preview makes and frees its own. A missing
// overlay reads as black (logged).
class PP_Effects_Bundle3 : public PostProcess {
public:
    PP_Effects_Bundle3(PostProcessOwner* owner, int index);
    ~PP_Effects_Bundle3() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 7> kVariantNames{
        {"Kenai", "Noir Blue", "Conley", "Noir Red", "Noir Sepia", "Tokyo", "Dixon"}};
    std::string get_name() const override;
    std::string get_categorie() const override;
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr std::array<PostProcessParameterTable, 7> kVariantParameters{{
        {{"Contrast", 0.7f, 2.5f, 1.3f}, {"Color", 0.1f, 0.9f, 0.5f}},
        {{"Contrast", 1.2f, 2.5f, 1.3f}, {"Color", 0.1f, 0.9f, 0.5f}},
        {{"Contrast", 0.7f, 2.5f, 1.3f}, {"Color", 0.1f, 0.9f, 0.5f}},
        {{"Contrast", 1.2f, 2.7f, 2.0f}, {"Color", 0.15f, 0.6f, 0.5f}},
        {{"Contrast", 0.7f, 2.0f, 1.0f}, {"Color", 0.05f, 0.5f, 0.3f}},
        {{"Contrast", 1.0f, 3.0f, 1.7f}, {"Color", 0.6f, 2.9f, 1.5f}},
        {{"Contrast", 0.7f, 2.5f, 1.3f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void on_preview_entered() override;
    void on_preview_exit() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels with the overlay's texels and weights of each column
    // and row from tables made in prepare_for_process.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The overlay resource of a variant (no extension), or null.
    static const char* overlayName(int type);
    // The blur radius of a variant on a w x h image: min(w, h) / divisor, truncated.
    static int blurRadius(int type, int w, int h);
    // The look of variant `type` for photo colour c (bytes summed in byteSum),
    // blurred colour b (whose bytes' integer mean is blurMean), overlay T.
    static RGBTriple look(int type, const RGBTriple& c, int byteSum, const RGBTriple& b, int blurMean,
                          const RGBTriple& T, float p1, float p2);

    // What the effect holds across runs: the overlay and the blurred copy.
    struct Resources {
        std::shared_ptr<const ImageEditable> overlay;  // shared with the resource cache
        TextureRef blur;
        // The blur is as large as the photo: back to the engine's pool.
        ~Resources() { tex_free(blur); }
    };
    // For tests: the resources kept for the preview stay and how many sets were made.
    const Resources* held() const { return m_held.get(); }
    int resourcesMade() const { return m_made; }
    bool readsTransposed() const { return m_transposed; }

private:
    std::unique_ptr<Resources> setup_overlays();
    // The "Noir" looks before the overlay: a function of the photo's byte
    // sum and the blur's byte mean alone, so a full run reads it from a
    // table of every pair, made once per run (m_noir_tones, empty otherwise).
    static RGBTriple noirTone(int type, int byteSum, int blurMean, float p1, float p2);
    static RGBTriple noirWithOverlay(int type, const RGBTriple& tone, const RGBTriple& T);
    void prepareNoirTones();
    // The film looks' first step, which takes each channel alone, as a
    // table by photo byte * 256 + blur byte; made once per full run
    // (m_film_base, empty otherwise).
    void prepareFilmBase();
    // process_span: with Film one of the film variants, its look inlined;
    // with -1 any variant (the noir looks from their table when it is made).
    template <int Film>
    void lookSpan(int x, int y, int count, RGBTriple* out) const;
    static constexpr int kByteSums = 3 * 255 + 1;

    // Set by prepare_for_process for the run, read only by the pixel loop.
    const ImageEditable* m_filter = nullptr;
    const Texture* mp_tex = nullptr;
    bool m_transposed = false;
    RelativeBilinearIndex m_samples;
    std::vector<RGBTriple> m_noir_tones;
    std::vector<float> m_film_base;
    float m_prm1 = 0;
    float m_prm2 = 0;
    int m_made = 0;
    PostProcessPreviewHold<Resources> m_held;
};
