#pragma once

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"

#include <cmath>
#include <cstdint>

namespace ui {

// The platform's value types are the graphics layer's.
using gfx::AffineTransform;
using gfx::Color;
using gfx::Float;
using gfx::Font;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

struct EdgeInsets {
    Float top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// How far apart two points are (touch slop, tap distances).
inline Float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline Rect insetRect(const Rect& r, const EdgeInsets& e)
{
    return Rect(r.origin.x + e.left, r.origin.y + e.top, r.size.width - e.left - e.right,
                r.size.height - e.top - e.bottom);
}

// How a view's content (its drawing or its layer's image) fills its bounds;
// the platform's numbering.
enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where content of `contentSize` lands inside `bounds` for a content mode.
Rect contentRect(ContentMode mode, const Rect& bounds, Size contentSize);

// Autoresizing mask bits (the platform's values).
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ViewAnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

enum class ViewAnimationTransition { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };
// How the status bar comes and goes.
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

// Options of the block animations (the platform's bit values).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1 << 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
    AnimationOptionTransitionNone = 0 << 20,
    AnimationOptionTransitionFlipFromLeft = 1 << 20,
    AnimationOptionTransitionFlipFromRight = 2 << 20,
    AnimationOptionTransitionCurlUp = 3 << 20,
    AnimationOptionTransitionCurlDown = 4 << 20,
    AnimationOptionTransitionCrossDissolve = 5 << 20,
    AnimationOptionTransitionFlipFromTop = 6 << 20,
    AnimationOptionTransitionFlipFromBottom = 7 << 20,
};

// Control events (bit values of the platform).
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

// Control states: a bit set; Normal is the empty set.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3,
};
inline bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

// Orientation masks of supportedInterfaceOrientations.
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscape = (1 << 4) | (1 << 3),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };
// OverCurrentContext: over the presenter's view, which stays on screen behind
// the presented one (a translucent screen shows it dimmed).
enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    OverCurrentContext = 4
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5
};
enum class BaselineAdjustment { AlignBaselines = 0, AlignCenters = 1, None = 2 };

// A named colour of the platform's.
inline Color groupTableViewBackgroundColor() { return Color::rgba(0.77f, 0.80f, 0.85f, 1); }

}  // namespace ui
