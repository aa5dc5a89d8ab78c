#include "uikit/Animator.h"

#include "uikit/Compositor.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A cubic Bézier timing function through (0,0), (x1,y1), (x2,y2), (1,1):
// solve x(s) = t for s, answer y(s).
double bezier(double x1, double y1, double x2, double y2, double t)
{
    auto coord = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = coord(x1, x2, s);
        if (std::fabs(x - t) < 1e-9)
            break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return coord(y1, y2, s);
}

Color mix(const Color& a, const Color& b, double t)
{
    auto m = [t](float x, float y) { return float(x + (y - x) * t); };
    return Color{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

struct Decomposed {
    double tx, ty, sx, sy, angle, shear;
};

// Translation, rotation, shear and scale of an affine transform, so that a
// turn animates as a turn rather than as a squeeze through a straight line.
Decomposed decompose(const AffineTransform& m)
{
    Decomposed d{};
    d.tx = m.tx;
    d.ty = m.ty;
    double a = m.a, b = m.b, c = m.c, dd = m.d;
    d.sx = std::hypot(a, b);
    if (d.sx > 0) {
        a /= d.sx;
        b /= d.sx;
    }
    d.shear = a * c + b * dd;
    c -= a * d.shear;
    dd -= b * d.shear;
    d.sy = std::hypot(c, dd);
    if (d.sy > 0) {
        c /= d.sy;
        dd /= d.sy;
        d.shear /= d.sy;
    }
    if (a * dd - b * c < 0) {  // a mirror: carry it in the x scale
        d.sx = -d.sx;
        a = -a;
        b = -b;
    }
    d.angle = std::atan2(b, a);
    return d;
}

AffineTransform recompose(const Decomposed& d)
{
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // scale, then shear, then rotate, then translate (row vectors).
    const double a = d.sx, b = 0, c = d.shear * d.sy, dd = d.sy;
    AffineTransform t;
    t.a = Float(a * cs - b * sn);
    t.b = Float(a * sn + b * cs);
    t.c = Float(c * cs - dd * sn);
    t.d = Float(c * sn + dd * cs);
    t.tx = Float(d.tx);
    t.ty = Float(d.ty);
    return t;
}

}  // namespace

double easeCurve(ViewAnimationCurve curve, double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    switch (curve) {
    case ViewAnimationCurve::Linear: return t;
    case ViewAnimationCurve::EaseIn: return bezier(0.42, 0, 1, 1, t);
    case ViewAnimationCurve::EaseOut: return bezier(0, 0, 0.58, 1, t);
    case ViewAnimationCurve::EaseInOut: return bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

AffineTransform interpolateTransform(const AffineTransform& a, const AffineTransform& b, double t)
{
    if (a == b)
        return a;
    Decomposed da = decompose(a), db = decompose(b);
    // Turn the short way round.
    double delta = db.angle - da.angle;
    while (delta > M_PI)
        delta -= 2 * M_PI;
    while (delta < -M_PI)
        delta += 2 * M_PI;
    Decomposed r;
    r.tx = da.tx + (db.tx - da.tx) * t;
    r.ty = da.ty + (db.ty - da.ty) * t;
    r.sx = da.sx + (db.sx - da.sx) * t;
    r.sy = da.sy + (db.sy - da.sy) * t;
    r.shear = da.shear + (db.shear - da.shear) * t;
    r.angle = da.angle + delta * t;
    return recompose(r);
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t)
{
    if (from.index() != to.index())
        return to;
    auto lerp = [t](Float a, Float b) { return Float(a + (b - a) * t); };
    switch (to.index()) {
    case 0: {
        const Rect& a = std::get<Rect>(from);
        const Rect& b = std::get<Rect>(to);
        return Rect(lerp(a.origin.x, b.origin.x), lerp(a.origin.y, b.origin.y), lerp(a.size.width, b.size.width),
                    lerp(a.size.height, b.size.height));
    }
    case 1: {
        const Point& a = std::get<Point>(from);
        const Point& b = std::get<Point>(to);
        return Point{lerp(a.x, b.x), lerp(a.y, b.y)};
    }
    case 2: return interpolateTransform(std::get<AffineTransform>(from), std::get<AffineTransform>(to), t);
    case 3: return float(lerp(std::get<float>(from), std::get<float>(to)));
    case 4: return mix(std::get<Color>(from), std::get<Color>(to), t);
    }
    return to;
}

double AnimationGroup::progress(double now) const
{
    if (ended)
        return 1;
    if (!committed || now <= start)
        return 0;
    if (duration <= 0 || now >= start + duration)
        return 1;
    return easeCurve(curve, (now - start) / duration);
}

Animator& Animator::instance()
{
    static Animator animator;
    return animator;
}

fnd::RunLoop& Animator::loop() const { return fnd::RunLoop::main(); }

double Animator::now() const { return loop().now(); }

AnimationGroup* Animator::building()
{
    if (open_.empty() || !enabled_)
        return nullptr;
    return open_.back().get();
}

void Animator::begin(std::string name, void* context)
{
    auto group = std::make_shared<AnimationGroup>();
    group->name = std::move(name);
    group->context = context;
    open_.push_back(std::move(group));
}

void Animator::commit()
{
    if (open_.empty()) {
        fnd::log("commitAnimations without a matching beginAnimations");
        return;
    }
    std::shared_ptr<AnimationGroup> group = open_.back();
    open_.pop_back();
    group->committed = true;
    group->start = now() + std::max(0.0, group->delay);
    running_.push_back(group);
    markNeedsRender();
    scheduleEnd(group);
}

// The delayed calls below hold `this` plainly: it is the process's animator,
// destroyed only at exit, when no loop turns any more.
void Animator::scheduleEnd(const std::shared_ptr<AnimationGroup>& group)
{
    std::weak_ptr<AnimationGroup> weak = group;
    if (group->willStart) {
        const double startDelay = std::max(0.0, group->delay);
        group->startCall = loop().performAfterDelay(startDelay, [weak] {
            auto g = weak.lock();
            if (!g || g->ended || !g->willStart)
                return;
            if (auto d = g->delegate.lock())
                g->willStart(d.get(), g->name, g->context);
        });
    }
    if (group->liveTracks == 0) {
        // Nothing moves: the platform reports the stop on the next turn.
        group->endCall = loop().performAfterDelay(0, [this, weak] {
            if (auto g = weak.lock())
                finish(g, !g->interrupted);
        });
        return;
    }
    // One sum, so that a test advancing the clock by delay + duration lands on it exactly.
    const double total = std::max(0.0, group->delay) + std::max(0.0, group->duration);
    group->endCall = loop().performAfterDelay(total, [this, weak] {
        if (auto g = weak.lock())
            finish(g, !g->interrupted);
    });
}

void Animator::record(Layer& layer, AnimatedProperty property, const AnimatedValue& oldValue,
                      const AnimatedValue& newValue)
{
    const size_t index = size_t(property);
    auto& slot = layer.tracks_[index];
    AnimationGroup* group = building();
    if (!group || group->duration <= 0) {
        // A plain change ends a running animation of the same value: the view
        // shows the new value at once.
        if (slot) {
            auto old = slot->group;
            slot.reset();
            interrupt(old);
        }
        return;
    }
    const double t = now();
    AnimatedValue from = group->beginsFromCurrentState ? layer.presentationValue(property, t, oldValue) : oldValue;
    if (slot) {
        auto old = slot->group;
        slot.reset();
        if (old.get() != group)
            interrupt(old);
        else
            --group->liveTracks;  // the same animation changes the value twice: one track
    }
    std::shared_ptr<AnimationGroup> shared = open_.back();
    slot = Layer::Track{std::move(from), newValue, shared};
    ++shared->liveTracks;
    shared->members.emplace_back(layer.delegate()->weak_from_this(), int(index));
    markNeedsRender();
}

void Animator::recordTransition(View& view, int kind)
{
    if (!building())
        return;
    std::shared_ptr<AnimationGroup> shared = open_.back();
    auto& tr = view.layer().transition_;
    if (tr && tr->group) {
        auto old = tr->group;
        tr.reset();
        interrupt(old);
    }
    Layer::Transition t;
    t.kind = kind;
    t.snapshot = Compositor::snapshot(view);
    t.group = shared;
    tr = std::move(t);
    ++shared->liveTracks;
    shared->members.emplace_back(view.weak_from_this(), AnimationGroup::kTransitionMember);
    view.invalidateSubtree();
}

std::shared_ptr<AnimationGroup> Animator::startKeyed(View& view, double duration, ViewAnimationCurve curve,
                                                     View::Completion completion)
{
    auto group = std::make_shared<AnimationGroup>();
    group->duration = duration;
    group->curve = curve;
    group->completion = std::move(completion);
    group->committed = true;
    group->start = now();
    group->liveTracks = 1;
    group->members.emplace_back(view.weak_from_this(), AnimationGroup::kKeyedMember);
    running_.push_back(group);
    markNeedsRender();
    scheduleEnd(group);
    return group;
}

void Animator::interrupt(const std::shared_ptr<AnimationGroup>& group)
{
    if (!group || group->ended)
        return;
    group->interrupted = true;
    if (group->liveTracks > 0)
        --group->liveTracks;
    if (group->liveTracks == 0 && group->committed) {
        loop().cancelPerform(group->endCall);
        group->ended = true;  // nothing of it is shown any more
        std::weak_ptr<AnimationGroup> weak = group;
        // `this`: the process's animator (see scheduleEnd).
        group->endCall = loop().performAfterDelay(0, [this, weak] {
            if (auto g = weak.lock())
                finish(g, false);
        });
    }
    markNeedsRender();
}

void Animator::finish(const std::shared_ptr<AnimationGroup>& group, bool finished)
{
    group->ended = true;
    for (auto& [weakView, index] : group->members) {
        auto responder = weakView.lock();
        if (!responder)
            continue;
        auto* view = static_cast<View*>(responder.get());
        Layer& layer = view->layer();
        if (index == AnimationGroup::kKeyedMember) {
            layer.keyedAnimationEnded(*group);
        } else if (index == AnimationGroup::kTransitionMember) {
            if (layer.transition_ && layer.transition_->group == group) {
                layer.transition_.reset();
                view->invalidateSubtree();
            }
        } else if (layer.tracks_[size_t(index)] && layer.tracks_[size_t(index)]->group == group) {
            layer.tracks_[size_t(index)].reset();
        }
    }
    group->members.clear();
    running_.erase(std::remove(running_.begin(), running_.end(), group), running_.end());
    markNeedsRender();
    // Keep the group alive through its callbacks (they may start new animations).
    std::shared_ptr<AnimationGroup> keep = group;
    if (keep->didStop) {
        if (auto d = keep->delegate.lock())
            keep->didStop(d.get(), keep->name, finished, keep->context);
    }
    if (keep->completion) {
        auto completion = std::move(keep->completion);
        completion(finished);
    }
}

void Animator::reset()
{
    auto running = std::move(running_);
    running_.clear();
    open_.clear();
    enabled_ = true;
    for (auto& g : running) {
        loop().cancelPerform(g->endCall);
        loop().cancelPerform(g->startCall);
        g->ended = true;
        g->didStop = nullptr;
        g->completion = nullptr;
        finish(g, false);
    }
}

bool Animator::hasRunningAnimations() const
{
    for (auto& g : running_)
        if (!g->ended)
            return true;
    return false;
}

// ---- the platform's class methods

namespace {
AnimationGroup* openGroup(const char* what)
{
    Animator& a = Animator::instance();
    AnimationGroup* g = a.building();
    if (!g && a.enabled())
        fnd::log(std::string(what) + " outside beginAnimations/commitAnimations is ignored");
    return g;
}
}  // namespace

void View::beginAnimations(const std::string& animationID, void* context)
{
    Animator::instance().begin(animationID, context);
}

void View::commitAnimations() { Animator::instance().commit(); }

void View::setAnimationDuration(double seconds)
{
    if (AnimationGroup* g = openGroup("setAnimationDuration"))
        g->duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void View::setAnimationDelay(double seconds)
{
    if (AnimationGroup* g = openGroup("setAnimationDelay"))
        g->delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void View::setAnimationCurve(ViewAnimationCurve curve)
{
    if (AnimationGroup* g = openGroup("setAnimationCurve"))
        g->curve = curve;
}

void View::setAnimationBeginsFromCurrentState(bool on)
{
    if (AnimationGroup* g = openGroup("setAnimationBeginsFromCurrentState"))
        g->beginsFromCurrentState = on;
}

void View::setAnimationDelegate(Responder* delegate)
{
    if (AnimationGroup* g = openGroup("setAnimationDelegate")) {
        g->delegate = delegate ? delegate->weak_from_this() : std::weak_ptr<Responder>();
        if (delegate && g->delegate.expired())
            fnd::log("setAnimationDelegate: the delegate is not owned by a shared pointer; it will not be called");
    }
}

void View::setAnimationDidStopCall(DidStopCall call)
{
    if (AnimationGroup* g = openGroup("setAnimationDidStopSelector"))
        g->didStop = std::move(call);
}

void View::setAnimationWillStartCall(WillStartCall call)
{
    if (AnimationGroup* g = openGroup("setAnimationWillStartSelector"))
        g->willStart = std::move(call);
}

void View::setAnimationTransition(ViewAnimationTransition transition, View* view, bool /*cache*/)
{
    // The old look is taken now; the changes that follow are shown turning in.
    if (openGroup("setAnimationTransition") && view && transition != ViewAnimationTransition::None)
        Animator::instance().recordTransition(*view, int(transition));
}

void View::setAnimationsEnabled(bool enabled) { Animator::instance().setEnabled(enabled); }

bool View::areAnimationsEnabled() { return Animator::instance().enabled(); }

namespace {
void applyOptions(AnimationGroup& g, unsigned options)
{
    g.curve = ViewAnimationCurve((options >> 16) & 0xF);
    if (unsigned(g.curve) > 3)
        g.curve = ViewAnimationCurve::EaseInOut;
    g.beginsFromCurrentState = (options & AnimationOptionBeginFromCurrentState) != 0;
    g.allowsInteraction = (options & AnimationOptionAllowUserInteraction) != 0;
}
}  // namespace

void View::animate(double duration, double delay, unsigned options, const Animations& animations, Completion completion)
{
    Animator& a = Animator::instance();
    a.begin({}, nullptr);
    if (AnimationGroup* g = a.building()) {
        g->duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
        g->delay = std::isfinite(delay) ? std::max(0.0, delay) : 0.0;
        applyOptions(*g, options);
        g->completion = std::move(completion);
        if (animations)
            animations();
        a.commit();
        return;
    }
    // Animations are off: the changes happen at once and the completion runs
    // on the next turn, as the platform does.
    if (animations)
        animations();
    a.commit();
    if (completion)
        a.loop().post([completion] { completion(true); });
}

void View::animate(double duration, const Animations& animations, Completion completion)
{
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::transition(View* view, double duration, unsigned options, const Animations& animations,
                      Completion completion)
{
    Animator& a = Animator::instance();
    a.begin({}, nullptr);
    AnimationGroup* g = a.building();
    const int kind = int((options >> 20) & 0xF);
    if (g && view && kind != 0 && duration > 0) {
        g->duration = duration;
        applyOptions(*g, options);
        g->completion = std::move(completion);
        // Take the old look before the changes, then change without animating
        // the values themselves: the transition is what moves.
        a.recordTransition(*view, kind);
        a.setEnabled(false);
        if (animations)
            animations();
        a.setEnabled(true);
        a.commit();
        return;
    }
    if (g)
        g->duration = 0;
    if (animations)
        animations();
    if (g)
        g->completion = std::move(completion);
    a.commit();
    if (!g && completion)
        a.loop().post([completion] { completion(true); });
}

void View::transitionFromView(const ViewRef& from, const ViewRef& to, double duration, unsigned options,
                              Completion completion)
{
    if (!from || !to) {
        fnd::log("transitionFromView: a view is missing");
        return;
    }
    View* container = from->superview();
    if (!container) {
        fnd::log("transitionFromView: the view to replace has no superview");
        return;
    }
    transition(
        container, duration, options,
        [&] {
            container->insertSubviewAbove(to, from.get());
            from->removeFromSuperview();
        },
        std::move(completion));
}

}  // namespace ui
