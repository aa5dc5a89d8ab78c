#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Path.h"

#include "foundation/Error.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace gfx {

class BitmapContext;
class PreparedBitmap;
using BitmapContextRef = std::shared_ptr<BitmapContext>;

// Colours at locations 0..1 along a gradient (device RGB). Without
// locations the colours are spread evenly from 0 to 1.
struct Gradient {
    std::vector<Color> colors;
    std::vector<Float> locations;
};

// Whether a gradient also paints before its start and after its end (with
// the first and the last colour); by default it paints only in between.
enum GradientDrawingOptions : unsigned {
    GradientDrawsBeforeStartLocation = 1,
    GradientDrawsAfterEndLocation = 2,
};

// A drawing context over a pixel buffer: the bitmap context of the platform.
//
// Coordinates: the default space has its origin at the bottom-left corner of
// the bitmap, y upward, one unit per pixel; the last row in memory is the
// bottom row, so filling (0, 0, 1, 1) colours the first pixel of the last
// row. The current transform (CTM) maps user space into that space; path
// points are transformed when they are added, line widths when stroking.
//
// drawImage(rect, bitmap) puts the bitmap's top row at the rect's maxY in user
// space (upright in a y-up space). Sampling: a destination pixel takes the
// source at the point its centre maps to, bilinearly interpolated between
// the four nearest source pixel centres, edges clamped (extended) inside the
// rectangle; InterpolationQuality::None takes the nearest pixel; High also
// averages when shrinking a lot. Edges of the rectangle that fall inside a
// pixel cover it partially (antialiased). A draw that maps source pixels one
// to one (whole-pixel position, scale 1 or a vertical flip) copies them exactly.
//
// Drawing runs through Cairo on a scratch copy of just the affected pixel
// region, converted from and back to the buffer's layout in one pass each;
// where a draw is known to replace every pixel of the region the read is
// skipped, and plain one-to-one image copies bypass Cairo.
//
// Not thread-safe: one thread draws into a context at a time.
class BitmapContext {
public:
    // A context over a new buffer owned by the context, cleared to zero
    // (transparent black). Fails for a size above maxPixelCount() or when the
    // buffer cannot be allocated.
    static fnd::Result<BitmapContextRef> create(int width, int height, AlphaInfo layout);
    // A context over the caller's buffer; the buffer must outlive the context.
    static fnd::Result<BitmapContextRef> create(uint8_t* data, int width, int height, size_t bytesPerRow,
                                                AlphaInfo layout);
    // A context that takes ownership of a buffer of at least bytesPerRow * height bytes.
    static fnd::Result<BitmapContextRef> create(std::unique_ptr<uint8_t[]> data, int width, int height,
                                                size_t bytesPerRow, AlphaInfo layout);

    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    AlphaInfo alphaInfo() const { return layout_; }
    ColorSpace colorSpace() const { return ColorSpace::DeviceRGB; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    // Hands an owned buffer over to the caller (null for a caller's buffer).
    // The context keeps drawing into it, so the caller keeps it alive as long
    // as the context.
    std::unique_ptr<uint8_t[]> releaseOwnedData() { return std::move(owned_); }

    // A copy of the pixels as an image bitmap (the context's layout).
    BitmapRef makeImage() const;

    // ---- graphics state
    void saveGState();
    void restoreGState();
    const AffineTransform& ctm() const { return state_.ctm; }
    // Replaces the transform: used by the image-context stack to set its
    // flipped, scaled base space.
    void setBaseCTM(const AffineTransform& t);
    void translateCTM(Float tx, Float ty);
    void scaleCTM(Float sx, Float sy);
    void rotateCTM(Float angle);
    void concatCTM(const AffineTransform& t);

    void setFillColor(const Color& c) { state_.fill = c; }
    void setStrokeColor(const Color& c) { state_.stroke = c; }
    Color fillColor() const { return state_.fill; }
    Color strokeColor() const { return state_.stroke; }
    void setAlpha(float a) { state_.alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
    void setBlendMode(BlendMode m) { state_.blend = m; }
    void setInterpolationQuality(InterpolationQuality q) { state_.interpolation = q; }
    void setShouldAntialias(bool on) { state_.antialias = on; }
    void setLineWidth(Float w) { state_.lineWidth = w; }
    void setLineCap(LineCap c) { state_.cap = c; }
    void setLineJoin(LineJoin j) { state_.join = j; }
    void setMiterLimit(Float m) { state_.miterLimit = m; }
    Float lineWidth() const { return state_.lineWidth; }
    float alpha() const { return state_.alpha; }
    BlendMode blendMode() const { return state_.blend; }

    // ---- current path (in user space when added)
    void beginPath() { path_ = Path(); }
    void moveTo(Float x, Float y);
    void addLineTo(Float x, Float y);
    void addCurveTo(Float c1x, Float c1y, Float c2x, Float c2y, Float x, Float y);
    void addQuadCurveTo(Float cx, Float cy, Float x, Float y);
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise);
    void addArcToPoint(Float x1, Float y1, Float x2, Float y2, Float radius);
    void addPath(const Path& p);
    void closePath();
    bool isPathEmpty() const { return path_.isEmpty(); }

    // Painting consumes the current path.
    void fillPath();
    void eoFillPath();
    void strokePath();
    void fillRect(const Rect& r);
    void fillRects(const std::vector<Rect>& rects);
    void strokeRect(const Rect& r);
    void strokeRectWithWidth(const Rect& r, Float width);
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);
    // Pairs of points, each pair one line.
    void strokeLineSegments(const std::vector<Point>& points);
    // Sets the rectangle to transparent black (black for an opaque layout),
    // whatever the blend mode and alpha; the clip still applies.
    void clearRect(const Rect& r);

