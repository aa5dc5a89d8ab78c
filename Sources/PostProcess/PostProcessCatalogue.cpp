#include "PostProcess/PostProcessCatalogue.h"

#include "PostProcess/PostProcesses/PP_3DEffect.h"
#include "PostProcess/PostProcesses/PP_Aged.h"
#include "PostProcess/PostProcesses/PP_ArtFilter3.h"
#include "PostProcess/PostProcesses/PP_ArtFilter4.h"
#include "PostProcess/PostProcesses/PP_ArtNoise.h"
#include "PostProcess/PostProcesses/PP_BW.h"
#include "PostProcess/PostProcesses/PP_BWGrained.h"
#include "PostProcess/PostProcesses/PP_BlackAndWhite.h"
#include "PostProcess/PostProcesses/PP_Bloom1.h"
#include "PostProcess/PostProcesses/PP_Blur.h"
#include "PostProcess/PostProcesses/PP_BrushStrokes.h"
#include "PostProcess/PostProcesses/PP_BurntColors.h"
#include "PostProcess/PostProcesses/PP_CS.h"
#include "PostProcess/PostProcesses/PP_ColorModify.h"
#include "PostProcess/PostProcesses/PP_ColorTemperature.h"
#include "PostProcess/PostProcesses/PP_Edges.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle1.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle2.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle3.h"
#include "PostProcess/PostProcesses/PP_Explosion.h"
#include "PostProcess/PostProcesses/PP_FalseMirror.h"
#include "PostProcess/PostProcesses/PP_HFX_Avatar.h"
#include "PostProcess/PostProcesses/PP_HFX_BWComics.h"
#include "PostProcess/PostProcesses/PP_HFX_ColorComics.h"
#include "PostProcess/PostProcesses/PP_HFX_Predator.h"
#include "PostProcess/PostProcesses/PP_HFX_SinCity.h"
#include "PostProcess/PostProcesses/PP_HFX_Sparta.h"
#include "PostProcess/PostProcesses/PP_HFX_Twilight.h"
#include "PostProcess/PostProcesses/PP_Hue.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"
#include "PostProcess/PostProcesses/PP_Invert.h"
#include "PostProcess/PostProcesses/PP_LensFilter.h"
#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"
#include "PostProcess/PostProcesses/PP_Linocut.h"
#include "PostProcess/PostProcesses/PP_Mosaic1.h"
#include "PostProcess/PostProcesses/PP_NightVision.h"
#include "PostProcess/PostProcesses/PP_OV_Frame.h"
#include "PostProcess/PostProcesses/PP_OldCamera.h"
#include "PostProcess/PostProcesses/PP_PencilPaint.h"
#include "PostProcess/PostProcesses/PP_PencilPaint2.h"
#include "PostProcess/PostProcesses/PP_RadialBlur.h"
#include "PostProcess/PostProcesses/PP_Sepia.h"
#include "PostProcess/PostProcesses/PP_SimmetryHorizontal.h"
#include "PostProcess/PostProcesses/PP_SimmetryQuad.h"
#include "PostProcess/PostProcesses/PP_SimmetryVertical.h"
#include "PostProcess/PostProcesses/PP_SketchA.h"
#include "PostProcess/PostProcesses/PP_SketchB.h"
#include "PostProcess/PostProcesses/PP_SketchC.h"
#include "PostProcess/PostProcesses/PP_SketchD.h"
#include "PostProcess/PostProcesses/PP_SketchE.h"
#include "PostProcess/PostProcesses/PP_SketchF.h"
#include "PostProcess/PostProcesses/PP_Solarization.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"
#include "PostProcess/PostProcesses/PP_Tritone.h"
#include "PostProcess/PostProcesses/PP_Tritone2.h"
#include "PostProcess/PostProcesses/PP_XRay.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <atomic>
#include <iterator>
#include <utility>

