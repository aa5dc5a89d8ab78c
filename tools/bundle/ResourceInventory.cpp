#include "bundle/ResourceInventory.h"

#include "bundle/InterfaceImageNames.h"

#include <array>

namespace bundle {

namespace {

struct Row {
    const char* name;
    Family family;
    Blend blend;
};

// The fixed assets, with the blend of the look that uses each one (the first
// when several looks share a texture).
constexpr Row kFixed[] = {
    // Cross-processing grades.
    {"Crosspro-1.jpg", Family::CrossProcess, Blend::Overlay},
    {"Crosspro-2.jpg", Family::CrossProcess, Blend::Overlay},
    {"Crosspro-3.jpg", Family::CrossProcess, Blend::Overlay},
    {"Crosspro-4.jpg", Family::CrossProcess, Blend::Overlay},
    {"Crosspro-5.jpg", Family::CrossProcess, Blend::Overlay},
    // Vignettes.
    {"Vignette1.jpg", Family::Vignette, Blend::Multiply11},
    {"Vignette2.jpg", Family::Vignette, Blend::Multiply11},
    {"Vignette3.jpg", Family::Vignette, Blend::Multiply11},
    {"Vignette4.jpg", Family::Vignette, Blend::Multiply11},
    {"Vignette5.jpg", Family::Vignette, Blend::Multiply11},
    {"VignetteWhite1.jpg", Family::Vignette, Blend::Screen},
    {"VignetteWhite2.jpg", Family::Vignette, Blend::Screen},
    {"VignetteWhite3.jpg", Family::Vignette, Blend::Screen},
    {"VignetteWhite4.jpg", Family::Vignette, Blend::Screen},
    {"VignetteWhite5.jpg", Family::Vignette, Blend::Screen},
    // Materials.
    {"orv_cpf1.jpg", Family::Material, Blend::Multiply09},
    {"orv_leather1.jpg", Family::Material, Blend::Multiply11},
    {"orv_texturze1.jpg", Family::Material, Blend::Multiply11},
    {"orv_ancient_canvas1.jpg", Family::Material, Blend::Multiply11},
    {"orv_rusted_metal1.jpg", Family::Material, Blend::Multiply11},
    {"orv_rusted_metal2.jpg", Family::Material, Blend::Multiply11},
    {"orv_dirty_picture1.jpg", Family::Material, Blend::Multiply11},
    {"orv_dirty_picture2.jpg", Family::Material, Blend::Multiply11},
    {"orv_rough_fabric1.jpg", Family::Material, Blend::Multiply11},
    {"orv_stars1.jpg", Family::Material, Blend::Multiply11},
    {"orv_hearts1.jpg", Family::Material, Blend::Multiply11},
    // Vintage.
    {"orv_vintage_2.jpg", Family::Vintage, Blend::Brighten13},
    {"orv_burnt_paper.png", Family::Vintage, Blend::GreyMultiply},
    {"orv_oldtv1.jpg", Family::Vintage, Blend::GreyMultiply},
    {"orv_oldfilm1.jpg", Family::Vintage, Blend::Brighten13},
    // Photo styles.
    {"orv_bubble.jpg", Family::PhotoStyle, Blend::Overlay},
    {"orv_landscape.jpg", Family::PhotoStyle, Blend::Overlay},
    {"orv_marine.jpg", Family::PhotoStyle, Blend::MarineTint},
    // Overlay-blend textures.
    {"orv_water_slpash1.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_water_slpash2.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_water_slpash3.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_render_palette1.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_render_palette2.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_color_explosion.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_water_drops1.jpg", Family::OverlayTexture, Blend::Overlay},
    {"orv_water_drops2.jpg", Family::OverlayTexture, Blend::Overlay},
    // Soft and hard light.
    {"orv_color_sunlight_spots.jpg", Family::LightTexture, Blend::SoftLight},
    {"orv_frost2.jpg", Family::LightTexture, Blend::HardLight},
    // Screen overlays.
    {"orv_frost3.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_sparkles1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_sparkles2.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_fire1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_fire2.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_hearts_teddy_bear.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_scary_face1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_scary_face2.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_scary_face3.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_scary_face4.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_lightning1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_lightning2.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_bubbles1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_steamy_window1.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_steamy_window2.jpg", Family::ScreenOverlay, Blend::Screen},
    {"orv_stardust1.jpg", Family::ScreenOverlay, Blend::Screen},
    // Hard mix.
    {"orv_overburn_reprint.jpg", Family::HardMix, Blend::HardMix},
    // Alpha over.
    {"orv_kisses1.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_kisses2.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_butterflies1.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_butterflies2.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_flowers_frame1.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_flowers_frame2.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_cupids1.png", Family::AlphaOver, Blend::AlphaOver},
    {"orv_cupids2.png", Family::AlphaOver, Blend::AlphaOver},
    // The overlays of the overlay looks (looked up without extension: JPEG first).
    {"red_poster_paper.jpg", Family::BundleOverlay, Blend::Multiply},
    {"old_paper_groovi.jpg", Family::BundleOverlay, Blend::Multiply},
    {"wall_texture.jpg", Family::BundleOverlay, Blend::Multiply},
    {"retro_1_overlayer.jpg", Family::BundleOverlay, Blend::Screen},
    {"paloroid_overlayer.jpg", Family::BundleOverlay, Blend::Screen},
    {"retro_3_overlayer.jpg", Family::BundleOverlay, Blend::Screen},
    {"retro_2_overlayer.jpg", Family::BundleOverlay, Blend::HardLight},
    {"red.jpg", Family::BundleOverlay, Blend::Screen},
    {"lomo_overlayer.jpg", Family::BundleOverlay, Blend::HardLight},
    {"horror.jpg", Family::BundleOverlay, Blend::Multiply},
    // Brushes.
    {"brushStroke1.png", Family::Brush, Blend::None},
    {"brushStroke2.png", Family::Brush, Blend::None},
    {"brushStroke3.png", Family::Brush, Blend::None},
    {"brushStroke4.png", Family::Brush, Blend::None},
    {"brush_s.png", Family::MaskBrush, Blend::None},
    {"brush_s_t.png", Family::MaskBrush, Blend::None},
    {"brush_b.png", Family::MaskBrush, Blend::None},
    {"brush_b_t.png", Family::MaskBrush, Blend::None},
    // Sketch hatching, papers and tone curve.
    {"Scpaper-crs_2x.jpg", Family::Sketch, Blend::None},
    {"Scpaper-obl_2x.jpg", Family::Sketch, Blend::None},
    {"Scpaper-vert2_2x.jpg", Family::Sketch, Blend::None},
    {"Scpaper-crs1_2x.jpg", Family::Sketch, Blend::None},
    {"Scpaper-obl1_2x.jpg", Family::Sketch, Blend::None},
    {"Scpaper-vert21_2x.jpg", Family::Sketch, Blend::None},
    {"gradient.png", Family::Sketch, Blend::None},
    {"Scetch_black.jpg", Family::Sketch, Blend::None},
    {"orv_old_paper.jpg", Family::Sketch, Blend::None},
};

constexpr std::array<int, kFrameGalleries> kFramesPerGallery = {14, 16, 7};

std::vector<Resource> build()
{
    std::vector<Resource> all;
    for (const Row& row : kFixed)
        all.push_back({row.name, row.family, row.blend});
    for (int g = 1; g <= kFrameGalleries; ++g)
        for (int f = 1; f <= framesInGallery(g); ++f) {
            for (const std::string& code : framePieceCodes())
                all.push_back({framePieceName(f, g, code) + ".jpg", Family::FramePiece, Blend::None});
            all.push_back({framePreviewName(f, g) + ".jpg", Family::FramePreview, Blend::None});
        }
    for (const char* name : interfaceImageNames())
        all.push_back({name, Family::InterfaceImage, Blend::None});
    all.push_back({"big_preview.png", Family::SampleScene, Blend::None});
    return all;
}

}  // namespace

const std::vector<Resource>& resourceInventory()
{
    static const std::vector<Resource> all = build();
    return all;
}

int framesInGallery(int gallery)
{
    return gallery >= 1 && gallery <= kFrameGalleries ? kFramesPerGallery[size_t(gallery - 1)] : 0;
}

const std::vector<std::string>& framePieceCodes()
{
    static const std::vector<std::string> codes = {"ul", "ur", "dl", "dr", "u", "d", "l", "r"};
    return codes;
}

std::string framePieceName(int frame, int gallery, std::string_view code)
{
    return "f" + std::to_string(frame) + "_g" + std::to_string(gallery) + "_" + std::string(code);
}

std::string framePreviewName(int frame, int gallery) { return framePieceName(frame, gallery, "preview"); }

std::string_view familyName(Family family)
{
    switch (family) {
    case Family::CrossProcess: return "crossprocess";
    case Family::Vignette: return "vignettes";
    case Family::Material: return "materials";
    case Family::Vintage: return "vintage";
    case Family::PhotoStyle: return "photo_styles";
    case Family::OverlayTexture: return "overlay_textures";
    case Family::LightTexture: return "light_textures";
    case Family::ScreenOverlay: return "screen_overlays";
    case Family::HardMix: return "hard_mix";
    case Family::AlphaOver: return "alpha_over";
    case Family::BundleOverlay: return "look_overlays";
    case Family::Brush: return "brushes";
    case Family::MaskBrush: return "mask_brushes";
    case Family::Sketch: return "sketch";
    case Family::FramePiece: return "frames";
    case Family::FramePreview: return "frame_previews";
    case Family::InterfaceImage: return "interface_images";
    case Family::SampleScene: return "sample_scenes";
    }
    return "unknown";
}

const Resource* findResource(std::string_view name)
{
    for (const Resource& r : resourceInventory())
        if (r.name == name)
            return &r;
    return nullptr;
}

}  // namespace bundle
