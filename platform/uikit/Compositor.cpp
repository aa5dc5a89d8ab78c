#include "uikit/Compositor.h"

#include "uikit/Animator.h"
#include "uikit/Screen.h"

#include "graphics/ImageContext.h"
#include "graphics/Path.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

namespace {

std::atomic<uint64_t> g_generation{1};

bool isFlip(int kind) { return kind == 1 || kind == 2 || kind == 6 || kind == 7; }
bool isVerticalFlip(int kind) { return kind == 6 || kind == 7; }

// A rectangle grown to whole pixels plus one pixel of antialiasing.
Rect pixelBox(const Rect& r)
{
    if (r.isNull() || r.isEmpty())
        return Rect::null();
    Rect i = r.integral();
    return Rect(i.origin.x - 1, i.origin.y - 1, i.size.width + 2, i.size.height + 2);
}

// Where the view draws anything in its own space: its bounds, a layer image
// overflowing a view that does not clip, its shadow.
Rect visualRect(const View& view, const Layer::Presentation& p)
{
    Rect r = p.bounds;
    const Layer& layer = view.layer();
    if (layer.contents() && !layer.masksToBounds()) {
        Rect c = contentRect(view.contentMode(), p.bounds, layer.contents()->size());
        r = r.unionWith(c);
    }
    if (layer.shadowOpacity() > 0) {
        Rect s = p.bounds.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
        s = s.insetBy(-layer.shadowRadius() - 1, -layer.shadowRadius() - 1);
        r = r.unionWith(s);
    }
    return r;
}

gfx::Path boundsPath(const Rect& bounds, Float radius)
{
    if (radius > 0)
        return gfx::Path::roundedRect(bounds, radius);
    return gfx::Path::rect(bounds);
}

}  // namespace

void markNeedsRender() { g_generation.fetch_add(1, std::memory_order_relaxed); }

uint64_t renderGeneration() { return g_generation.load(std::memory_order_relaxed); }

void Compositor::prepare(View& root)
{
    root.layoutIfNeeded();
    // Drawing may ask for layout (a label that sized itself): one more pass.
    std::vector<View*> stack{&root};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        if (v->isHidden())
            continue;
        v->displayIfNeeded();
        for (auto& s : v->subviews())
            stack.push_back(s.get());
    }
}

Compositor::DisplayList Compositor::collect(View& root, const AffineTransform& base, double now,
                                            const Rect& deviceBounds)
{
    DisplayList out;
    // The root's own space is the device's (through base); its geometry in a
    // superview does not apply.
    const Layer::Presentation p = root.layer().presentation(now);
    if (root.isHidden() || p.opacity <= 0)
        return out;
    Entry e;
    e.ctm = gfx::AffineTransform::makeTranslation(-p.bounds.origin.x, -p.bounds.origin.y).concat(base);
    e.box = pixelBox(e.ctm.apply(visualRect(root, p))).intersection(deviceBounds);
    e.alpha = p.opacity;
    e.version = root.contentVersion();
    out[root.identity()] = e;
    Rect clip = root.clipsToBounds() ? pixelBox(e.ctm.apply(p.bounds)).intersection(deviceBounds) : deviceBounds;
    for (auto& s : root.subviews())
        collectView(*s, e.ctm, p.opacity, clip, now, out);
    return out;
}

void Compositor::collectView(View& view, const AffineTransform& parentToDevice, float alpha, const Rect& clip,
                             double now, DisplayList& out)
{
    const Layer& layer = view.layer();
    if (layer.isHidden())
        return;
    const Layer::Presentation p = layer.presentation(now);
    const float a = alpha * p.opacity;
    if (a <= 0)
        return;
    Entry e;
    e.ctm = Layer::toSuperlayer(p.bounds, p.position, layer.anchorPoint(), p.transform).concat(parentToDevice);
    Rect box = pixelBox(e.ctm.apply(visualRect(view, p)));
    e.box = clip.isNull() ? Rect::null() : box.intersection(clip);
    e.alpha = a;
    e.version = view.contentVersion();
    if (layer.transition_ && layer.transition_->group)
        e.transitionProgress = float(layer.transition_->group->progress(now));
    out[view.identity()] = e;
    Rect childClip = clip;
    if (layer.masksToBounds())
        childClip = clip.isNull() ? clip : pixelBox(e.ctm.apply(p.bounds)).intersection(clip);
    for (auto& s : view.subviews())
        collectView(*s, e.ctm, a, childClip, now, out);
}

