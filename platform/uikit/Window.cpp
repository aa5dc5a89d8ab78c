#include "uikit/Window.h"

#include "uikit/Animator.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"

#include "foundation/Log.h"
#include "foundation/WeakSelf.h"

#include <cmath>

namespace ui {

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == rootViewController_)
        return;
    const bool visible = !isHidden();
    if (rootViewController_) {
        if (visible)
            rootViewController_->beginAppearanceTransition(false, false);
        if (rootViewController_->isViewLoaded())
            rootViewController_->view()->removeFromSuperview();
        if (visible)
            rootViewController_->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_)
        return;
    const ViewRef& v = rootViewController_->view();
    v->setFrame(bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (visible)
        rootViewController_->beginAppearanceTransition(true, false);
    addSubview(v);
    if (visible)
        rootViewController_->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    auto self = sharedAs<Window>();
    if (!self) {
        fnd::log("makeKeyAndVisible: the window is not owned by a shared pointer");
        return;
    }
    Application::sharedApplication().addWindow(self);
    makeKeyWindow();
    if (!isHidden())
        return;
    const bool hasRoot = rootViewController_ != nullptr;
    if (hasRoot)
        rootViewController_->beginAppearanceTransition(true, false);
    setHidden(false);
    if (hasRoot)
        rootViewController_->endAppearanceTransition();
}

void Window::makeKeyWindow() { Application::sharedApplication().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

Responder* Window::nextResponder() const { return &Application::sharedApplication(); }

// ---- input

void Window::sendTouches(const std::vector<TouchInput>& inputs)
{
    Application& app = Application::sharedApplication();
    const double now = Animator::instance().now();
    // Touches see the layout the screen would show: pending layout runs first.
    layoutIfNeeded();
    std::vector<TouchRef> began, moved, ended, cancelled;
    auto self = sharedAs<Window>();
    for (const TouchInput& in : inputs) {
        auto it = touches_.find(in.id);
        if (in.phase == TouchPhase::Began) {
            if (it != touches_.end() || app.isIgnoringInteractionEvents() || isHidden())
                continue;
            auto t = std::make_shared<Touch>();
            t->id_ = in.id;
            t->window_ = self;
            t->location_ = t->previous_ = in.location;
            t->timestamp_ = now;
            t->phase_ = TouchPhase::Began;
            View* hit = hitTest(convertPointFromView(in.location, nullptr), nullptr);
            const bool dropped = hit && dropsPress(*hit, in.location, now);
            if (dropped)
                hit = nullptr;
            View* screen = hit ? screenOf(*hit) : this;
            // A view that takes one finger at a time, or a view that wants the
            // screen to itself, does not get a second touch.
            if (hit) {
                for (auto& [id, other] : touches_) {
                    View* ov = other->view();
                    if (!ov)
                        continue;
                    if ((ov == hit && !hit->isMultipleTouchEnabled()) ||
                        (ov != hit && (ov->isExclusiveTouch() || hit->isExclusiveTouch()))) {
                        hit = nullptr;
                        break;
                    }
                }
            }
            if (hit) {
                t->view_ = fnd::weakOf(hit);
                auto last = lastTap_.view.lock();
                const Float dx = in.location.x - lastTap_.location.x, dy = in.location.y - lastTap_.location.y;
                if (last.get() == hit && now - lastTap_.time <= kMultiTapInterval &&
                    std::hypot(dx, dy) <= kMultiTapDistance)
                    t->tapCount_ = lastTap_.count + 1;
                gestures_.touchBegan(*t, *hit);
            }
            touches_[in.id] = t;
            touchStarts_[in.id] = TouchStart{in.location, fnd::weakOf(screen), dropped};
            began.push_back(t);
            continue;
        }
        if (it == touches_.end())
            continue;
        TouchRef t = it->second;
        t->previous_ = t->location_;
        t->location_ = in.location;
        t->timestamp_ = now;
        t->phase_ = in.phase;
        if (in.phase == TouchPhase::Moved)
            moved.push_back(t);
        else if (in.phase == TouchPhase::Ended)
            ended.push_back(t);
        else if (in.phase == TouchPhase::Cancelled)
            cancelled.push_back(t);
    }
    if (began.empty() && moved.empty() && ended.empty() && cancelled.empty())
        return;
    TouchSet all;
    for (auto& [id, t] : touches_)
        all.add(t);
    Event event(EventType::Touches, EventSubtype::None, now, all);
    deliver(TouchPhase::Began, began, event);
    deliver(TouchPhase::Moved, moved, event);
    deliver(TouchPhase::Ended, ended, event);
    deliver(TouchPhase::Cancelled, cancelled, event);
    for (auto& t : ended) {
        const TouchStart& start = touchStarts_[t->id_];
        if (start.dropped) {
            // The series goes on, still measured from its first click, so a
            // third quick click acts on nothing either.
            lastTap_.time = now;
        } else if (std::hypot(t->location_.x - start.location.x, t->location_.y - start.location.y) <=
                   kMultiTapDistance) {
            lastTap_.time = now;
            lastTap_.location = t->location_;
            lastTap_.view = t->view_.lock();
            lastTap_.screen = start.screen;
            lastTap_.count = t->tapCount_;
        } else {
            lastTap_ = LastTap{};
        }
    }
    for (auto* list : {&ended, &cancelled})
        for (auto& t : *list) {
            touches_.erase(t->id_);
            touchStarts_.erase(t->id_);
            gestures_.touchFinished(t->id_);
        }
    gestures_.eventDone();
}

View* Window::screenOf(View& view)
{
    for (View* v = &view; v && v != this; v = v->superview())
        if (v->isScreen())
            return v;
    return this;
}

bool Window::dropsPress(View& hit, Point location, double now)
{
    // Only a screen in its transition, or a view fading in, is hit while an
    // animation blocks it.
    if (hit.isInteractionBlockedByAnimation())
        return true;
    const bool nextInSeries = now - lastTap_.time <= kMultiTapInterval &&
        std::hypot(location.x - lastTap_.location.x, location.y - lastTap_.location.y) <= kMultiTapDistance;
    if (!nextInSeries)
        return false;
    // A double click whose first click closed its screen, or opened one under
    // the pointer, must not press what is in front now: the user aimed both
    // clicks at the screen the first one landed on.
    const std::shared_ptr<View> aimed = lastTap_.screen.lock();
    if (aimed && screenOf(hit) == aimed.get())
        return false;
    View* there = hitTest(convertPointFromView(lastTap_.location, nullptr), nullptr);
    return !aimed || !there || screenOf(*there) != aimed.get();
}

void Window::deliver(TouchPhase phase, const std::vector<TouchRef>& touches, const Event& event)
{
    if (touches.empty())
        return;
    const GestureTracker::Routed routed = gestures_.deliver(phase, touches, event);
    deliverToViews(TouchPhase::Cancelled, routed.cancelledInViews, event);
    deliverToViews(phase, routed.toViews, event);
}

void Window::deliverToViews(TouchPhase phase, const std::vector<TouchRef>& touches, const Event& event)
{
    // One call per view, with the touches of this phase in that view.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& t : touches) {
        auto v = t->view_.lock();
        if (!v)
            continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& p) { return p.first == v; });
        if (it == byView.end())
            byView.push_back({v, TouchSet({t})});
        else
            it->second.add(t);
    }
    for (auto& [view, set] : byView) {
        switch (phase) {
        case TouchPhase::Began: view->touchesBegan(set, event); break;
        case TouchPhase::Moved: view->touchesMoved(set, event); break;
        case TouchPhase::Ended:
            // A view taken off the screen while pressed acts on nothing.
            if (view->window() == this)
                view->touchesEnded(set, event);
            else
                view->touchesCancelled(set, event);
            break;
        case TouchPhase::Cancelled: view->touchesCancelled(set, event); break;
        default: break;
        }
    }
}

