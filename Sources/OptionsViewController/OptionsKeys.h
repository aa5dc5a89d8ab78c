#pragma once

#include <string_view>

// Every user-default key of the application's options, declared once here.

// Bool, NO on a fresh install: the mask painter shows a ring of the brush
// under the finger, and the marker in its drawing preview.
inline constexpr std::string_view OptionsViewControllerShowBrushOutlineKey = "OptionsViewControllerShowBrushOutlineKey";
// Bool, NO on a fresh install: the mask painter shows the drawing preview.
inline constexpr std::string_view OptionsViewControllerShowDrawingPreviewKey =
    "OptionsViewControllerShowDrawingPreviewKey";
