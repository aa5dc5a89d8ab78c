#pragma once

#include "uikit/Types.h"
#include "uikit/View.h"

#include "foundation/Value.h"

#include "graphics/BitmapContext.h"

#include <optional>
#include <string>
#include <vector>

// The promotion client's drawing functions: filled and rounded rectangles in
// the current context, a rounded-corner mask for a view, and the reading of
// the host's colours.
//
// The host hands its colours over inside value trees (the configuration's
// `gradients`): a colour there is an array of its components in 0..1, two
// for a grey (white, alpha) or four for an RGB colour (red, green, blue,
// alpha), the component counts of the platform's grey and RGB colours.
class PMSDKDraw {
public:
    // Fills the rectangle in the current context with that colour.
    static void drawRectangleWithRect(const ui::Rect& rect, double red, double green, double blue, double alpha);
    // Fills the rectangle in the current context with `fill` (nothing without
    // one), its corners rounded by `radius` when that is not 0.
    static void drawRect(const ui::Rect& rect, const ui::Color* fill, ui::Float radius);
    // Starts a new path in the context: a closed rectangle laid half a point
    // inside `rect`, its corners arcs of `radius` (square for 0).
    static void addRoundedRectToPath(gfx::BitmapContext& context, const ui::Rect& rect, ui::Float radius);
    // Rounds the view's corners and clips its content to them.
    static void addRoundedCornerToImage(ui::View& view, ui::Float radius);
    // The colours among the elements of an array, in order; anything else is
    // skipped (an array without colours, or no array, gives none).
    static std::vector<ui::Color> getCGColorArrayFromUIColors(const fnd::Value& colors);
    // One host colour; nullopt for anything that is not a colour.
    static std::optional<ui::Color> colorFromValue(const fnd::Value& value);
    // The colour as the host hands it over (four components).
    static fnd::Value valueFromColor(const ui::Color& color);
    // Draws zero-terminated Mac Roman text in the named font with its
    // baseline's left end at the rectangle's origin.
    static void drawText(const char* text, const char* fontName, ui::Float fontSize, float red, float green, float blue,
                         float alpha, const ui::Rect& rect);

    // A view transition to run: its length, pacing, kind and direction.
    struct Transition {
        double duration = 0;
        ui::ViewAnimationCurve timing = ui::ViewAnimationCurve::EaseInOut;
        std::string type;
        std::string subtype;
    };
    static Transition transitionWithDuration(double duration, std::string type, std::string subtype);
};
