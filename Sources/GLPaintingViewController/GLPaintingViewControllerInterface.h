#pragma once

#include "uikit/Types.h"

// The interface "GLPaintingViewController", made in code for the 1024 x 768
// landscape screen:
//
//   the drawing area    (0, 0, 816, 768), where the painting view is fitted
//                       over a pattern background; no control lies over it,
//                       so a stroke begun anywhere on the picture paints
//   the tool column     (816, 0, 208, 768): the modes Paint, Erase and
//                       Pan & Zoom, show-mask, Reverse, Clear and Recent,
//                       the four preset brushes, the brush preview, the
//                       brush sliders Diameter, Softness and Opacity (at
//                       column points (24, 370), (24, 416), (24, 462), each
//                       160 x 30 under its title), Undo and Redo, and Done,
//                       Cancel and Close (dismiss)
//   the drawing aids    the brush outline (220 x 220, hidden) and the
//                       drawing preview panel (0, 0, 200, 150, hidden) with
//                       its picture and brush marker
namespace painter_layout {
inline const ui::Rect kDrawingArea{0, 0, 816, 768};
inline const ui::Rect kToolColumn{816, 0, 208, 768};
// In the tool column's own points.
inline const ui::Rect kBrushPreview{68, 282, 72, 72};
inline const ui::Rect kDiameterSlider{24, 370, 160, 30};
inline const ui::Rect kSoftnessSlider{24, 416, 160, 30};
inline const ui::Rect kOpacitySlider{24, 462, 160, 30};
inline const ui::Rect kOutlineFrame{0, 0, 220, 220};
inline const ui::Rect kPreviewPanel{0, 0, 200, 150};
// The preset brush buttons' tags: hard, hard and faint, soft, soft and faint.
inline constexpr int kPresetTags[] = {600, 601, 602, 603};
}  // namespace painter_layout

// Registers the builder with ui::Nib; later calls change nothing.
void registerGLPaintingViewControllerInterface();
