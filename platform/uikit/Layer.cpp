#include "uikit/Layer.h"

#include "uikit/Animator.h"
#include "uikit/Compositor.h"
#include "uikit/View.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
bool finite(Float v) { return std::isfinite(v); }
bool finite(const Rect& r)
{
    return finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height);
}
}  // namespace

AffineTransform Layer::toSuperlayer(const Rect& bounds, Point position, Point anchor, const AffineTransform& t)
{
    const Float ox = bounds.origin.x + anchor.x * bounds.size.width;
    const Float oy = bounds.origin.y + anchor.y * bounds.size.height;
    return AffineTransform::makeTranslation(-ox, -oy).concat(t).concat(
        AffineTransform::makeTranslation(position.x, position.y));
}

void Layer::willChange(AnimatedProperty property, const AnimatedValue& oldValue, const AnimatedValue& newValue)
{
    Animator::instance().record(*this, property, oldValue, newValue);
}

void Layer::changedAppearance()
{
    if (owner_)
        owner_->appearanceChanged();
    markNeedsRender();
}

void Layer::changedGeometry() { markNeedsRender(); }

void Layer::setBounds(const Rect& bounds)
{
    if (!finite(bounds))
        return;
    Rect b = bounds;
    b.size.width = std::max<Float>(0, b.size.width);
    b.size.height = std::max<Float>(0, b.size.height);
    willChange(AnimatedProperty::Bounds, bounds_, b);
    bounds_ = b;
    changedGeometry();
}

void Layer::setPosition(Point position)
{
    if (!finite(position.x) || !finite(position.y))
        return;
    willChange(AnimatedProperty::Position, position_, position);
    position_ = position;
    changedGeometry();
}

void Layer::setAnchorPoint(Point anchor)
{
    if (!finite(anchor.x) || !finite(anchor.y))
        return;
    anchorPoint_ = anchor;
    changedGeometry();
}

void Layer::setAffineTransform(const AffineTransform& t)
{
    if (!finite(t.a) || !finite(t.b) || !finite(t.c) || !finite(t.d) || !finite(t.tx) || !finite(t.ty))
        return;
    willChange(AnimatedProperty::Transform, transform_, t);
    transform_ = t;
    changedGeometry();
}

void Layer::setOpacity(float opacity)
{
    if (std::isnan(opacity))
        return;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    willChange(AnimatedProperty::Opacity, opacity_, opacity);
    opacity_ = opacity;
    changedGeometry();
}

void Layer::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    changedGeometry();
}

Rect Layer::frame() const
{
    const AffineTransform m = toSuperlayer(bounds_, position_, anchorPoint_, transform_);
    if (transform_.isIdentity())
        return Rect(position_.x - anchorPoint_.x * bounds_.size.width,
                    position_.y - anchorPoint_.y * bounds_.size.height, bounds_.size.width, bounds_.size.height);
    return m.apply(bounds_);
}

