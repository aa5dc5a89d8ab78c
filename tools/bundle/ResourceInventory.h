#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bundle {

// Every image the effects and the screens load from the bundle, by file name.
// This is the one list: the generators must make each of them, the presence
// test checks each of them, and the contact sheets group them by family. The
// effect browser's thumbnails are not here: their names follow from the
// catalogue (PostProcessCatalogue::effectThumbnailFileNames), which these
// tools do not link; make_thumbnails writes them into the same folder.

enum class Family {
    CrossProcess,    // colour grade fields for the overlay blend
    Vignette,        // darkening (multiply) and whitening (screen) vignettes
    Material,        // paper, leather, canvas, rust ... multiplied onto the photo
    Vintage,         // aged paper, burnt paper, old TV, old film
    PhotoStyle,      // bokeh, landscape and marine grades
    OverlayTexture,  // water, palettes, explosions, drops (overlay blend)
    LightTexture,    // soft- and hard-light textures
    ScreenOverlay,   // light on black: fire, sparkles, lightning, frost ...
    HardMix,         // the overburn reprint
    AlphaOver,       // transparent PNGs with shapes around the border
    BundleOverlay,   // the grunge and lo-fi overlays of the overlay looks
    Brush,           // brush-stroke stamps
    MaskBrush,       // the mask painter's soft round stamps: premultiplied white with alpha
    Sketch,          // hatching tiles, papers and the tone curve of the sketches
    FramePiece,      // eight pieces per frame
    FramePreview,    // the browser's thumbnail of a frame
    InterfaceImage,  // buttons, slider parts and bars of the screens: made by
                     // make_interface_images
    SampleScene,     // the photograph a preset's stored picture is rendered from:
                     // made by make_thumbnails from its reference scene
};

// Families whose files make_bundle draws itself.
inline bool madeByBundleGenerator(Family family)
{
    return family != Family::InterfaceImage && family != Family::SampleScene;
}

// How the effect that loads the image combines it with the photo S (the
// texture is T; all values 0..1). The contact sheet uses this to show the
// texture on a photo; the generator uses it to know the neutral level.
enum class Blend {
    None,          // not blended as a texture (brushes, sketch tiles, frames)
    Multiply11,    // 1.1 * S * T: neutral at T = 0.909
    Multiply09,    // 0.9 * S * T: always darkens
    GreyMultiply,  // grey(S) * T
    Brighten13,    // 1.3 * S * T: neutral at T = 0.77
    MarineTint,    // red S * T, green and blue 0.8 * S * T: near white, cyan-tinted
    Overlay,       // neutral 0.5
    SoftLight,     // neutral 0.5
    HardLight,     // neutral 0.5
    Screen,        // neutral black
    Multiply,      // neutral white
    HardMix,       // a harsh overlay
    AlphaOver,     // T over S by its alpha
};

struct Resource {
    std::string name;  // file name with its extension, as it sits in the bundle
    Family family;
    Blend blend;
};

// All required resources, in a fixed order (families together).
const std::vector<Resource>& resourceInventory();

// The frames: gallery 1 has 14, gallery 2 has 16, gallery 3 has 7.
inline constexpr int kFrameGalleries = 3;
int framesInGallery(int gallery);
// "ul", "ur", "dl", "dr", "u", "d", "l", "r".
const std::vector<std::string>& framePieceCodes();
// "f3_g2_ul" (without extension).
std::string framePieceName(int frame, int gallery, std::string_view code);
std::string framePreviewName(int frame, int gallery);

std::string_view familyName(Family family);

// The resource with this file name, or null.
const Resource* findResource(std::string_view name);

}  // namespace bundle