void Window::cancelAllTouches()
{
    std::vector<TouchInput> inputs;
    for (auto& [id, t] : touches_)
        inputs.push_back({id, TouchPhase::Cancelled, t->location_});
    sendTouches(inputs);
}

void Window::sendMotion(EventSubtype motion)
{
    Event event(EventType::Motion, motion, Animator::instance().now());
    std::shared_ptr<Responder> target = Responder::firstResponder();
    Responder* r = target ? target.get() : static_cast<Responder*>(this);
    r->motionBegan(motion, event);
    r->motionEnded(motion, event);
}

// ---- rendering

bool Window::needsRender() const
{
    return !surface_ || renderGeneration() != renderedGeneration_ || Animator::instance().hasRunningAnimations();
}

void Window::invalidateSurface()
{
    displayed_.clear();
    surface_.reset();
    markNeedsRender();
}

std::vector<Rect> Window::render()
{
    const float scale = Screen::mainScreen().scale();
    const Rect b = bounds();
    const int w = int(std::ceil(b.width() * scale)), h = int(std::ceil(b.height() * scale));
    if (w <= 0 || h <= 0)
        return {};
    const Rect device(0, 0, Float(w), Float(h));
    bool full = false;
    if (!surface_ || surface_->width() != w || surface_->height() != h) {
        auto created = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
        if (!created) {
            fnd::log("window surface not made: " + created.error().localizedDescription());
            return {};
        }
        surface_ = created.value();
        full = true;
    }
    Compositor::prepare(*this);
    const double now = Animator::instance().now();
    renderedGeneration_ = renderGeneration();
    Compositor::DisplayList list = Compositor::collect(*this, AffineTransform::makeScale(scale, scale), now, device);
    std::vector<Rect> damage = full ? std::vector<Rect>{device} : Compositor::damage(displayed_, list, device);
    displayed_ = std::move(list);
    gfx::BitmapContext& ctx = *surface_;
    ctx.setBaseCTM(AffineTransform{scale, 0, 0, -scale, 0, Float(h)});
    for (const Rect& r : damage) {
        ctx.saveGState();
        const Rect inPoints(r.origin.x / scale, r.origin.y / scale, r.size.width / scale, r.size.height / scale);
        // The surface's edge clips a full frame already; a clip costs every
        // drawing operation a scratch copy of the clipped area.
        if (!(r == device))
            ctx.clipToRect(inPoints);
        ctx.setFillColor(Color::black());
        ctx.fillRect(inPoints);
        if (!isHidden()) {
            ctx.translateCTM(-b.origin.x, -b.origin.y);
            Compositor::renderBody(ctx, *this, alpha(), now, &r);
        }
        ctx.restoreGState();
    }
    return damage;
}

gfx::ImageRef Window::snapshotImage()
{
    if (needsRender())
        render();
    if (!surface_)
        return nullptr;
    return gfx::Image::make(surface_->makeImage(), Screen::mainScreen().scale());
}

}  // namespace ui