std::vector<Rect> Compositor::damage(const DisplayList& before, const DisplayList& after, const Rect& deviceBounds)
{
    std::vector<Rect> rects;
    auto add = [&](const Rect& r) {
        if (r.isNull() || r.isEmpty())
            return;
        Rect c = r.intersection(deviceBounds);
        if (c.isNull() || c.isEmpty())
            return;
        rects.push_back(c.integral());
    };
    for (auto& [id, e] : after) {
        auto it = before.find(id);
        if (it == before.end()) {
            add(e.box);
        } else if (!(it->second == e)) {
            add(it->second.box);
            add(e.box);
        }
    }
    for (auto& [id, e] : before)
        if (!after.count(id))
            add(e.box);
    // Merge overlapping rectangles until none overlap; past a handful, one
    // union is cheaper than many small redraws.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].intersects(rects[j])) {
                    rects[i] = rects[i].unionWith(rects[j]);
                    rects.erase(rects.begin() + long(j));
                    merged = true;
                    break;
                }
    }
    if (rects.size() > 8) {
        Rect u = Rect::null();
        for (auto& r : rects)
            u = u.unionWith(r);
        rects = {u};
    }
    return rects;
}

void Compositor::drawOwn(gfx::BitmapContext& ctx, View& view, const Layer::Presentation& p, float alpha)
{
    const Layer& layer = view.layer();
    const Rect& b = p.bounds;
    const Float radius = layer.cornerRadius();
    ctx.saveGState();
    ctx.setAlpha(alpha);
    if (layer.shadowOpacity() > 0 && layer.shadowColor().a > 0) {
        // A soft edge from a few widening, fainter copies of the shape.
        const int steps = std::clamp(int(std::ceil(layer.shadowRadius())), 1, 6);
        const Rect s = b.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
        const float each = layer.shadowOpacity() / float(steps);
        for (int i = steps - 1; i >= 0; --i) {
            const Float grow = layer.shadowRadius() * Float(i) / Float(steps);
            ctx.setFillColor(layer.shadowColor().withAlpha(layer.shadowColor().a * each));
            ctx.beginPath();
            ctx.addPath(boundsPath(s.insetBy(-grow, -grow), radius + grow));
            ctx.fillPath();
        }
    }
    if (p.backgroundColor.a > 0) {
        ctx.setFillColor(p.backgroundColor);
        if (radius > 0) {
            ctx.beginPath();
            ctx.addPath(gfx::Path::roundedRect(b, radius));
            ctx.fillPath();
        } else {
            ctx.fillRect(b);
        }
    }
    if (const auto& pattern = layer.backgroundPattern();
        pattern && pattern->size().width > 0 && pattern->size().height > 0) {
        ctx.saveGState();
        ctx.beginPath();
        ctx.addPath(boundsPath(b, radius));
        ctx.clip();
        const gfx::Size tile = pattern->size();
        for (Float y = b.minY(); y < b.maxY(); y += tile.height)
            for (Float x = b.minX(); x < b.maxX(); x += tile.width)
                pattern->drawInContext(ctx, Rect(x, y, tile.width, tile.height));
        ctx.restoreGState();
    }
    // A view that clips to its bounds clips its own picture too: an
    // aspect-filled image larger than the view shows only its middle.
    if (layer.masksToBounds()) {
        ctx.beginPath();
        ctx.addPath(boundsPath(b, radius));
        ctx.clip();
    }
    if (const auto& image = layer.contents()) {
        const Rect r = contentRect(view.contentMode(), b, image->size());
        if (!r.isEmpty())
            image->drawInContext(ctx, r);
    }
    if (view.backing_) {
        const auto& bs = view.backing_;
        auto bitmap =
            gfx::Bitmap::wrap(bs->width(), bs->height(), bs->alphaInfo(), bs->data(), bs->bytesPerRow(), [] {});
        if (bitmap) {
            const float s = view.contentScaleFactor();
            gfx::AffineTransform toUser = gfx::AffineTransform::makeScale(1 / s, 1 / s)
                                              .concat(gfx::AffineTransform::makeTranslation(b.origin.x, b.origin.y));
            ctx.drawBitmap(*bitmap.value(), toUser, view.preparedBacking(*bitmap.value()));
        }
    }
    ctx.restoreGState();
}

