#pragma once

#include "uikit/View.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ui {

// Something on screen changed (a value, a drawing, an animation step): the
// front end renders a frame when this count moved since the last one.
void markNeedsRender();
uint64_t renderGeneration();

// Draws view trees with the graphics layer: each view's background, layer
// image and drawn content, with its presentation geometry, opacity, clipping,
// border and shadow, then its subviews in order.
//
// Frames are rendered incrementally: the compositor keeps, for every visible
// view, where it landed and with which look (a display list), compares it with
// the previous frame's and redraws only the pixels whose views moved, changed
// or went away.
class Compositor {
public:
    struct Entry {
        Rect box;  // device pixels, integral, already clipped
        AffineTransform ctm;
        float alpha = 1;
        float transitionProgress = -1;
        uint64_t version = 0;
        bool operator==(const Entry&) const = default;
    };
    using DisplayList = std::unordered_map<uint64_t, Entry>;

    // Lays out and redraws what asked for it in the subtree.
    static void prepare(View& root);
    // The display list of a tree whose root space maps to device pixels by `base`.
    static DisplayList collect(View& root, const AffineTransform& base, double now, const Rect& deviceBounds);
    // The device rectangles that differ between two display lists, merged into
    // a few integral rectangles inside deviceBounds.
    static std::vector<Rect> damage(const DisplayList& before, const DisplayList& after, const Rect& deviceBounds);

    // Draws the subtree of `root` (in root's own bounds space, which the
    // context's user space must be) at `now`. Only views whose pixels touch
    // `deviceCull` (when given) draw their own content.
    static void renderBody(gfx::BitmapContext& context, View& root, float alpha, double now, const Rect* deviceCull);
    // The look of a view and its subviews now, in its bounds, at the screen scale.
    static gfx::ImageRef snapshot(View& view);

private:
    static void renderView(gfx::BitmapContext& context, View& view, float alpha, double now, const Rect* deviceCull);
    static void drawOwn(gfx::BitmapContext& context, View& view, const Layer::Presentation& p, float alpha);
    static void collectView(View& view, const AffineTransform& parentToDevice, float alpha, const Rect& clip,
                            double now, DisplayList& out);
};

}  // namespace ui
