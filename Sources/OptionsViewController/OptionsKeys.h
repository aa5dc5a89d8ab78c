#pragma once

#include <string_view>

// Every user-default key of the application's options, declared once here.

// Number, 1 ("Normal") on a fresh install: the preview quality, 0 "Low",
// 1 "Normal", 2 "High"; readers take its integer value.
inline constexpr std::string_view OptionsViewControllerPreviewOptionQualityKey = "preview_option_quality";
// Bool, YES on a fresh install: the progress overlay of an apply shows facts.
inline constexpr std::string_view OptionsViewControllerAmazingFactsKey = "display_amazing_facts";
// Bool, YES on a fresh install: a newly picked photo is offered to the
// square maker. Spelled as designed.
inline constexpr std::string_view OptionsViewControllerShowSqareCropKey = "OptionsViewControllerShowSqareCropKey";
// Bool, NO on a fresh install: the mask painter shows a ring of the brush
// under the finger, and the marker in its drawing preview.
inline constexpr std::string_view OptionsViewControllerShowBrushOutlineKey = "OptionsViewControllerShowBrushOutlineKey";
// Bool, NO on a fresh install: the mask painter shows the drawing preview.
inline constexpr std::string_view OptionsViewControllerShowDrawingPreviewKey =
    "OptionsViewControllerShowDrawingPreviewKey";
// Bool, YES on a fresh install: camera shots get the position as GPS metadata.
inline constexpr std::string_view OptionsViewControllerSaveImageLocationKey =
    "OptionsViewControllerSaveImageLocationKey";
// Bool, YES on a fresh install: a shake picks a random effect.
inline constexpr std::string_view OptionsViewControllerShakeKey = "shake_option_enabled";
// Bool, YES on a fresh install: written by the effect preview toolbar.
inline constexpr std::string_view OptionsViewControllerEffectsParametersKey = "effects_parameters";
// Integer, absent on a fresh install: the index of the working resolution
// ("320" ... "3072"), kept at most the device's highest index.
inline constexpr std::string_view OptionsViewControllerResolutionKey = "resolution";
// Bool, absent on a fresh install: the main screen opens the photo library
// at start instead of its menu.
inline constexpr std::string_view OptionsViewControllerStartAppWithKey = "start_app_with";
