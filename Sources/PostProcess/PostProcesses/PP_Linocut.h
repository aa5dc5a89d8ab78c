#pragma once

#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <string>
#include <vector>

// "Linocut 1" and "Linocut 2": a black-and-white print from a band-pass
// threshold. Two copies of the photo are box-blurred, one by "Inner Radius"
// and one by "Outer Radius"; a pixel is black where the narrow blur is at
// least as bright as the wide one, white elsewhere. "Linocut 2" (any variant
// but 0) works on the negative and so inks the opposite regions.
//
// A run blurs only the pixels its grid samples (all of them at full size)
// straight from the current image, packed into two small blocks that are
// freed when the run ends (also after a cancel). An image under the
// textures' smallest side, or too little memory for the blocks, falls back
// to two whole-image copies (negatives for "Linocut 2"), each blurred once;
// a copy that cannot be made samples as black.
class PP_Linocut : public PostProcess {
public:
    PP_Linocut(PostProcessOwner* owner, int index);
    ~PP_Linocut() override;

    // The variant names, by set_type value; any other variant is the second.
    static constexpr std::array<std::string_view, 2> kVariantNames{{"Linocut 1", "Linocut 2"}};
    std::string get_name() const override { return variantName(kVariantNames, m_type, kVariantNames[1]); }
    std::string get_categorie() const override { return "Art"; }

    static constexpr PostProcessParameterTable kParameters{{"Inner Radius", 0.0f, 20.0f, 3.0f},
                                                           {"Outer Radius", 7.0f, 200.0f, 10.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    // Exact for every pixel when the run holds whole-image copies; from the
    // packed blocks (the usual case) only for the grid's pixels, the only
    // ones a run asks for: any other pixel comes out black.
    RGBTriple process_pixel(int x, int y, int pass) override;
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // Box-blurs the texture's R, G and B by `radius` in both directions into
    // a new pixel block, which replaces the old one. False (texture as it
    // was) when there is no texture or the block cannot be allocated.
    static bool tex_blur_fast(Texture* texture, int radius);

    // Whether the run's textures are held; for tests.
    bool holdsTextures() const { return mp_tex1 || mp_tex2; }

private:
    // mp_tex1, mp_tex2 and the axes of every grid column and row.
    void makeTextures();
    // The two blurs of the pixels the grid samples, straight from the
    // current image (no copy, no negative copy), packed, with their axes;
    // false (nothing set) when memory is short.
    bool blurSampledPixels(int inner, int outer);
    // Pixel (x, y) through the sampler, for a pixel the axes do not hold.
    RGBTriple printAnywhere(int x, int y) const;

    TextureRef mp_tex1;
    TextureRef mp_tex2;
    // The sampler's axes of every grid column (x / step_x) and row
    // (y / step_y) in both textures; empty unless both textures exist.
    std::vector<TextureAxis> m_column_axes;
    std::vector<TextureAxis> m_row_axes;
    // mp_tex1 and mp_tex2 hold only the grid's pixels, packed.
    bool m_grid_only = false;
};