namespace {

using Row = PostProcessCatalogueRow;
using Form = PostProcessCatalogueForm;
using BlendMode = ImageFilterBlendMode;

template <class T>
std::shared_ptr<PostProcess> createPlain(const Row&, PostProcessOwner* owner, int index)
{
    return std::make_shared<T>(owner, index);
}

template <class T>
std::shared_ptr<PostProcess> createVariant(const Row& row, PostProcessOwner* owner, int index)
{
    auto effect = std::make_shared<T>(owner, index);
    effect->set_type(row.variant);
    return effect;
}

std::shared_ptr<PostProcess> createTexture(const Row& row, PostProcessOwner* owner, int index)
{
    return std::make_shared<PP_ImageFilter>(owner, std::string(row.name), std::string(row.texture), row.blendMode,
                                            index, std::string(row.category));
}

std::shared_ptr<PostProcess> createFrame(const Row& row, PostProcessOwner* owner, int index)
{
    auto effect = std::make_shared<PP_OV_Frame>(owner, index);
    effect->setup_name(std::string(row.name), std::string(row.category), row.gallery, row.frame);
    return effect;
}

// A single-variant class's row; its name is the class's own kName.
template <class T>
constexpr Row plain(std::string_view category)
{
    return Row{&createPlain<T>, Form::Plain, -1, T::kName, category, {}, BlendMode::Unchanged, 0, 0, {}};
}

// Variant `type` of a class of several variants; its name is the class's
// kVariantNames[type], and a type outside that table stops the build.
template <class T>
constexpr Row variant(size_t type, std::string_view category)
{
    return Row{&createVariant<T>,
               Form::Variant,
               int(type),
               T::kVariantNames.at(type),
               category,
               {},
               BlendMode::Unchanged,
               0,
               0,
               {}};
}

constexpr Row texture(std::string_view name, std::string_view category, std::string_view file, BlendMode blendMode,
                      std::string_view identifier = {})
{
    return Row{&createTexture, Form::Texture, -1, name, category, file, blendMode, 0, 0, identifier};
}

constexpr Row frame(std::string_view name, std::string_view category, int gallery, int frameIndex)
{
    return Row{&createFrame, Form::Frame, -1, name, category, {}, BlendMode::Unchanged, gallery, frameIndex, {}};
}

// The catalogue, in its fixed order: row k is the entry with index k. Its
// size is the number of rows: nothing else counts the entries.
constexpr Row kRows[] = {
    plain<PP_Aged>("Vintage"),                                                                               // 0
    texture("Atlantic Beach", "Cross Processed", "Crosspro-5.jpg", BlendMode::CrossRedLift),                 // 1
    texture("Sonoma", "Cross Processed", "Crosspro-5.jpg", BlendMode::CrossGreenLift),                       // 2
    texture("Lindale", "Cross Processed", "Crosspro-5.jpg", BlendMode::CrossCosineRed),                      // 3
    texture("Socorro", "Cross Processed", "Crosspro-5.jpg", BlendMode::WashedBell),                          // 4
    texture("Daytona", "Cross Processed", "Crosspro-5.jpg", BlendMode::WashedWarm),                          // 5
    texture("Altamonte", "Cross Processed", "Crosspro-5.jpg", BlendMode::OverlayOnMatrix),                   // 6
    plain<PP_BWGrained>("Black & White"),                                                                    // 7
    plain<PP_3DEffect>("SFX"),                                                                               // 8
    plain<PP_SketchA>("Sketch"),                                                                             // 9
    plain<PP_SketchF>("Sketch"),                                                                             // 10
    plain<PP_SketchB>("Sketch"),                                                                             // 11
    plain<PP_SketchD>("Sketch"),                                                                             // 12
    plain<PP_SketchE>("Sketch"),                                                                             // 13
    plain<PP_SketchC>("Sketch"),                                                                             // 14
    variant<PP_Effects_Bundle3>(6, "Groovy Lo-Fi"),                                                          // 15
    variant<PP_Effects_Bundle3>(5, "Groovy Lo-Fi"),                                                          // 16
    texture("Lemoore", "Photo Styles", "orv_bubble.jpg", BlendMode::ContrastOverlay),                        // 17
    texture("Monterey", "Photo Styles", "orv_landscape.jpg", BlendMode::ContrastOverlay),                    // 18
    texture("Marine", "Photo Styles", "orv_marine.jpg", BlendMode::SaturatedRed),                            // 19
    variant<PP_Effects_Bundle3>(3, "Photo Styles"),                                                          // 20
    variant<PP_Effects_Bundle3>(4, "Photo Styles"),                                                          // 21
    variant<PP_Bloom1>(3, "Glow"),                                                                           // 22
    variant<PP_Bloom1>(4, "Glow"),                                                                           // 23
    variant<PP_Effects_Bundle1>(12, "Groovy Lo-Fi"),                                                         // 24
    variant<PP_Effects_Bundle1>(13, "Groovy Lo-Fi"),                                                         // 25
    variant<PP_Effects_Bundle1>(14, "Groovy Lo-Fi"),                                                         // 26
    variant<PP_Effects_Bundle1>(15, "Groovy Lo-Fi"),                                                         // 27
    variant<PP_Effects_Bundle1>(16, "Groovy Lo-Fi"),                                                         // 28
    variant<PP_Effects_Bundle1>(17, "Groovy Lo-Fi"),                                                         // 29
    variant<PP_Effects_Bundle1>(18, "Groovy Lo-Fi"),                                                         // 30
    plain<PP_XRay>("SFX"),                                                                                   // 31
    variant<PP_Effects_Bundle2>(0, "SFX"),                                                                   // 32
    variant<PP_Effects_Bundle2>(1, "Groovy Lo-Fi"),                                                          // 33
    variant<PP_Effects_Bundle2>(2, "Photo Styles"),                                                          // 34
    variant<PP_Effects_Bundle2>(3, "Groovy Lo-Fi"),                                                          // 35
    variant<PP_Effects_Bundle3>(0, "Groovy Lo-Fi"),                                                          // 36
    variant<PP_Effects_Bundle3>(1, "Photo Styles"),                                                          // 37
    variant<PP_Effects_Bundle3>(2, "Groovy Lo-Fi"),                                                          // 38
    variant<PP_Effects_Bundle1>(0, "Grunge"),                                                                // 39
    variant<PP_Effects_Bundle1>(1, "Grunge"),                                                                // 40
    variant<PP_Effects_Bundle1>(2, "Grunge"),                                                                // 41
    variant<PP_Effects_Bundle1>(4, "Grunge"),                                                                // 42
    variant<PP_Effects_Bundle1>(5, "Grunge"),                                                                // 43
    variant<PP_Effects_Bundle1>(6, "Grunge"),                                                                // 44
    variant<PP_Effects_Bundle1>(7, "Grunge"),                                                                // 45
    variant<PP_Effects_Bundle1>(8, "Grunge"),                                                                // 46
    variant<PP_Effects_Bundle1>(9, "Grunge"),                                                                // 47
    variant<PP_Effects_Bundle1>(10, "Grunge"),                                                               // 48
    variant<PP_Effects_Bundle1>(11, "Grunge"),                                                               // 49
    variant<PP_Blur>(0, "Blur"),                                                                             // 50
    variant<PP_Blur>(2, "Blur"),                                                                             // 51
    variant<PP_Blur>(1, "Blur"),                                                                             // 52
    variant<PP_RadialBlur>(0, "Blur"),                                                                       // 53
    variant<PP_RadialBlur>(1, "Blur"),                                                                       // 54
    variant<PP_BrushStrokes>(0, "Art"),                                                                      // 55
    variant<PP_BrushStrokes>(1, "Art"),                                                                      // 56
    plain<PP_PencilPaint2>("Art"),                                                                           // 57
    plain<PP_PencilPaint>("Art"),                                                                            // 58
    plain<PP_Invert>("Color Fantasy"),                                                                       // 59
    plain<PP_ArtFilter3>("Glow"),                                                                            // 60
    plain<PP_ArtFilter4>("Art"),                                                                             // 61
    plain<PP_BlackAndWhite>("Black & White"),                                                                // 62
    plain<PP_OldCamera>("Vintage"),                                                                          // 63
    variant<PP_Mosaic1>(0, "SFX"),                                                                           // 64
    plain<PP_Explosion>("Blur"),                                                                             // 65
    texture("Crumpled Paper", "Texturize", "orv_cpf1.jpg", BlendMode::MultiplyDim),                          // 66
    texture("Burnt Paper", "Vintage", "orv_burnt_paper.png", BlendMode::TintedGrey),                         // 67
    texture("Leather Canvas", "Texturize", "orv_leather1.jpg", BlendMode::Multiply),                         // 68
    texture("Old Film Frame", "Vintage", "orv_oldfilm1.jpg", BlendMode::MultiplyKeepingWhite),               // 69
    plain<PP_SimmetryVertical>("Symmetry"),                                                                  // 70
    plain<PP_SimmetryHorizontal>("Symmetry"),                                                                // 71
    plain<PP_SimmetryQuad>("Symmetry"),                                                                      // 72
    plain<PP_NightVision>("SFX"),                                                                            // 73
    variant<PP_Bloom1>(0, "Glow"),                                                                           // 74
    variant<PP_Bloom1>(1, "Glow"),                                                                           // 75
    variant<PP_Bloom1>(2, "Glow"),                                                                           // 76
    plain<PP_ArtNoise>("SFX"),                                                                               // 77
    plain<PP_BurntColors>("Color Fantasy"),                                                                  // 78
    variant<PP_FalseMirror>(0, "Distortion"),                                                                // 79
    variant<PP_FalseMirror>(1, "Distortion"),                                                                // 80
    variant<PP_FalseMirror>(2, "Distortion"),                                                                // 81
    variant<PP_FalseMirror>(3, "Distortion"),                                                                // 82
    variant<PP_FalseMirror>(4, "Distortion"),                                                                // 83
    variant<PP_FalseMirror>(5, "Distortion"),                                                                // 84
    variant<PP_FalseMirror>(6, "Distortion"),                                                                // 85
    texture("Vintage", "Vintage", "orv_vintage_2.jpg", BlendMode::MultiplyKeepingWhiteBright),               // 86
    texture("Vintage Red", "Vintage", "orv_vintage_2.jpg", BlendMode::SaturatedRed),                         // 87
    texture("Vintage Green", "Vintage", "orv_vintage_2.jpg", BlendMode::SaturatedGreen),                     // 88
    texture("Vintage Blue", "Vintage", "orv_vintage_2.jpg", BlendMode::SaturatedBlue),                       // 89
    texture("Vintage Grayscale", "Vintage", "orv_vintage_2.jpg", BlendMode::GreyContrast),                   // 90
    variant<PP_Hue>(0, "Hue"),                                                                               // 91
    variant<PP_Hue>(1, "Hue"),                                                                               // 92
    variant<PP_Hue>(2, "Hue"),                                                                               // 93
    variant<PP_Hue>(3, "Hue"),                                                                               // 94
    variant<PP_Hue>(4, "Hue"),                                                                               // 95
    variant<PP_Hue>(5, "Hue"),                                                                               // 96
    variant<PP_Hue>(6, "Hue"),                                                                               // 97
    plain<PP_BW>("Black & White"),                                                                           // 98
    variant<PP_Edges>(0, "Art"),                                                                             // 99
    variant<PP_Edges>(1, "Art"),                                                                             // 100
    variant<PP_Edges>(2, "Art"),                                                                             // 101
    variant<PP_Edges>(3, "Art"),                                                                             // 102
    variant<PP_Edges>(4, "SFX"),                                                                             // 103
    variant<PP_Edges>(5, "SFX"),                                                                             // 104
    texture("Water Circles 1", "Overlay", "orv_water_slpash1.jpg", BlendMode::Overlay),                      // 105
    texture("Water Circles 2", "Overlay", "orv_water_slpash2.jpg", BlendMode::Overlay),                      // 106
    texture("Water", "Overlay", "orv_water_slpash3.jpg", BlendMode::Overlay),                                // 107
    variant<PP_ColorModify>(0, "Art"),                                                                       // 108
    texture("Sparkles Big", "Overlay", "orv_sparkles1.jpg", BlendMode::Screen),                              // 109
    texture("Sparkles Small", "Overlay", "orv_sparkles2.jpg", BlendMode::Screen),                            // 110
    texture("Rainbow Palette 1", "Color Fantasy", "orv_render_palette1.jpg", BlendMode::Overlay),            // 111
    texture("Rainbow Palette 2", "Color Fantasy", "orv_render_palette2.jpg", BlendMode::Overlay),            // 112
    texture("Color Explosion", "Color Fantasy", "orv_color_explosion.jpg", BlendMode::Overlay),              // 113
    texture("Color Sunlight Spots", "Color Fantasy", "orv_color_sunlight_spots.jpg", BlendMode::SoftLight),  // 114
    texture("Frost 1", "Overlay", "orv_frost2.jpg", BlendMode::HardLight),                                   // 115
    texture("Frost 2", "Overlay", "orv_frost3.jpg", BlendMode::Screen),                                      // 116
    texture("Water Drops 1", "Overlay", "orv_water_drops1.jpg", BlendMode::Overlay),                         // 117
    texture("Water Drops 2", "Overlay", "orv_water_drops2.jpg", BlendMode::Overlay),                         // 118
    texture("Fire 1", "Overlay", "orv_fire1.jpg", BlendMode::Screen),                                        // 119
    texture("Fire 2", "Overlay", "orv_fire2.jpg", BlendMode::Screen),                                        // 120
    texture("Teddy Bear", "Overlay", "orv_hearts_teddy_bear.jpg", BlendMode::Screen),                        // 121
    texture("Scary Face 1", "Overlay", "orv_scary_face1.jpg", BlendMode::Screen),                            // 122
    texture("Scary Face 2", "Overlay", "orv_scary_face2.jpg", BlendMode::Screen),                            // 123
    texture("Scary Skull", "Overlay", "orv_scary_face3.jpg", BlendMode::Screen),                             // 124
    texture("Ghost", "Overlay", "orv_scary_face4.jpg", BlendMode::Screen),                                   // 125
    texture("Lightning 1", "Overlay", "orv_lightning1.jpg", BlendMode::Screen),                              // 126
    texture("Lightning 2", "Overlay", "orv_lightning2.jpg", BlendMode::Screen),                              // 127
    texture("Texturize", "Texturize", "orv_texturze1.jpg", BlendMode::Multiply),                             // 128
    texture("Overburn Reprint", "Art", "orv_overburn_reprint.jpg", BlendMode::HardMix),                      // 129
    texture("Bubbles", "Overlay", "orv_bubbles1.jpg", BlendMode::Screen),                                    // 130
    texture("Kisses 1", "Overlay", "orv_kisses1.png", BlendMode::AlphaOver),                                 // 131
    texture("Kisses 2", "Overlay", "orv_kisses2.png", BlendMode::AlphaOver),                                 // 132
    texture("Ancient Canvas", "Vintage", "orv_ancient_canvas1.jpg", BlendMode::Multiply),                    // 133
    texture("Rusted Metal 1", "Texturize", "orv_rusted_metal1.jpg", BlendMode::Multiply),                    // 134
    texture("Rusted Metal 2", "Texturize", "orv_rusted_metal2.jpg", BlendMode::Multiply),                    // 135
    texture("Dirty Picture 1", "Texturize", "orv_dirty_picture1.jpg", BlendMode::Multiply),                  // 136
    texture("Dirty Picture 2", "Texturize", "orv_dirty_picture2.jpg", BlendMode::Multiply),                  // 137
    texture("Steamy Window 1", "Overlay", "orv_steamy_window1.jpg", BlendMode::Screen),                      // 138
    texture("Steamy Window 2", "Overlay", "orv_steamy_window2.jpg", BlendMode::Screen),                      // 139
    texture("Old TV", "Vintage", "orv_oldtv1.jpg", BlendMode::TintedGrey),                                   // 140
    texture("Rough Fabric", "Texturize", "orv_rough_fabric1.jpg", BlendMode::Multiply),                      // 141
    texture("Color Stars", "Overlay", "orv_stars1.jpg", BlendMode::Multiply),                                // 142
    texture("Hearts", "Overlay", "orv_hearts1.jpg", BlendMode::Multiply),                                    // 143
    variant<PP_ColorModify>(1, "Art"),                                                                       // 144
    plain<PP_Solarization>("Color Fantasy"),                                                                 // 145
    plain<PP_Tritone>("Color Fantasy"),                                                                      // 146
    plain<PP_Tritone2>("Color Fantasy"),                                                                     // 147
    plain<PP_Sepia>("Vintage"),                                                                              // 148
    variant<PP_ColorTemperature>(0, "Color Temperature"),                                                    // 149
    variant<PP_ColorTemperature>(1, "Color Temperature"),                                                    // 150
    variant<PP_ColorTemperature>(2, "Color Temperature"),                                                    // 151
    variant<PP_ColorTemperature>(3, "Color Temperature"),                                                    // 152
    variant<PP_ColorTemperature>(4, "Color Temperature"),                                                    // 153
    variant<PP_ColorTemperature>(5, "Color Temperature"),                                                    // 154
    variant<PP_ColorModify>(2, "Black & White"),                                                             // 155
    variant<PP_ColorModify>(3, "Photo Styles"),                                                              // 156
    variant<PP_ColorModify>(4, "Photo Styles"),                                                              // 157
    texture("Vignette 1", "Vignettes", "Vignette1.jpg", BlendMode::Multiply),                                // 158
    texture("Vignette 2", "Vignettes", "Vignette2.jpg", BlendMode::Multiply),                                // 159
    texture("Vignette 3", "Vignettes", "Vignette3.jpg", BlendMode::Multiply),                                // 160
    texture("Vignette 4", "Vignettes", "Vignette4.jpg", BlendMode::Multiply),                                // 161
    texture("Vignette 5", "Vignettes", "Vignette5.jpg", BlendMode::Multiply),                                // 162
    texture("Vignette White 1", "Vignettes", "VignetteWhite1.jpg", BlendMode::Screen),                       // 163
    texture("Vignette White 2", "Vignettes", "VignetteWhite2.jpg", BlendMode::Screen),                       // 164
    texture("Vignette White 3", "Vignettes", "VignetteWhite3.jpg", BlendMode::Screen),                       // 165
    texture("Vignette White 4", "Vignettes", "VignetteWhite4.jpg", BlendMode::Screen),                       // 166
    texture("Vignette White 5", "Vignettes", "VignetteWhite5.jpg", BlendMode::Screen),                       // 167
    variant<PP_Linocut>(0, "Art"),                                                                           // 168
    variant<PP_Linocut>(1, "Art"),                                                                           // 169
    variant<PP_Mosaic1>(2, "SFX"),                                                                           // 170
    frame("Photo Border 1", "Frames", 3, 1),                                                                 // 171
    frame("Photo Border 2", "Frames", 3, 2),                                                                 // 172
    frame("Photo Border 3", "Frames", 3, 3),                                                                 // 173
    frame("Photo Border 4", "Frames", 3, 4),                                                                 // 174
    frame("Photo Border 5", "Frames", 3, 5),                                                                 // 175
    frame("Photo Border 6", "Frames", 3, 6),                                                                 // 176
    frame("Photo Border 7", "Frames", 3, 7),                                                                 // 177
    texture("Butterflies Frame 1", "Frames", "orv_butterflies1.png", BlendMode::AlphaOver),                  // 178
    texture("Butterflies Frame 2", "Frames", "orv_butterflies2.png", BlendMode::AlphaOver),                  // 179
    texture("Flowers Frame 1", "Frames", "orv_flowers_frame1.png", BlendMode::AlphaOver),                    // 180
    texture("Flowers Frame 2", "Frames", "orv_flowers_frame2.png", BlendMode::AlphaOver),                    // 181
    texture("Cupids 1", "Frames", "orv_cupids1.png", BlendMode::AlphaOver),                                  // 182
    texture("Cupids 2", "Frames", "orv_cupids2.png", BlendMode::AlphaOver),                                  // 183
    texture("Stardust Frame", "Frames", "orv_stardust1.jpg", BlendMode::Screen),                             // 184
    texture("Lauderdale", "Cross Processed", "Crosspro-1.jpg", BlendMode::Overlay, "Crosspro 1"),            // 185
    texture("Glendale", "Cross Processed", "Crosspro-2.jpg", BlendMode::Overlay, "Crosspro 2"),              // 186
    texture("Midway", "Cross Processed", "Crosspro-3.jpg", BlendMode::Overlay, "Crosspro 3"),                // 187
    texture("Pacific", "Cross Processed", "Crosspro-4.jpg", BlendMode::Overlay, "Crosspro 4"),               // 188
    texture("Crystal River", "Cross Processed", "Crosspro-5.jpg", BlendMode::Overlay, "Crosspro 5"),         // 189
    variant<PP_LensFilter>(0, "Color Lenses"),                                                               // 190
    variant<PP_LensFilter_Hard>(0, "Color Lenses"),                                                          // 191
    variant<PP_LensFilter>(1, "Color Lenses"),                                                               // 192
    variant<PP_LensFilter_Hard>(1, "Color Lenses"),                                                          // 193
    variant<PP_LensFilter>(2, "Color Lenses"),                                                               // 194
    variant<PP_LensFilter_Hard>(2, "Color Lenses"),                                                          // 195
    variant<PP_LensFilter>(3, "Color Lenses"),                                                               // 196
    variant<PP_LensFilter_Hard>(3, "Color Lenses"),                                                          // 197
    variant<PP_LensFilter>(4, "Color Lenses"),                                                               // 198
    variant<PP_LensFilter_Hard>(4, "Color Lenses"),                                                          // 199
    variant<PP_LensFilter>(5, "Color Lenses"),                                                               // 200
    variant<PP_LensFilter_Hard>(5, "Color Lenses"),                                                          // 201
    variant<PP_LensFilter>(6, "Color Lenses"),                                                               // 202
    variant<PP_LensFilter_Hard>(6, "Color Lenses"),                                                          // 203
    variant<PP_LensFilter>(7, "Color Lenses"),                                                               // 204
    variant<PP_LensFilter_Hard>(7, "Color Lenses"),                                                          // 205
    variant<PP_LensFilter>(8, "Color Lenses"),                                                               // 206
    variant<PP_LensFilter_Hard>(8, "Color Lenses"),                                                          // 207
    variant<PP_LensFilter>(9, "Color Lenses"),                                                               // 208
    variant<PP_LensFilter_Hard>(9, "Color Lenses"),                                                          // 209
    plain<PP_HFX_Twilight>("Hollywood FX"),                                                                  // 210
    plain<PP_HFX_Sparta>("Hollywood FX"),                                                                    // 211
    plain<PP_HFX_Predator>("Hollywood FX"),                                                                  // 212
    plain<PP_HFX_ColorComics>("Hollywood FX"),                                                               // 213
    plain<PP_HFX_BWComics>("Hollywood FX"),                                                                  // 214
    plain<PP_HFX_SinCity>("Hollywood FX"),                                                                   // 215
    plain<PP_HFX_Avatar>("Hollywood FX"),                                                                    // 216
    variant<PP_CS>(0, "Tintaro"),                                                                            // 217
    variant<PP_CS>(1, "Tintaro"),                                                                            // 218
    variant<PP_CS>(2, "Tintaro"),                                                                            // 219
    variant<PP_CS>(3, "Tintaro"),                                                                            // 220
    variant<PP_CS>(5, "Tintaro"),                                                                            // 221
    variant<PP_CS>(4, "Tintaro"),                                                                            // 222
    frame("Art Frame 1", "Art Frames", 2, 1),                                                                // 223
    frame("Art Frame 2", "Art Frames", 2, 2),                                                                // 224
    frame("Art Frame 3", "Art Frames", 2, 3),                                                                // 225
    frame("Art Frame 4", "Art Frames", 2, 4),                                                                // 226
    frame("Art Frame 5", "Art Frames", 2, 5),                                                                // 227
    frame("Art Frame 6", "Art Frames", 2, 6),                                                                // 228
    frame("Art Frame 7", "Art Frames", 2, 7),                                                                // 229
    frame("Art Frame 8", "Art Frames", 2, 8),                                                                // 230
    frame("Art Frame 9", "Art Frames", 2, 9),                                                                // 231
    frame("Art Frame 10", "Art Frames", 2, 10),                                                              // 232
    frame("Art Frame 11", "Art Frames", 2, 11),                                                              // 233
    frame("Art Frame 12", "Art Frames", 2, 12),                                                              // 234
    frame("Art Frame 13", "Art Frames", 2, 13),                                                              // 235
    frame("Art Frame 14", "Art Frames", 2, 14),                                                              // 236
    frame("Art Frame 15", "Art Frames", 2, 15),                                                              // 237
    frame("Art Frame 16", "Art Frames", 2, 16),                                                              // 238
    frame("Classic Frame 1", "Classic Frames", 1, 1),                                                        // 239
    frame("Classic Frame 2", "Classic Frames", 1, 2),                                                        // 240
    frame("Classic Frame 3", "Classic Frames", 1, 3),                                                        // 241
    frame("Classic Frame 4", "Classic Frames", 1, 4),                                                        // 242
    frame("Classic Frame 5", "Classic Frames", 1, 5),                                                        // 243
    frame("Classic Frame 6", "Classic Frames", 1, 6),                                                        // 244
    frame("Classic Frame 7", "Classic Frames", 1, 7),                                                        // 245
    frame("Classic Frame 8", "Classic Frames", 1, 8),                                                        // 246
    frame("Classic Frame 9", "Classic Frames", 1, 9),                                                        // 247
    frame("Classic Frame 10", "Classic Frames", 1, 10),                                                      // 248
    frame("Classic Frame 11", "Classic Frames", 1, 11),                                                      // 249
    frame("Classic Frame 12", "Classic Frames", 1, 12),                                                      // 250
    frame("Classic Frame 13", "Classic Frames", 1, 13),                                                      // 251
    frame("Classic Frame 14", "Classic Frames", 1, 14),                                                      // 252
};

}  // namespace

