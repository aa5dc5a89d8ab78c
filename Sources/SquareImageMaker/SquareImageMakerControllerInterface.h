#pragma once

#include "uikit/Types.h"

// The interface "SquareImageMakerController", made in code for the
// 1024 x 768 screen:
//
//   the square window   600 x 600 at (212, 58): centred across the screen
//                       and in the 716 points above the button bar
//   the scroll view     exactly over the window, so the content origin is the
//                       window's corner and the cut matches what shows
//   the image view      the scroll view's content, starting as the window
//                       (0, 0, 600, 600)
//   the overlay         a SquareView over both, (0, 0, 1024, 716), its
//                       window the same square
//   the button bar      (0, 716, 1024, 52): "Whole photo" (the mode button,
//                       lit while the photo is kept whole) at the left,
//                       "Cancel" and "OK" at the right
//   the hint            a dark rounded box above the window, as wide as it,
//                       saying what the current mode does
//
// In keep-whole mode the photo fills 700 x 716 from the top of the screen,
// centred on the window (162 to 862).
namespace square_maker_layout {
inline constexpr ui::Float kWindowSide = 600;
inline const ui::Rect kSquareWindow{212, 58, kWindowSide, kWindowSide};
inline const ui::Rect kOverlayFrame{0, 0, 1024, 716};
inline const ui::Rect kButtonBar{0, 716, 1024, 52};
}  // namespace square_maker_layout

inline constexpr const char* kSquareImageMakerControllerInterfaceName = "SquareImageMakerController";

// Registers the builder with ui::Nib; later calls change nothing.
void registerSquareImageMakerControllerInterface();
