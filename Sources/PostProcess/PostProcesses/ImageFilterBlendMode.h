#pragma once

// How the texture image filter (PP_ImageFilter) combines the photo colour S
// with the texture colour T. The numbers are stored keys: the catalogue and
// saved presets know a texture entry by them, so no value may change.
enum class ImageFilterBlendMode : int {
    Unchanged = 0,                    // the photo as it is; also every value outside 1..41
    Multiply = 1,                     // S x T, brightened by 1.1
    MultiplyDim = 2,                  // S x T, darkened by 0.9
    MultiplyStrong = 3,               // 1.6 x S x (T + 0.04), no parameter
    TintedGrey = 4,                   // the photo's grey, brightened, times T
    MultiplyKeepingWhite = 5,         // S x T, but T itself where T is near white
    TextureKeyedByWhite = 6,          // T, but the photo where T is near white
    EmbossedGrey = 7,                 // the grey at an offset by T's brightness, times T
    Subtract = 8,                     // S - T
    CoverageByRed = 9,                // T over S, T's red as its coverage
    Mix = 10,                         // 0.6 x S + 0.4 x T
    MultiplyKeepingWhiteBright = 11,  // S x T mixed in, brightened, T where near white
    SaturatedRed = 12,                // red saturated and multiplied, green and blue dimmed
    SaturatedGreen = 13,              // the same with green
    SaturatedBlue = 14,               // the same with blue
    GreyContrast = 15,                // a grey of both means, contrasted
    Overlay = 16,                     // overlay of T on S
    OverlayOnTexture = 17,            // overlay of S on T, no parameter
    Screen = 18,
    SoftLight = 19,
    HardLight = 20,
    Ignored = 21,    // the photo unchanged (the texture is not read)
    AlphaOver = 22,  // T over S by T's own alpha
    HardMix = 23,
    InvertedHalfAdd = 24,  // S + 1 - T / 2
    Lighten = 25,
    DesaturatedOverlay = 26,  // S overlaid on a less saturated T
    WarmSoftLight = 27,       // a warm, flattened photo soft-lit by T's grey
    ContrastOverlay = 28,     // a contrasted photo overlaid with T
    // Colour looks of the photo alone (the texture is loaded but not used).
    CrossRedLift = 29,      // red lifted by a bell curve, then an S-curve on the luma
    CrossGreenLift = 30,    // the same with green
    CrossCosineRed = 31,    // a cosine red and a squared blue, then the luma S-curve
    WarmLevels = 32,        // gamma-lifted channels with a warm red level
    LogGreen = 33,          // a logarithmic green and a dimmed blue
    LevelsSCurve = 34,      // levels, then half an S-curve
    WashedBell = 35,        // washed-out channels on bell curves, a light luma curve
    WashedWarm = 36,        // washed-out, warm and blue-squared, a light luma curve
    MutedGreenLift = 37,    // green lifted, then muted towards the mean
    MatrixOverlay = 38,     // a colour matrix overlaid on the photo
    OverlayOnMatrix = 39,   // the photo overlaid on the colour matrix
    WarmBrownOverlay = 40,  // a warm brown of the photo's lightness overlaid
    LumaOverlay = 41,       // a weighted grey overlaid, then averaged
};
