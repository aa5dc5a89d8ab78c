#include "graphics/BitmapContext.h"

#include "graphics/CairoUtil.h"
#include "graphics/PixelConvert.h"
#include "graphics/PreparedBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace gfx {

namespace {

bool isWhole(double v) { return std::fabs(v - std::round(v)) < 1e-4; }

// Whether drawing in the mode gives each covered pixel a value that does not
// depend on what was there (so the region need not be read first).
bool replacesDestination(BlendMode mode, bool opaqueSource)
{
    switch (mode) {
    case BlendMode::Clear:
    case BlendMode::Copy: return true;
    case BlendMode::Normal: return opaqueSource;
    case BlendMode::Multiply: return false;
    }
    return false;
}

cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_filter_t cairoFilter(InterpolationQuality q)
{
    switch (q) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::High: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
    }
}

// Whether a device path is exactly one axis-aligned rectangle with whole-pixel
// edges. With `within`, an edge outside that area counts as whole too: the
// rectangle then covers every pixel it touches inside the area completely
// (a background fill a fraction larger than its canvas, say).
bool isPixelAlignedRect(const Path& p, Rect* out, const Rect* within = nullptr)
{
    auto alignedX = [within](Float x) {
        return isWhole(x) || (within && (x <= within->minX() || x >= within->maxX()));
    };
    auto alignedY = [within](Float y) {
        return isWhole(y) || (within && (y <= within->minY() || y >= within->maxY()));
    };
    const auto& e = p.elements();
    if (e.size() < 4 || e.size() > 6 || e[0].op != Path::Op::Move)
        return false;
    std::vector<Point> pts{e[0].p[0]};
    for (size_t i = 1; i < e.size(); ++i) {
        if (e[i].op == Path::Op::Line)
            pts.push_back(e[i].p[0]);
        else if (e[i].op != Path::Op::Close || i + 1 != e.size())
            return false;
    }
    if (pts.size() == 5 && pts[4] == pts[0])
        pts.pop_back();
    if (pts.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const Point a = pts[i], b = pts[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y)
            return false;
        if (!alignedX(a.x) || !alignedY(a.y))
            return false;
    }
    const Rect box = p.boundingBox();
    // Four axis-parallel sides through four corners of the box form the box
    // only when opposite corners are used; check the area of the polygon.
    double area = 0;
    for (size_t i = 0; i < 4; ++i)
        area += double(pts[i].x) * pts[(i + 1) % 4].y - double(pts[(i + 1) % 4].x) * pts[i].y;
    if (std::fabs(std::fabs(area) / 2 - double(box.width()) * box.height()) > 1e-3)
        return false;
    *out = box;
    return true;
}

}  // namespace

BitmapContext::BitmapContext(uint8_t* data, int width, int height, size_t bytesPerRow, AlphaInfo layout)
    : data_(data), width_(width), height_(height), bytesPerRow_(bytesPerRow), layout_(layout)
{
    state_.clipBox = Rect(0, 0, Float(width), Float(height));
}

BitmapContext::~BitmapContext() = default;

fnd::Result<BitmapContextRef> BitmapContext::create(int width, int height, AlphaInfo layout)
{
    FND_TRY(checkPixelSize(width, height, "bitmap context"));
    const size_t size = size_t(width) * 4 * size_t(height);
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
    if (!data)
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "bitmap context: out of memory");
    std::memset(data.get(), 0, size);
    if (!hasAlpha(layout)) {
        const size_t x = alphaFirst(layout) ? 0 : 3;
        for (size_t i = x; i < size; i += 4)
            data[i] = 255;
    }
    return create(std::move(data), width, height, size_t(width) * 4, layout);
}

fnd::Result<BitmapContextRef> BitmapContext::create(uint8_t* data, int width, int height, size_t bytesPerRow,
                                                    AlphaInfo layout)
{
    FND_TRY(checkPixelSize(width, height, "bitmap context"));
    if (!data || bytesPerRow < size_t(width) * 4)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "bitmap context: no buffer or short rows");
    return BitmapContextRef(new BitmapContext(data, width, height, bytesPerRow, layout));
}

