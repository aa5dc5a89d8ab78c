#pragma once

#include "PostProcess/PostProcess.h"

#include "graphics/Image.h"

#include <string>

// A decorative frame around the photo: four corner and four edge pieces from
// the bundle drawn on a white canvas, with the photo reduced inside them, so
// that the framed picture keeps the photo's outer size (fitted: a landscape
// photo keeps its height, a portrait one its width, a square one both).
//
// The one effect that builds its whole result itself (the engine's custom
// path): custom_process_function returns the framed image, or null when none
// can be made, which the engine reports as a run without a result.
//
// Pieces are bundle JPEGs named "f<frame>_g<gallery>_<code>" with the codes
// "ul", "ur", "dl", "dr" (corners) and "u", "d", "l", "r" (edges); the
// thumbnail is "f<frame>_g<gallery>_preview". The border thickness follows
// the proportions of "u", so without "u" there is no frame to draw.
class PP_OV_Frame : public PostProcess {
public:
    PP_OV_Frame(PostProcessOwner* owner, int index);
    ~PP_OV_Frame() override;

    // Called once by the catalogue after construction.
    void setup_name(std::string name, std::string category, int gallery_index, int frame_index);

    std::string get_name() const override { return m_name; }
    std::string get_categorie() const override { return m_category; }
    bool has_custom_process_function() const override { return true; }
    gfx::ImageRef custom_process_function() override;
    bool has_custom_preview_file() const override { return true; }
    std::string custom_preview_file() const override;
    bool preview_needs_frame() const override { return true; }
    bool preview_view_needs_frame() const override { return false; }
    bool keeps_photo_geometry() const override { return false; }

    static constexpr PostProcessParameterTable kParameters{
        // Width: the border thickness relative to the frame's own proportions.
        {"Width", 0.5f, 5.0f, 1.0f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    // The bundle resource name of a piece: "f<frame>_g<gallery>_<code>".
    std::string piece_name(const std::string& code) const;
    // The piece image (jpg), or null when it is missing or unreadable.
    virtual gfx::ImageRef load_image(const std::string& code);

    // The layout of a framed picture (canvas pixel units, y up from the
    // bottom-left corner).
    struct Geometry {
        float outerW = 0;  // OW: canvas width before truncation
        float outerH = 0;  // OH
        float border = 0;  // B: side of each corner, thickness of each edge
        float photoW = 0;  // the photo's drawn size
        float photoH = 0;
        int canvasW = 0;  // the canvas in whole pixels
        int canvasH = 0;
    };
    // The framed layout of a W x H photo with border thickness p x W x a (a
    // = height / width of the "u" piece): the framed size aspect-fitted into
    // W x H. The fitted side equals the photo's side exactly.
    static Geometry layout(float W, float H, float a, float p);
    // The fit factor of a framed size inW x inH into maxW x maxH, taken in
    // two steps as the frame's design does: first by the framed aspect,
    // then the overflowing side; 1 when the framed size already fits.
    static float get_scaled_rect_in_w(float inW, float inH, float maxW, float maxH);
    // The image drawn aspect-fitted and centred into a new, otherwise clear
    // image of `size` (whole pixels); null, with "could not scale image" in
    // the log, for no image, an empty size or no memory.
    static gfx::ImageRef scaleImge(const gfx::ImageRef& image, gfx::Size size);

    int gallery_index() const { return m_gal_idx; }
    int frame_index() const { return m_frame_idx; }

private:
    // Sets the percent and posts it (unless silent).
    void post_percent(int percent);

    std::string m_name;
    std::string m_category;
    int m_gal_idx = 0;
    int m_frame_idx = 0;
};
