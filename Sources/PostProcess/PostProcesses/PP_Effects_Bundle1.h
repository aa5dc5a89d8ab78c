#pragma once

#include "PostProcess/Additional/RelativeTexelIndex.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessPreviewHold.h"
#include "PostProcess/PostProcessVariantName.h"

#include "Additional/ImageEditable.h"

#include <array>
#include <string>

// Nineteen looks that combine the photo with an overlay image of the bundle:
// twelve "Grunge" stencil and poster looks (a near two-level grey, tinted and
// multiplied by a paper, rays or wall texture) and seven "Groovy Lo-Fi" film
// looks (contrast and colour steps, then the overlay by overlay, screen or
// hard light). The variant (set_type) picks the look; the catalogue uses
// 0..2 and 4..18, and 3 "Stencil Poster" works the same way.
//
// The overlay is stretched to the photo (or to its transpose when the
// overlay is of the other orientation) and read at each pixel's relative
// position. It is made once per preview stay and shared by its runs
// (PostProcessPreviewHold); a run outside a preview makes and frees its own.
// A missing overlay reads as black (logged), so the multiplied looks come
// out black and the screened ones show the photo's own steps.
class PP_Effects_Bundle1 : public PostProcess {
public:
    PP_Effects_Bundle1(PostProcessOwner* owner, int index);
    ~PP_Effects_Bundle1() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 19> kVariantNames{{
        "Stencil Poster Red",
        "Stencil Poster Blue",
        "Stencil Poster Green",
        "Stencil Poster",
        "Grunge Rays Sepia",
        "Grunge Rays Blue",
        "Grunge Rays Green",
        "Grunge Rays",
        "Stencil Graffiti Black",
        "Stencil Graffiti Red",
        "Stencil Graffiti Green",
        "Stencil Graffiti Blue",
        "Derby",
        "Turin",
        "Napa",
        "Ancona",
        "Bilbao",
        "Ensley",
        "Lantana",
    }};
    std::string get_name() const override;
    std::string get_categorie() const override;
    bool this_filter_is_simply_color_modify() const override { return true; }

    // Variants 0 to 11 (stencils and grunge rays) share theirs.
    static constexpr PostProcessParameterTable kStencils{{"Contrast", 1.0f, 20.0f, 10.0f},
                                                         {"Brightness", 0.0f, 0.4f, 0.0f}};
    static constexpr std::array<PostProcessParameterTable, 19> kVariantParameters{{
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        kStencils,
        {{"Contrast", 1.0f, 3.0f, 1.6f}, {"Overlay", 0.5f, 0.9f, 0.75f}},
        {{"Contrast", 1.0f, 3.0f, 2.0f}},
        {{"Contrast", 1.0f, 3.0f, 1.7f}, {"Color", 0.2f, 0.9f, 0.4f}},
        {{"Contrast", 1.0f, 3.0f, 2.2f}, {"Brightness", 1.0f, 3.0f, 2.0f}},
        {{"Amount", 1.0f, 3.0f, 1.4f}},
        {{"Contrast", 1.0f, 8.0f, 2.4f}, {"Brightness", 0.2f, 1.5f, 0.5f}},
        {{"Contrast", 1.5f, 4.0f, 2.5f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type);
    }

    void on_preview_entered() override;
    void on_preview_exit() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels with the overlay's texel of each column and row from
    // tables made in prepare_for_process, and the stencil and rays looks'
    // tint by the photo's byte sum.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The overlay resource of a variant (no extension), or null.
    static const char* overlayName(int type);
    // The look of variant `type` for photo colour c (whose mean, from the
    // byte sum, is avg) and overlay colour T, with parameter values p1, p2.
    static RGBTriple look(int type, const RGBTriple& c, float avg, const RGBTriple& T, float p1, float p2);

    // For tests: the overlay the current run reads, whether the last run
    // read it transposed, and how many overlays this effect has made.
    const ImageEditable* overlay() const { return m_filter; }
    bool readsTransposed() const { return m_transposed; }
    int overlaysMade() const { return m_overlays_made; }
    bool inPreview() const { return m_overlay.inPreview(); }
    // The overlay kept for the preview stay (null outside one).
    const ImageEditable* heldOverlay() const { return m_overlay.get(); }

private:
    // The variant's overlay fitted to the current image, or null for a
    // variant without one.
    std::shared_ptr<const ImageEditable> setup_overlays();
    // process_span of the colour looks: with Type one of variants 12 to 18,
    // its look inlined; with -1 any variant.
    template <int Type>
    void colourSpan(int x, int y, int count, RGBTriple* out) const;

    // Set by prepare_for_process for the run, read only by the pixel loop.
    const ImageEditable* m_filter = nullptr;
    bool m_transposed = false;
    RelativeTexelIndex m_texels;
    // Variants 0 to 11: the look before the overlay multiplies it, by the
    // sum of the photo's R, G and B bytes.
    std::array<RGBTriple, 766> m_grey_looks{};
    float m_prm1 = 0;
    float m_prm2 = 0;
    int m_overlays_made = 0;
    PostProcessPreviewHold<ImageEditable> m_overlay;
};