fnd::Result<BitmapContextRef> BitmapContext::create(std::unique_ptr<uint8_t[]> data, int width, int height,
                                                    size_t bytesPerRow, AlphaInfo layout)
{
    auto ctx = create(data.get(), width, height, bytesPerRow, layout);
    if (ctx)
        ctx.value()->owned_ = std::move(data);
    return ctx;
}

BitmapRef BitmapContext::makeImage() const
{
    auto bitmap = Bitmap::copy(width_, height_, layout_, data_, bytesPerRow_);
    return bitmap ? bitmap.value() : nullptr;
}

// ---- state ----------------------------------------------------------------

void BitmapContext::saveGState() { stack_.push_back(state_); }

void BitmapContext::restoreGState()
{
    if (stack_.empty())
        return;
    state_ = std::move(stack_.back());
    stack_.pop_back();
}

void BitmapContext::setBaseCTM(const AffineTransform& t) { state_.ctm = t; }
void BitmapContext::translateCTM(Float tx, Float ty) { state_.ctm = state_.ctm.translatedBy(tx, ty); }
void BitmapContext::scaleCTM(Float sx, Float sy) { state_.ctm = state_.ctm.scaledBy(sx, sy); }
void BitmapContext::rotateCTM(Float angle) { state_.ctm = state_.ctm.rotatedBy(angle); }
void BitmapContext::concatCTM(const AffineTransform& t) { state_.ctm = t.concat(state_.ctm); }

AffineTransform BitmapContext::userToDevice() const
{
    return state_.ctm.concat(AffineTransform{1, 0, 0, -1, 0, Float(height_)});
}

// ---- path -----------------------------------------------------------------

void BitmapContext::moveTo(Float x, Float y) { path_.moveTo(userToDevice().apply(Point{x, y})); }
void BitmapContext::addLineTo(Float x, Float y) { path_.lineTo(userToDevice().apply(Point{x, y})); }
void BitmapContext::addCurveTo(Float c1x, Float c1y, Float c2x, Float c2y, Float x, Float y)
{
    const AffineTransform t = userToDevice();
    path_.curveTo(t.apply(Point{c1x, c1y}), t.apply(Point{c2x, c2y}), t.apply(Point{x, y}));
}
void BitmapContext::addQuadCurveTo(Float cx, Float cy, Float x, Float y)
{
    const AffineTransform t = userToDevice();
    path_.quadCurveTo(t.apply(Point{cx, cy}), t.apply(Point{x, y}));
}
void BitmapContext::addRect(const Rect& r) { path_.addPath(Path::rect(r), userToDevice()); }
void BitmapContext::addEllipseInRect(const Rect& r) { path_.addPath(Path::ellipse(r), userToDevice()); }
void BitmapContext::addPath(const Path& p) { path_.addPath(p, userToDevice()); }
void BitmapContext::closePath() { path_.closeSubpath(); }

void BitmapContext::addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise)
{
    Path arc;
    if (path_.hasCurrentPoint())
        arc.moveTo(userToDevice().inverted().apply(path_.currentPoint()));
    arc.addArc({x, y}, radius, startAngle, endAngle, clockwise);
    // Skip the helper move of the arc path: the line joins the current point.
    Path device = arc.transformed(userToDevice());
    for (const auto& e : device.elements()) {
        switch (e.op) {
        case Path::Op::Move:
            if (!path_.hasCurrentPoint())
                path_.moveTo(e.p[0]);
            break;
        case Path::Op::Line: path_.lineTo(e.p[0]); break;
        case Path::Op::Curve: path_.curveTo(e.p[0], e.p[1], e.p[2]); break;
        case Path::Op::Close: path_.closeSubpath(); break;
        }
    }
}