void Layer::setFrame(const Rect& frame)
{
    if (!finite(frame))
        return;
    const Rect f = frame.standardized();
    setBounds(Rect(bounds_.origin, f.size));
    setPosition(Point{f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
}

void Layer::initFrame(const Rect& frame)
{
    if (!finite(frame))
        return;
    const Rect f = frame.standardized();
    bounds_ = Rect(0, 0, f.size.width, f.size.height);
    position_ = Point{f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height};
}

void Layer::setContents(gfx::ImageRef image)
{
    if (image == contents_)
        return;
    contents_ = std::move(image);
    changedAppearance();
}

void Layer::setBackgroundPattern(gfx::ImageRef pattern)
{
    if (pattern == backgroundPattern_)
        return;
    backgroundPattern_ = std::move(pattern);
    changedAppearance();
}

void Layer::setBackgroundColor(const Color& c)
{
    willChange(AnimatedProperty::BackgroundColor, backgroundColor_, c);
    backgroundColor_ = c;
    changedAppearance();
}

void Layer::setCornerRadius(Float r)
{
    if (!finite(r))
        return;
    cornerRadius_ = std::max<Float>(0, r);
    changedAppearance();
}

void Layer::setBorderWidth(Float w)
{
    if (!finite(w))
        return;
    borderWidth_ = std::max<Float>(0, w);
    changedAppearance();
}

void Layer::setBorderColor(const Color& c)
{
    borderColor_ = c;
    changedAppearance();
}

void Layer::setMasksToBounds(bool on)
{
    if (masksToBounds_ == on)
        return;
    masksToBounds_ = on;
    if (owner_)
        owner_->invalidateSubtree();
    markNeedsRender();
}

void Layer::setShadowColor(const Color& c)
{
    shadowColor_ = c;
    changedAppearance();
}

void Layer::setShadowOpacity(float o)
{
    if (std::isnan(o))
        return;
    shadowOpacity_ = std::clamp(o, 0.0f, 1.0f);
    changedAppearance();
}

void Layer::setShadowOffset(Size s)
{
    shadowOffset_ = s;
    changedAppearance();
}

void Layer::setShadowRadius(Float r)
{
    if (!finite(r))
        return;
    shadowRadius_ = std::max<Float>(0, r);
    changedAppearance();
}

void Layer::setNeedsDisplay()
{
    if (owner_)
        owner_->setNeedsDisplay();
}

void Layer::renderInContext(gfx::BitmapContext& context) const
{
    if (!owner_)
        return;
    Compositor::prepare(*owner_);
    Compositor::renderBody(context, *owner_, 1, Animator::instance().now(), nullptr);
}

AnimatedValue Layer::presentationValue(AnimatedProperty property, double now, const AnimatedValue& model) const
{
    const auto& slot = tracks_[size_t(property)];
    if (!slot || !slot->group || slot->group->ended)
        return model;
    const AnimationGroup& g = *slot->group;
    if (!g.committed)
        return slot->from;
    const double t = g.progress(now);
    if (t >= 1)
        return model;
    return interpolate(slot->from, slot->to, t);
}

Layer::Presentation Layer::presentation(double now) const
{
    Presentation p;
    p.bounds = std::get<Rect>(presentationValue(AnimatedProperty::Bounds, now, bounds_));
    p.position = std::get<Point>(presentationValue(AnimatedProperty::Position, now, position_));
    p.transform = std::get<AffineTransform>(presentationValue(AnimatedProperty::Transform, now, transform_));
    p.opacity = std::get<float>(presentationValue(AnimatedProperty::Opacity, now, opacity_));
    p.backgroundColor = std::get<Color>(presentationValue(AnimatedProperty::BackgroundColor, now, backgroundColor_));
    // A turn about the horizontal axis, seen without perspective, shortens
    // the layer's height about its anchor point.
    if (const double turn = presentationRotationX(now); turn != 0)
        p.transform = AffineTransform::makeScale(1, Float(std::cos(turn))).concat(p.transform);
    return p;
}

Layer::Presentation Layer::presentation() const { return presentation(Animator::instance().now()); }

bool Layer::hasAnimations() const
{
    for (auto& t : tracks_)
        if (t && t->group && !t->group->ended)
            return true;
    for (const auto& k : keyed_)
        if (!k.group->ended)
            return true;
    return transition_ && transition_->group && !transition_->group->ended;
}

int Layer::runningTransition() const
{
    return transition_ && transition_->group && !transition_->group->ended ? transition_->kind : 0;
}

void Layer::removeAllAnimations()
{
    for (auto& t : tracks_) {
        if (!t)
            continue;
        auto g = t->group;
        t.reset();
        Animator::instance().interrupt(g);
    }
    if (transition_) {
        auto g = transition_->group;
        transition_.reset();
        Animator::instance().interrupt(g);
        if (owner_)
            owner_->invalidateSubtree();
    }
    for (auto keyed = std::move(keyed_); auto& k : keyed)
        Animator::instance().interrupt(k.group);
    keyed_.clear();
    markNeedsRender();
}

// ---- keyed animations: timed by the Animator like the view animations,
// shown through the presentation.
void Layer::addAnimation(BasicAnimation animation, const std::string& key)
{
    if (animation.keyPath != BasicAnimation::kRotationXKeyPath) {
        fnd::log("animation of \"" + animation.keyPath + "\" ignored: only " +
                 std::string(BasicAnimation::kRotationXKeyPath) + " is animated by key");
        return;
    }
    if (!owner_)
        return;
    Animator& animator = Animator::instance();
    KeyedAnimation entry;
    entry.key = key;
    entry.from = animation.fromValue.value_or(presentationRotationX(animator.now()));
    removeAnimationForKey(key);
    const auto delegate = animation.delegate;
    entry.group = animator.startKeyed(*owner_, std::max(0.0, animation.duration), animation.timingFunction,
                                      [delegate, key](bool finished) {
                                          if (auto d = delegate.lock())
                                              d->animationDidStop(key, finished);
                                      });
    entry.animation = std::move(animation);
    keyed_.push_back(std::move(entry));
    if (delegate.lock())
        animator.loop().performAfterDelay(0, [delegate, key] {
            if (auto d = delegate.lock())
                d->animationDidStart(key);
        });
    markNeedsRender();
}

void Layer::removeAnimationForKey(const std::string& key)
{
    const auto found = std::find_if(keyed_.begin(), keyed_.end(), [&](const auto& k) { return k.key == key; });
    if (found == keyed_.end())
        return;
    const auto group = found->group;
    keyed_.erase(found);
    Animator::instance().interrupt(group);
    markNeedsRender();
}

const BasicAnimation* Layer::animationForKey(const std::string& key) const
{
    const auto found = std::find_if(keyed_.begin(), keyed_.end(), [&](const auto& k) { return k.key == key; });
    return found == keyed_.end() ? nullptr : &found->animation;
}

double Layer::presentationRotationX(double now) const
{
    const auto shown = std::find_if(keyed_.rbegin(), keyed_.rend(), [](const auto& k) {
        return k.animation.keyPath == BasicAnimation::kRotationXKeyPath;
    });
    if (shown == keyed_.rend())
        return 0;
    const double to = shown->animation.toValue.value_or(0);
    return shown->from + (to - shown->from) * shown->group->progress(now);
}

void Layer::keyedAnimationEnded(const AnimationGroup& group)
{
    const auto found =
        std::find_if(keyed_.begin(), keyed_.end(), [&](const auto& k) { return k.group.get() == &group; });
    if (found == keyed_.end())
        return;
    const AnimationFillMode fill = found->animation.fillMode;
    if (fill != AnimationFillMode::Forwards && fill != AnimationFillMode::Both)
        keyed_.erase(found);
    markNeedsRender();
}

}  // namespace ui
