#pragma once

// What every screen with a crop frame shares: the picture turned back by the
// frame's angle, the frame's rectangle on that turned canvas, the drawing of
// the part under it, the quarter turns' and mirrors' rendering, and the
// frame's own steps (its corners under a finger, its turns, its guides and
// the pivot it turns about). A screen keeps its own views and state and
// hands them in.

#include "CropView/CropView.h"

#include "uikit/View.h"

#include "graphics/Image.h"

#include <memory>
#include <string>

// The picture turned back by the frame's angle: the turn T, and the canvas
// that holds the turned picture. The width is rounded and the height is not,
// as the frame's mapping expects; a bitmap of the canvas has ceil(height) rows.
struct CropCanvas {
    ui::AffineTransform turn;
    ui::Point offset;
    double width = 0;
    double height = 0;

    CropCanvas(float frameDegrees, ui::Size image);

    // Where a point of the upright picture lands on the canvas.
    ui::Point map(ui::Point p) const;
    ui::Rect bounds() const { return ui::Rect(0, 0, float(width), float(height)); }
    ui::Rect bitmapBounds() const;
    // The pixels a rectangle on the canvas covers: its sides rounded, cut to
    // the bitmap.
    ui::Rect roundedPart(const ui::Rect& onCanvas) const;
};

// The frame's rectangle on `canvas`, in the units of `canvasView` (the view
// that shows the upright picture, one unit a pixel): where it would lie with
// the view's bounds the canvas's and the frame upright. The views and the
// frame are as they were afterwards.
ui::Rect cropRectOnCanvas(CropView& frame, ui::View& canvasView, const CropCanvas& canvas);

// Whether that rectangle meets the canvas at all.
bool cropRectIntersectsCanvas(CropView& frame, ui::View& canvasView, const CropCanvas& canvas);

// "Can't crop": the frame misses the picture.
void showCropMissesImageAlert();

// The part `part` (canvas pixels, whole numbers) of `image` turned onto
// `canvas`, black where the picture is not: only that part is drawn, into a
// bitmap of its size. Null when it cannot be drawn.
gfx::ImageRef drawCanvasPart(const gfx::Image& image, const CropCanvas& canvas, const ui::Rect& part);

// `image` under `transform` about its centre, on a canvas of the transformed
// picture's size (rounded), black under the picture. Null when it cannot be
// drawn.
gfx::ImageRef imageWithTransform(const gfx::Image& image, const ui::AffineTransform& transform);
// The same on a canvas of `size`: the middle of the transformed picture.
gfx::ImageRef imageWithTransform(const gfx::Image& image, const ui::AffineTransform& transform, ui::Size size);

// Entries within rounding of -1, 0 or 1 made exact, so that quarter turns and
// mirrors built from float angles move pixels onto pixels.
ui::AffineTransform snappedToQuarterTurns(const ui::AffineTransform& transform);

// ---- the frame's steps
inline constexpr float kCropCoarseTurnStep = 5;
inline constexpr float kCropFineTurnStep = 1;
// The frame turns over this long.
inline constexpr double kCropFrameTurnSeconds = 0.3;
// The guides stay this long after the frame stops changing.
inline constexpr double kCropGuidesLingerSeconds = 2.0;

// 5 gives 1, anything else 5.
float nextCropTurnStep(float step);
// The step button's title: "5°", "1°".
std::string cropTurnStepTitle(float step);

// The corner whose handle holds `point` (frame coordinates), tried left-top,
// right-top, right-bottom, left-bottom; -1 for none.
int cropCornerAt(const CropView& frame, ui::Point point);

// Moves that corner (0-3, as above) to `point`; the frame keeps its minimum
// size and preset.
void moveCropCorner(CropView& frame, int corner, ui::Point point);

// Puts `before` back when the rectangle's centre has left `screen`'s bounds;
// true when it did.
bool undoCropMoveLeavingView(CropView& frame, const ui::Rect& before, ui::View& screen);

// Turns the frame to `angleDegrees` (its whole angle) over 0.3 s and shows the
// guides, which go off 2 s later.
void rotate_crop_view(const std::shared_ptr<CropView>& frame, float angleDegrees);

// On: cancels the frame's pending guide changes and shows the guides at once.
// Off: hides them 2 s later.
void set_crop_view_needs_display_guides(const std::shared_ptr<CropView>& frame, bool on);

// Moves the frame's pivot to the rectangle's centre and the frame by the drag's
// displacement (both points in the screen's view), so that the rectangle stays
// where it is on screen and later turns pivot about its centre.
void update_crop_view_anchor_point(CropView& frame, ui::Point dragBegin, ui::Point dragEnd);
