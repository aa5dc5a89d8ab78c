#pragma once

#include "PostProcess/Additional/RelativeTexelIndex.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessPreviewHold.h"
#include "PostProcess/PostProcesses/ImageFilterBlendMode.h"

#include "Additional/ImageEditable.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The texture image filter: one class behind 78 catalogue entries (paper and
// canvas textures, overlays, vignettes, decorative frames, cross-processed
// and photo-style looks). Each instance has its own name, category, bundle
// texture and blend mode; per pixel it combines the photo's colour with the
// texture stretched over the photo by the blend mode, steered by up to two
// parameters. Modes 29 to 41 are colour looks of the photo alone (their
// texture is loaded but does not enter the result); modes outside 1..41
// leave the photo unchanged.
//
// The texture is fitted to the current image when a run starts: on a
// portrait photo "<base>_v.<type>" is tried first and used as it is; else
// the base texture is stretched to the photo, or to its transpose when the
// two orientations differ (a square photo or texture is always read
// directly). A missing texture reads as black (logged once per build).
//
// The texture is taken once per preview stay and shared by its runs
// (PostProcessPreviewHold); a run outside a preview takes its own and drops it
// at its end. The decoded and stretched texture itself comes from the
// resource cache, so a later run at the same size does not redo either.
class PP_ImageFilter : public PostProcess {
public:
    PP_ImageFilter(PostProcessOwner* owner, std::string name, std::string image_name, ImageFilterBlendMode blend_mode,
                   int index, std::string categorie);
    ~PP_ImageFilter() override;

    std::string get_name() const override { return m_name; }
    std::string get_categorie() const override { return m_categorie; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    // The parameters of the blend mode.
    PostProcessParameterTable parameter_table() const override;

    void on_preview_entered() override;
    void on_preview_exit() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels through tables made in prepare_for_process: the
    // texel of each column and row, and for the colour looks every
    // per-channel step, by byte.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    const std::string& image_name() const { return m_img_name; }
    ImageFilterBlendMode blend_mode() const { return ImageFilterBlendMode(m_bm); }
    // The texture the current run reads (null without one); for tests and tools.
    const ImageEditable* texture() const { return m_filter; }
    // Whether the current run reads the texture transposed.
    bool readsTransposed() const { return m_transposed; }

    // The blend of photo colour S and texture colour T (with its alpha A) by
    // mode `bm` with the parameter values p1 and p2, for the pixel (x, y) of
    // the current image (modes 4 and 7 read its grey there). Pure apart from
    // those reads of the current image; what process_pixel applies.
    static RGBTriple blend(int bm, const RGBTriple& S, const RGBTriple& T, float A, float p1, float p2, int x, int y);
    // The colour look X of modes 29 to 41 computed from C (unclamped).
    static RGBTriple colorLook(int bm, const RGBTriple& C, const RGBTriple& S);

    // Whether a bitmap of bitmapW x bitmapH laid over a photo of photoW x
    // photoH is read transposed: exactly when one is strictly landscape and
    // the other strictly portrait. A square photo or bitmap reads directly.
    static bool isTransposedRead(int photoW, int photoH, int bitmapW, int bitmapH)
    {
        return (photoW > photoH && bitmapW < bitmapH) || (photoW < photoH && bitmapW > bitmapH);
    }

private:
    // The texture fitted to the current image (m_width x m_height), or null
    // when its resource is missing or unreadable.
    std::shared_ptr<const ImageEditable> loadTexture() const;

    // The span of blend mode BM (0 for every mode that leaves the photo).
    // Modes whose channels blend apart read a large run's pixels from a
    // table of every photo and texture byte pair.
    template <int BM>
    void blendSpan(int x, int y, int count, RGBTriple* out) const;
    // The tables process_span reads, for the run's texture, mode and parameters.
    void prepareSpanTables();

    // Set by prepare_for_process for the run, read only by the pixel loop.
    const ImageEditable* m_filter = nullptr;
    bool m_transposed = false;
    RelativeTexelIndex m_texels;
    // The colour looks by the photo's byte value b: the channel after the
    // look's contrast, its first step of each channel (red, green, blue),
    // and b / 255 times the share of the photo that is kept.
    std::array<float, 256> m_look_contrasted{};
    std::array<std::array<double, 256>, 3> m_look_channels{};
    std::array<float, 256> m_look_kept{};
    // The channel of the blend by photo byte * 256 + texture byte (empty
    // when the run does not use it).
    std::vector<float> m_pair_blend;

    std::string m_name;
    std::string m_img_name;
    std::string m_categorie;
    int m_bm;
    float m_float_param1 = 0;
    float m_float_param2 = 0;
    PostProcessPreviewHold<ImageEditable> m_texture;
};