std::span<const PostProcessCatalogueRow> PostProcessCatalogue::rows() { return kRows; }

const PostProcessCatalogueRow* PostProcessCatalogue::rowNamed(std::string_view name)
{
    for (const Row& row : kRows)
        if (row.name == name)
            return &row;
    return nullptr;
}

std::vector<std::string> PostProcessCatalogue::effectThumbnailFileNames()
{
    std::vector<std::string> out;
    for (const Row& row : kRows) {
        if (row.form == PostProcessCatalogueForm::Frame)
            continue;
        std::string name(row.name);
        for (char& c : name)
            if (c == ' ')
                c = '_';
        out.push_back(name + ".jpg");
    }
    return out;
}

std::vector<std::string> PostProcessCatalogue::categories()
{
    std::vector<std::string> out;
    for (const Row& row : kRows) {
        bool seen = false;
        for (const std::string& c : out)
            seen = seen || c == row.category;
        if (!seen)
            out.emplace_back(row.category);
    }
    return out;
}

fnd::Result<std::shared_ptr<PostProcess>> PostProcessCatalogue::makeEffect(const PostProcessCatalogueRow& row,
                                                                           PostProcessOwner* owner, int index)
{
    if (!row.create)
        return fnd::Error::make(std::string(kPostProcessCatalogueErrorDomain), 1,
                                "The catalogue row \"" + std::string(row.name) + "\" has no way to make its effect.");
    std::shared_ptr<PostProcess> effect = row.create(row, owner, index);
    if (!row.identifier.empty())
        effect->setIdentifier(std::string(row.identifier));
    return effect;
}

