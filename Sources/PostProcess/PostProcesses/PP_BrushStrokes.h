#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessVariantName.h"

#include <array>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// "Brush Strokes" and "Brush Strokes Vivid": the photo repainted with the
// four bundle brushes "brushStroke1.png" .. "brushStroke4.png" by the
// brush-stroke painter, then contrasted ("Contrast"), or for the vivid look
// contrasted and saturated strongly. The brush scale grows with the image
// and with "Scale".
//
// The painting is made once per run, over the whole current image (a
// preview paints only the rows its grid reads, with the same draws), into a
// work buffer of this effect that lives from prepare_for_process to
// process_ended (also after a cancel). The painter draws from the C
// library's rand(), so runs repeat only from the same seed.
//
// When a brush is missing, or the painter refuses, the work buffer holds the
// unpainted photo (logged), so the look degrades to its colour adjustment
// instead of garbage.
class PP_BrushStrokes : public PostProcess {
public:
    static constexpr const char* kBrushNames[4] = {"brushStroke1.png", "brushStroke2.png", "brushStroke3.png",
                                                   "brushStroke4.png"};

    PP_BrushStrokes(PostProcessOwner* owner, int index);
    ~PP_BrushStrokes() override;

    // The variant names, by set_type value.
    static constexpr std::array<std::string_view, 2> kVariantNames{{"Brush Strokes", "Brush Strokes Vivid"}};
    std::string get_name() const override;
    std::string get_categorie() const override;

    // Only "Brush Strokes" has a contrast; any other variant as "Brush Strokes Vivid".
    static constexpr std::array<PostProcessParameterTable, 2> kVariantParameters{{
        {{"Scale", 1.0f, 2.5f, 1.5f}, {"Contrast", 0.5f, 3.0f, 1.0f}},
        {{"Scale", 1.0f, 2.5f, 1.5f}},
    }};
    PostProcessParameterTable parameter_table() const override
    {
        return variantParameterTable(kVariantParameters, m_type, kVariantParameters[1]);
    }

    void prepare_for_process() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    // The painter's rand() draws all happen in prepare_for_process; the
    // pixels only read the finished painting.
    bool pixels_are_independent() const override { return true; }
    void process_ended() override;

    // The painter's brush scale for an image of w x h pixels:
    // min(w, h) x 0.7 / 640 x scale, at least 1.
    static float brushScale(int w, int h, float scale);

    // The scale of the last painting; whether the last run painted (false:
    // the work buffer held the plain photo); whether a work buffer is held.
    float lastScale() const { return m_scale; }
    bool lastRunPainted() const { return m_painted; }
    bool holdsBuffer() const { return bool(m_tmp_buf); }

private:
    // Gives the painting back to the engine's buffer pool.
    void releasePainting();

    // The work buffer: g_width x g_height pixels of the engine's layout,
    // from the engine's buffer pool. One per effect rather than one
    // process-wide, so the two variants can never free each other's painting.
    std::unique_ptr<uint8_t[]> m_tmp_buf;
    size_t m_tmp_bytes = 0;
    float m_contrast = 1;
    float m_scale = 0;
    bool m_painted = false;
};