void BitmapContext::addArcToPoint(Float x1, Float y1, Float x2, Float y2, Float radius)
{
    const AffineTransform t = userToDevice();
    if (!path_.hasCurrentPoint()) {
        path_.moveTo(t.apply(Point{x1, y1}));
        return;
    }
    // Built in user space (the radius is a user length), then transformed.
    Path corner;
    corner.moveTo(t.inverted().apply(path_.currentPoint()));
    corner.addArcToPoint({x1, y1}, {x2, y2}, radius);
    const Path device = corner.transformed(t);
    for (size_t i = 1; i < device.elements().size(); ++i) {
        const auto& e = device.elements()[i];
        if (e.op == Path::Op::Line)
            path_.lineTo(e.p[0]);
        else if (e.op == Path::Op::Curve)
            path_.curveTo(e.p[0], e.p[1], e.p[2]);
    }
}

// ---- painting -------------------------------------------------------------

void BitmapContext::applyState(cairo_t* cr, bool) const
{
    cairo_set_antialias(cr, state_.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, cairoOperator(state_.blend));
}

void BitmapContext::renderRegion(const Rect& deviceBox, bool coversRegion, void (*fn)(cairo_t*, void*), void* arg)
{
    const Rect box = drawableBox(deviceBox);
    if (box.isEmpty())
        return;
    const int x0 = int(box.minX()), y0 = int(box.minY()), w = int(box.width()), h = int(box.height());
    const cairo_format_t format = hasAlpha(layout_) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    const int stride = cairo_format_stride_for_width(format, w);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(stride) * size_t(h)]);
    if (!scratch)
        return;
    uint8_t* region = data_ + size_t(y0) * bytesPerRow_ + size_t(x0) * 4;
    if (coversRegion && !state_.mask)
        std::memset(scratch.get(), 0, size_t(stride) * size_t(h));
    else
        convertToCairo(region, bytesPerRow_, layout_, scratch.get(), size_t(stride), w, h);
    std::unique_ptr<uint8_t[]> before;
    if (state_.mask) {
        before.reset(new (std::nothrow) uint8_t[size_t(stride) * size_t(h)]);
        if (!before)
            return;
        std::memcpy(before.get(), scratch.get(), size_t(stride) * size_t(h));
    }

    cairo_surface_t* surface = cairo_image_surface_create_for_data(scratch.get(), format, w, h, stride);
    cairo_surface_set_device_offset(surface, -x0, -y0);
    cairo_t* cr = cairo_create(surface);
    for (const ClipPath& c : state_.clips) {
        cairo_new_path(cr);
        appendPath(cr, c.path);
        cairo_set_fill_rule(cr, c.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fn(cr, arg);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (before)
        applyClipMask(before.get(), scratch.get(), size_t(stride), x0, y0, w, h);
    convertFromCairo(scratch.get(), size_t(stride), region, bytesPerRow_, layout_, w, h);
}

uint8_t BitmapContext::ClipMask::at(int x, int y) const
{
    const int bx = int(box.minX()), by = int(box.minY()), bw = int(box.width()), bh = int(box.height());
    if (x < bx || y < by || x >= bx + bw || y >= by + bh)
        return 0;
    return coverage[size_t(y - by) * size_t(bw) + size_t(x - bx)];
}

void BitmapContext::applyClipMask(const uint8_t* before, uint8_t* drawn, size_t stride, int x0, int y0, int w,
                                  int h) const
{
    const ClipMask& mask = *state_.mask;
    for (int y = 0; y < h; ++y) {
        const uint8_t* b = before + size_t(y) * stride;
        uint8_t* d = drawn + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            const int m = mask.at(x0 + x, y0 + y);
            if (m == 255)
                continue;
            // Premultiplied bytes blend channel by channel and stay premultiplied.
            for (int i = 0; i < 4; ++i) {
                const int from = b[x * 4 + i], to = d[x * 4 + i];
                d[x * 4 + i] = uint8_t(from + ((to - from) * m + (to >= from ? 127 : -127)) / 255);
            }
        }
    }
}

Rect BitmapContext::drawableBox(const Rect& deviceBox) const
{
    if (deviceBox.isNull())
        return Rect();
    return deviceBox.integral()
        .intersection(state_.clipBox.integral())
        .intersection(Rect(0, 0, Float(width_), Float(height_)));
}