    // ---- clipping (intersects the clip with the current path, then clears the path)
    void clip();
    void eoClip();
    void clipToRect(const Rect& r);
    // Clips to rect through the mask's grey stretched over it (laid as
    // drawImage lays a bitmap): where the mask is white drawing shows fully,
    // where it is black not at all, greys in between. Drawing outside rect is
    // clipped away.
    void clipToMask(const Rect& rect, const Bitmap& mask);
    // The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    // ---- gradients (fill the clip region; points and radii in user space)
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient& gradient, Point startCentre, Float startRadius, Point endCentre,
                            Float endRadius, unsigned options);

    // ---- images
    void drawImage(const Rect& rect, const Bitmap& bitmap);
    // The general form: imageToUser maps bitmap pixel space (x right, y down,
    // 0..width, 0..height) into user space. `prepared`, when given, is an up
    // to date copy of the bitmap that the draw samples instead of converting
    // the bitmap again.
    void drawBitmap(const Bitmap& bitmap, const AffineTransform& imageToUser, const PreparedBitmap* prepared = nullptr);

    // ---- for the text and helper code of this layer
    // Runs draw with a Cairo context set up over the pixel region that
    // deviceBox (pixels, y down from the top row) covers, clipped to the
    // clip; the Cairo matrix maps user space to those pixels. coversRegion
    // tells that draw replaces every pixel of the region (the region is then
    // not read first).
    template <class F>
    void drawWithCairo(const Rect& deviceBox, bool coversRegion, F&& draw)
    {
        renderRegion(
            deviceBox, coversRegion, [](cairo_t* cr, void* f) { (*static_cast<F*>(f))(cr); }, &draw);
    }
    // User space -> Cairo space (y down from the top row).
    AffineTransform userToDevice() const;

private:
    BitmapContext(uint8_t* data, int width, int height, size_t bytesPerRow, AlphaInfo layout);

    struct ClipPath {
        Path path;  // top-down device space
        bool evenOdd;
    };
    // Coverage 0..255 of each device pixel of `box` (whole pixels, top-down
    // device space), row by row; pixels outside the box are clipped away.
    struct ClipMask {
        Rect box;
        std::vector<uint8_t> coverage;
        uint8_t at(int x, int y) const;
    };
    struct GState {
        AffineTransform ctm;
        Color fill = Color::black();
        Color stroke = Color::black();
        float alpha = 1;
        BlendMode blend = BlendMode::Normal;
        InterpolationQuality interpolation = InterpolationQuality::Default;
        bool antialias = true;
        Float lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        Float miterLimit = 10;
        std::vector<ClipPath> clips;
        std::shared_ptr<const ClipMask> mask;  // shared between saved states, never changed
        Rect clipBox;                          // top-down device space
    };

    void fillDevicePath(const Path& devicePath, bool evenOdd, const Color& color, bool forceClear);
    void strokeUserPath(const Path& devicePath);
    void addClip(const Path& devicePath, bool evenOdd);
    void paintGradient(cairo_pattern_t* pattern, const Gradient& gradient, bool extend, const Path* userClip,
                       bool clipEvenOdd);
    bool copyBitmapDirect(const Bitmap& bitmap, bool opaque, const AffineTransform& imageToDevice);
    void renderRegion(const Rect& deviceBox, bool coversRegion, void (*fn)(cairo_t*, void*), void* arg);
    // The part of a device-space box that drawing may touch: whole pixels,
    // inside the clip box and the bitmap.
    Rect drawableBox(const Rect& deviceBox) const;
    void fillCoveredBox(const Rect& deviceBox, BlendMode mode, const Color& color, float alpha);
    void applyState(cairo_t* cr, bool forPaint) const;
    // Whether every pixel of a region must be read and blended, not simply
    // replaced: any clip beyond the clip box does that.
    bool hasShapedClip() const { return !state_.clips.empty() || state_.mask; }
    // Keeps `before` where the mask clip covers nothing, the drawn pixels
    // where it covers all, and blends in between (Cairo pixels of the box).
    void applyClipMask(const uint8_t* before, uint8_t* drawn, size_t stride, int x0, int y0, int w, int h) const;

    uint8_t* data_;
    std::unique_ptr<uint8_t[]> owned_;
    int width_;
    int height_;
    size_t bytesPerRow_;
    AlphaInfo layout_;
    GState state_;
    std::vector<GState> stack_;
    Path path_;  // top-down device space
};

}  // namespace gfx