std::shared_ptr<PP_SuperFilter> PostProcessCatalogue::makeSuperFilter()
{
    return std::make_shared<PP_SuperFilter>(nullptr, 0);
}

fnd::Result<PostProcessCatalogue> PostProcessCatalogue::build(PostProcessOwner* owner)
{
    PostProcessCatalogue catalogue;
    catalogue.m_pp.reserve(std::size(kRows));
    for (const Row& row : kRows)
        catalogue.m_pp.push_back(FND_TRY(makeEffect(row, owner, int(catalogue.m_pp.size()))));
    catalogue.m_super_filter = makeSuperFilter();
    return catalogue;
}

std::shared_ptr<PostProcess> PostProcessCatalogue::effectNamed(std::string_view name) const
{
    for (const std::shared_ptr<PostProcess>& effect : m_pp)
        if (effect->get_name() == name)
            return effect;
    return nullptr;
}

PostProcessRunOutcome PostProcessCatalogue::run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& source,
                                                bool preview, bool silent)
{
    if (effect) {
        PostProcess::global_clean();
        effect->prepare(source);
    }
    return runPrepared(effect, preview, silent, false);
}

PostProcessRunOutcome PostProcessCatalogue::runOnCurrentImage(const std::shared_ptr<PostProcess>& effect, bool preview,
                                                              bool silent)
{
    if (effect)
        effect->prepare(nullptr);
    return runPrepared(effect, preview, silent, true);
}