// A pixel-aligned rectangle that replaces what it covers gives every pixel of
// the box the same value. Compute that value once, through Cairo on one clear
// pixel so that its rounding is kept, and copy it across the rows: background
// fills of whole views are the most common drawing there is.
void BitmapContext::fillCoveredBox(const Rect& deviceBox, BlendMode mode, const Color& color, float alpha)
{
    const Rect box = drawableBox(deviceBox);
    if (box.isEmpty())
        return;
    uint32_t cairoPixel = 0;
    const cairo_format_t format = hasAlpha(layout_) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<uint8_t*>(&cairoPixel), format, 1, 1, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    uint8_t pixel[4];
    convertFromCairo(reinterpret_cast<const uint8_t*>(&cairoPixel), 4, pixel, 4, layout_, 1, 1);

    const int x0 = int(box.minX()), y0 = int(box.minY()), w = int(box.width()), h = int(box.height());
    uint8_t* firstRow = data_ + size_t(y0) * bytesPerRow_ + size_t(x0) * 4;
    for (int x = 0; x < w; ++x)
        std::memcpy(firstRow + size_t(x) * 4, pixel, 4);
    for (int y = 1; y < h; ++y)
        std::memcpy(firstRow + size_t(y) * bytesPerRow_, firstRow, size_t(w) * 4);
}

void BitmapContext::fillDevicePath(const Path& devicePath, bool evenOdd, const Color& color, bool forceClear)
{
    if (devicePath.isEmpty())
        return;
    const BlendMode mode = forceClear ? BlendMode::Clear : state_.blend;
    const float alpha = color.a * state_.alpha;
    if (mode == BlendMode::Normal && alpha <= 0)
        return;
    Rect exact;
    const Rect canvas(0, 0, Float(width_), Float(height_));
    const bool covers =
        !hasShapedClip() && isPixelAlignedRect(devicePath, &exact, &canvas) && replacesDestination(mode, alpha >= 1);
    if (covers) {
        fillCoveredBox(devicePath.boundingBox(), mode, color, alpha);
        return;
    }
    drawWithCairo(devicePath.boundingBox(), false, [&](cairo_t* cr) {
        applyState(cr, true);
        cairo_set_operator(cr, cairoOperator(mode));
        appendPath(cr, devicePath);
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
        cairo_fill(cr);
    });
}

void BitmapContext::fillPath()
{
    fillDevicePath(path_, false, state_.fill, false);
    beginPath();
}

void BitmapContext::eoFillPath()
{
    fillDevicePath(path_, true, state_.fill, false);
    beginPath();
}

void BitmapContext::strokeUserPath(const Path& devicePath)
{
    if (devicePath.isEmpty())
        return;
    const AffineTransform m = userToDevice();
    if (!m.isInvertible())
        return;
    const float alpha = state_.stroke.a * state_.alpha;
    if (state_.blend == BlendMode::Normal && alpha <= 0)
        return;
    auto setup = [&](cairo_t* cr) {
        cairo_identity_matrix(cr);
        appendPath(cr, devicePath);
        const cairo_matrix_t cm = toCairo(m);
        cairo_set_matrix(cr, &cm);
        cairo_set_line_width(cr, state_.lineWidth);
        cairo_set_line_cap(cr,
                           state_.cap == LineCap::Butt        ? CAIRO_LINE_CAP_BUTT
                               : state_.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                              : CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr,
                            state_.join == LineJoin::Miter       ? CAIRO_LINE_JOIN_MITER
                                : state_.join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                                 : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(cr, state_.miterLimit);
    };
    const Rect extents = measureExtents([&](cairo_t* cr) {
        setup(cr);
        double x0, y0, x1, y1;
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        // The extents are in user space (the matrix set up above).
        return m.apply(Rect(Float(x0), Float(y0), Float(x1 - x0), Float(y1 - y0)));
    });
    drawWithCairo(extents.insetBy(-1, -1), false, [&](cairo_t* cr) {
        applyState(cr, true);
        setup(cr);
        cairo_set_source_rgba(cr, state_.stroke.r, state_.stroke.g, state_.stroke.b, alpha);
        cairo_stroke(cr);
    });
}

void BitmapContext::strokePath()
{
    strokeUserPath(path_);
    beginPath();
}

void BitmapContext::fillRect(const Rect& r)
{
    fillDevicePath(Path::rect(r).transformed(userToDevice()), false, state_.fill, false);
}

void BitmapContext::fillRects(const std::vector<Rect>& rects)
{
    for (const Rect& r : rects)
        fillRect(r);
}

void BitmapContext::strokeRect(const Rect& r) { strokeUserPath(Path::rect(r).transformed(userToDevice())); }

void BitmapContext::strokeRectWithWidth(const Rect& r, Float width)
{
    const Float saved = state_.lineWidth;
    state_.lineWidth = width;
    strokeRect(r);
    state_.lineWidth = saved;
}

void BitmapContext::fillEllipseInRect(const Rect& r)
{
    fillDevicePath(Path::ellipse(r).transformed(userToDevice()), false, state_.fill, false);
}

void BitmapContext::strokeEllipseInRect(const Rect& r) { strokeUserPath(Path::ellipse(r).transformed(userToDevice())); }

void BitmapContext::strokeLineSegments(const std::vector<Point>& points)
{
    Path p;
    const AffineTransform t = userToDevice();
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        p.moveTo(t.apply(points[i]));
        p.lineTo(t.apply(points[i + 1]));
    }
    strokeUserPath(p);
}