void Compositor::renderBody(gfx::BitmapContext& ctx, View& view, float alpha, double now, const Rect* cull)
{
    const Layer& layer = view.layer();
    const Layer::Presentation p = layer.presentation(now);
    bool own = true;
    if (cull) {
        const Rect box = pixelBox(ctx.userToDevice().apply(visualRect(view, p)));
        own = box.intersects(*cull);
    }
    ctx.saveGState();
    bool dissolve = false;
    float progress = 1;
    if (layer.transition_ && layer.transition_->group && layer.transition_->snapshot) {
        const auto& tr = *layer.transition_;
        progress = float(tr.group->progress(now));
        const Point c{p.bounds.midX(), p.bounds.midY()};
        if (isFlip(tr.kind)) {
            // A turn about the centre line, seen edge-on half way: the old look
            // narrows to nothing, then the new one widens.
            const float f = progress < 0.5f ? 1 - 2 * progress : 2 * progress - 1;
            const Float sx = isVerticalFlip(tr.kind) ? 1 : std::max(f, 0.001f);
            const Float sy = isVerticalFlip(tr.kind) ? std::max(f, 0.001f) : 1;
            ctx.translateCTM(c.x, c.y);
            ctx.scaleCTM(sx, sy);
            ctx.translateCTM(-c.x, -c.y);
            if (progress < 0.5f) {
                ctx.setAlpha(alpha);
                tr.snapshot->drawInContext(ctx, p.bounds);
                ctx.restoreGState();
                return;
            }
        } else {
            dissolve = true;
        }
    }
    if (own)
        drawOwn(ctx, view, p, alpha);
    bool clipped = false;
    if (layer.masksToBounds()) {
        ctx.saveGState();
        clipped = true;
        ctx.beginPath();
        ctx.addPath(boundsPath(p.bounds, layer.cornerRadius()));
        ctx.clip();
        if (cull && !pixelBox(ctx.userToDevice().apply(p.bounds)).intersects(*cull)) {
            ctx.restoreGState();
            ctx.restoreGState();
            return;
        }
    }
    for (auto& s : std::vector<ViewRef>(view.subviews()))
        renderView(ctx, *s, alpha, now, cull);
    if (clipped)
        ctx.restoreGState();
    if (own && layer.borderWidth() > 0 && layer.borderColor().a > 0) {
        ctx.setAlpha(alpha);
        ctx.setStrokeColor(layer.borderColor());
        ctx.setLineWidth(layer.borderWidth());
        const Float h = layer.borderWidth() / 2;
        ctx.beginPath();
        ctx.addPath(boundsPath(p.bounds.insetBy(h, h), std::max<Float>(0, layer.cornerRadius() - h)));
        ctx.strokePath();
    }
    if (dissolve) {
        ctx.setAlpha(alpha * (1 - progress));
        layer.transition_->snapshot->drawInContext(ctx, p.bounds);
    }
    ctx.restoreGState();
}

void Compositor::renderView(gfx::BitmapContext& ctx, View& view, float alpha, double now, const Rect* cull)
{
    const Layer& layer = view.layer();
    if (layer.isHidden())
        return;
    const Layer::Presentation p = layer.presentation(now);
    const float a = alpha * p.opacity;
    if (a <= 0)
        return;
    ctx.saveGState();
    ctx.concatCTM(Layer::toSuperlayer(p.bounds, p.position, layer.anchorPoint(), p.transform));
    renderBody(ctx, view, a, now, cull);
    ctx.restoreGState();
}

gfx::ImageRef Compositor::snapshot(View& view)
{
    prepare(view);
    const Rect b = view.bounds();
    const float scale = Screen::mainScreen().scale();
    if (b.isEmpty())
        return nullptr;
    const int w = int(std::ceil(b.width() * scale)), h = int(std::ceil(b.height() * scale));
    auto ctx = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
    if (!ctx)
        return nullptr;
    auto& c = *ctx.value();
    c.setBaseCTM(gfx::AffineTransform{scale, 0, 0, -scale, 0, Float(h)});
    c.translateCTM(-b.origin.x, -b.origin.y);
    // The snapshot shows the view itself; a transition it is in is not part of its look.
    renderBody(c, view, 1, Animator::instance().now(), nullptr);
    return gfx::Image::make(c.makeImage(), scale);
}

}  // namespace ui