PostProcessRunOutcome PostProcessCatalogue::runPrepared(const std::shared_ptr<PostProcess>& effect, bool preview,
                                                        bool silent, bool takeResult)
{
    PostProcessRunOutcome outcome;
    if (!effect) {
        outcome.failure = "no effect";
        return outcome;
    }
    outcome.customPath = effect->has_custom_process_function();
    effect->set_silent_mode(silent);
    if (preview) {
        effect->on_preview_entered();
        effect->set_preview_mode(true);
    }

    // The end arrives on the main loop; a cancel would be posted on the
    // worker and nothing else ends a run.
    std::atomic<bool> ended{false};
    bool failed = false;
    std::string reason;
    gfx::ImageRef resultImage;
    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto endId =
        center.addObserver(kPostProcessEndProcessNotification, effect.get(), [&](const fnd::Notification& n) {
            if (const fnd::Value* f = n.userInfo().find(kPostProcessFailedKey))
                failed = f->boolValue();
            if (const fnd::Value* r = n.userInfo().find(kPostProcessFailureReasonKey))
                reason = r->isString() ? r->string() : std::string();
            resultImage = n.userObject<const gfx::Image>(kPostProcessResultImageKey);
            ended = true;
        });
    const auto cancelId =
        center.addObserver(kPostProcessProcessCancelledNotification, nullptr, [&](const fnd::Notification&) {
            failed = true;
            reason = "cancelled";
            ended = true;
        });
    const std::shared_ptr<fnd::Thread> thread = PostProcess::startProcessThread(effect, "CatalogueRun");
    thread->join();
    fnd::RunLoop::main().runUntil([&] { return ended.load(); }, 600);
    center.removeObserver(endId);
    center.removeObserver(cancelId);

    if (preview)
        effect->on_preview_exit();
    if (!ended) {
        outcome.failure = "the run did not end";
    } else if (failed) {
        outcome.failure = reason.empty() ? std::string("failed") : reason;
    } else if (outcome.customPath) {
        outcome.image = resultImage;
        if (!outcome.image)
            outcome.failure = "the effect made no image";
    } else {
        outcome.image = takeResult && !preview ? PostProcess::takeCurrentImage()
                                               : PostProcess::resultImageFromCurrentDataIsPreview(preview);
        if (!outcome.image)
            outcome.failure = "no result buffer";
    }
    return outcome;
}