void BitmapContext::clearRect(const Rect& r)
{
    fillDevicePath(Path::rect(r).transformed(userToDevice()), false, Color::clear(), true);
}

// ---- clipping -------------------------------------------------------------

void BitmapContext::addClip(const Path& devicePath, bool evenOdd)
{
    Rect box = devicePath.boundingBox();
    if (box.isNull())
        box = Rect(0, 0, 0, 0);
    state_.clipBox = state_.clipBox.intersection(box);
    if (state_.clipBox.isNull())
        state_.clipBox = Rect(0, 0, 0, 0);
    Rect exact;
    // A whole-pixel rectangle is fully described by the clip box.
    if (!isPixelAlignedRect(devicePath, &exact))
        state_.clips.push_back({devicePath, evenOdd});
}

void BitmapContext::clip()
{
    addClip(path_, false);
    beginPath();
}

void BitmapContext::eoClip()
{
    addClip(path_, true);
    beginPath();
}

void BitmapContext::clipToRect(const Rect& r) { addClip(Path::rect(r).transformed(userToDevice()), false); }

void BitmapContext::clipToMask(const Rect& rect, const Bitmap& mask)
{
    const AffineTransform toDevice = userToDevice();
    addClip(Path::rect(rect).transformed(toDevice), false);
    const Rect box = drawableBox(toDevice.apply(rect));
    if (box.isEmpty() || mask.width() == 0 || mask.height() == 0)
        return;
    const int x0 = int(box.minX()), y0 = int(box.minY()), w = int(box.width()), h = int(box.height());
    // The mask drawn over an opaque black scratch of the box: its grey there
    // is the coverage, and outside a turned rectangle black covers nothing.
    auto scratch = create(w, h, AlphaInfo::NoneSkipLast);
    if (!scratch.ok())
        return;
    BitmapContext& grey = *scratch.value();
    grey.setInterpolationQuality(state_.interpolation);
    // Mask pixels -> user space as drawImage lays them, -> this device space,
    // -> the scratch's device space, -> the scratch's y-up user space.
    const AffineTransform maskToUser{rect.width() / Float(mask.width()),    0,           0,
                                     -rect.height() / Float(mask.height()), rect.minX(), rect.maxY()};
    const AffineTransform toScratch = maskToUser.concat(toDevice)
                                          .concat(AffineTransform::makeTranslation(Float(-x0), Float(-y0)))
                                          .concat(AffineTransform{1, 0, 0, -1, 0, Float(h)});
    grey.drawBitmap(mask, toScratch);

    auto next = std::make_shared<ClipMask>();
    next->box = box;
    next->coverage.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = grey.data() + size_t(y) * grey.bytesPerRow();
        for (int x = 0; x < w; ++x, p += 4) {
            int value = (p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8;
            // Clips intersect: an earlier mask scales this one.
            if (state_.mask)
                value = (value * state_.mask->at(x0 + x, y0 + y) + 127) / 255;
            next->coverage[size_t(y) * size_t(w) + size_t(x)] = uint8_t(value);
        }
    }
    state_.mask = std::move(next);
}

