#pragma once

#include "PostProcess/Additional/Matrix4.h"
#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessPreviewHold.h"

#include "Additional/ImageEditable.h"

#include <string>

// "Old Photo": the look of an old print. Contrast is adjusted, the colour is
// replaced by a warm monochrome tint through YIQ (only the luma survives,
// with a fixed chroma I = 0.3, Q = 0), and the tint is multiplied by the
// bundle vignette "Vignette2" laid over the photo. At the default strength the
// vignette's mid grey 170/255 leaves the tint as it is.
//
// The vignette is built once per preview stay and shared by its runs
// (PostProcessPreviewHold); a run outside a preview builds and frees its own.
class PP_OldCamera : public PostProcess {
public:
    // The bundle image of the vignette (jpg, else png).
    static constexpr const char* kVignetteName = "Vignette2";

    PP_OldCamera(PostProcessOwner* owner, int index);
    ~PP_OldCamera() override;

    static constexpr std::string_view kName = "Old Photo";
    std::string get_name() const override { return std::string(kName); }
    std::string get_categorie() const override { return "Vintage"; }
    bool this_filter_is_simply_color_modify() const override { return true; }

    static constexpr PostProcessParameterTable kParameters{{"Contrast", 0.4f, 2.0f, 1.2f},
                                                           // Brightness: the strength of the vignette multiplication.
                                                           {"Brightness", 0.0f, 1.0f, 0.5f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void on_preview_entered() override;
    void on_preview_exit() override;

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The same pixels, without a call per pixel.
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override;
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The vignette the current run reads (null without one); for tests.
    const ImageEditable* vignette() const { return m_filter; }

private:
    // The result for pixel (x, y): process_pixel and process_span share it.
    RGBTriple look(int x, int y) const;
    // Set by prepare_for_process for the run, read only by the pixel loop.
    const ImageEditable* m_filter = nullptr;
    bool m_transposed = false;
    Matrix4 YIQMatrix{};
    Matrix4 inverseYIQ{};
    float m_contrast = 0;
    float m_vignette = 0;
    PostProcessPreviewHold<ImageEditable> m_overlay;
};