Rect BitmapContext::clipBoundingBox() const { return userToDevice().inverted().apply(state_.clipBox); }

// ---- gradients ------------------------------------------------------------

void BitmapContext::paintGradient(cairo_pattern_t* pattern, const Gradient& gradient, bool extend, const Path* userClip,
                                  bool clipEvenOdd)
{
    const size_t n = gradient.colors.size();
    for (size_t i = 0; i < n; ++i) {
        const double at =
            i < gradient.locations.size() ? gradient.locations[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        const Color& c = gradient.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    const AffineTransform m = userToDevice();
    if (n == 0 || !m.isInvertible()) {
        cairo_pattern_destroy(pattern);
        return;
    }
    const Rect box = userClip ? m.apply(userClip->boundingBox()) : state_.clipBox;
    drawWithCairo(box, false, [&](cairo_t* cr) {
        applyState(cr, true);
        const cairo_matrix_t cm = toCairo(m);
        cairo_set_matrix(cr, &cm);
        if (userClip) {
            appendPath(cr, *userClip);
            cairo_set_fill_rule(cr, clipEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, state_.alpha);
    });
    cairo_pattern_destroy(pattern);
}

namespace {
// A half-plane (or band) as a large polygon in user space: the points whose
// projection on start->end lies in [t0, t1] of the axis (t in units of the axis length).
Path band(Point start, Point end, double t0, double t1, double big)
{
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double len = std::hypot(dx, dy);
    const double px = -dy / len * big, py = dx / len * big;
    auto at = [&](double t, double side) {
        return Point{Float(start.x + dx * t + px * side), Float(start.y + dy * t + py * side)};
    };
    Path p;
    p.moveTo(at(t0, -1));
    p.lineTo(at(t1, -1));
    p.lineTo(at(t1, 1));
    p.lineTo(at(t0, 1));
    p.closeSubpath();
    return p;
}
}  // namespace

void BitmapContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options)
{
    if (start == end)
        return;
    const bool before = options & GradientDrawsBeforeStartLocation;
    const bool after = options & GradientDrawsAfterEndLocation;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    const double len = std::hypot(double(end.x) - start.x, double(end.y) - start.y);
    // "Far" is beyond the clip region, in user units, kept small enough for
    // Cairo's fixed-point coordinates.
    const Rect user = userToDevice().inverted().apply(state_.clipBox);
    const double big = 2.0 *
            (double(user.width()) + user.height() + std::fabs(start.x) + std::fabs(start.y) + std::fabs(end.x) +
             std::fabs(end.y)) +
        1;
    const double far = big / std::max(len, 1e-6);
    if (before == after) {
        paintGradient(pattern, gradient, before, nullptr, false);
    } else {
        const Path side = before ? band(start, end, -far, 1, big) : band(start, end, 0, far, big);
        paintGradient(pattern, gradient, true, &side, false);
    }
}

void BitmapContext::drawRadialGradient(const Gradient& gradient, Point startCentre, Float startRadius, Point endCentre,
                                       Float endRadius, unsigned options)
{
    const bool before = options & GradientDrawsBeforeStartLocation;
    const bool after = options & GradientDrawsAfterEndLocation;
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(startCentre.x, startCentre.y, startRadius, endCentre.x, endCentre.y, endRadius);
    if (before == after) {
        paintGradient(pattern, gradient, before, nullptr, false);
    } else if (before) {
        // Everything inside the end circle: the start colour fills the start circle.
        const Path inside =
            Path::ellipse(Rect(endCentre.x - endRadius, endCentre.y - endRadius, 2 * endRadius, 2 * endRadius));
        paintGradient(pattern, gradient, true, &inside, false);
    } else {
        // Everything outside the start circle.
        const Rect user = userToDevice().inverted().apply(state_.clipBox);
        Path outside = Path::rect(user.insetBy(-1, -1));
        outside.addEllipseInRect(
            Rect(startCentre.x - startRadius, startCentre.y - startRadius, 2 * startRadius, 2 * startRadius));
        paintGradient(pattern, gradient, true, &outside, true);
    }
}

// ---- images ---------------------------------------------------------------

void BitmapContext::drawImage(const Rect& rect, const Bitmap& bitmap)
{
    const Rect r = rect.standardized();
    // Pixel (u, v) of the bitmap, v down, lands at (minX + u * sx, maxY - v * sy).
    const AffineTransform imageToUser{r.width() / Float(bitmap.width()),    0,        0,
                                      -r.height() / Float(bitmap.height()), r.minX(), r.maxY()};
    drawBitmap(bitmap, imageToUser);
}

bool BitmapContext::copyBitmapDirect(const Bitmap& bitmap, bool opaque, const AffineTransform& m)
{
    if (hasShapedClip() || state_.alpha < 1)
        return false;
    if (!(state_.blend == BlendMode::Copy || (state_.blend == BlendMode::Normal && opaque)))
        return false;
    if (m.b != 0 || m.c != 0 || m.a != 1 || (m.d != 1 && m.d != -1) || !isWhole(m.tx) || !isWhole(m.ty))
        return false;
    const int tx = int(std::lround(m.tx)), ty = int(std::lround(m.ty));
    const bool flip = m.d < 0;
    const Rect box = m.apply(Rect(0, 0, Float(bitmap.width()), Float(bitmap.height())))
                         .intersection(state_.clipBox.integral())
                         .intersection(Rect(0, 0, Float(width_), Float(height_)));
    if (box.isEmpty())
        return true;
    const int x0 = int(box.minX()), x1 = int(box.maxX()), y0 = int(box.minY()), y1 = int(box.maxY());
    for (int y = y0; y < y1; ++y) {
        const int sy = flip ? ty - 1 - y : y - ty;
        convertPixels(bitmap.row(sy) + size_t(x0 - tx) * 4, bitmap.bytesPerRow(), bitmap.alphaInfo(),
                      data_ + size_t(y) * bytesPerRow_ + size_t(x0) * 4, bytesPerRow_, layout_, x1 - x0, 1);
    }
    return true;
}

void BitmapContext::drawBitmap(const Bitmap& bitmap, const AffineTransform& imageToUser, const PreparedBitmap* prepared)
{
    const AffineTransform m = imageToUser.concat(userToDevice());
    if (!m.isInvertible())
        return;
    if (state_.blend == BlendMode::Normal && state_.alpha <= 0)
        return;
    if (prepared && !prepared->fits(bitmap))
        prepared = nullptr;
    // A prepared copy counts its translucent pixels as they change; a plain
    // bitmap is scanned.
    const bool opaque = prepared ? prepared->isOpaque() : bitmap.isOpaque();
    if (copyBitmapDirect(bitmap, opaque, m))
        return;
    const Rect box = m.apply(Rect(0, 0, Float(bitmap.width()), Float(bitmap.height())));
    const bool axisAligned = m.b == 0 && m.c == 0;
    const bool covers = !hasShapedClip() && state_.alpha >= 1 && axisAligned && isWhole(box.minX()) &&
        isWhole(box.minY()) && isWhole(box.maxX()) && isWhole(box.maxY()) && replacesDestination(state_.blend, opaque);
    CairoSurface converted;
    cairo_surface_t* source = nullptr;
    if (prepared) {
        source = prepared->surface();
    } else {
        converted = makeCairoSurface(bitmap);
        source = converted.get();
    }
    if (!source)
        return;
    drawWithCairo(box, covers, [&](cairo_t* cr) {
        applyState(cr, true);
        const cairo_matrix_t cm = toCairo(m);
        cairo_set_matrix(cr, &cm);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, cairoFilter(state_.interpolation));
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
        if (state_.alpha < 1) {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, state_.alpha);
        } else {
            cairo_fill(cr);
        }
    });
}

}  // namespace gfx
