#pragma once

#include "uikit/LayerAnimation.h"
#include "uikit/Types.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class View;
struct AnimationGroup;

// The values a running animation can move, and how they are stored.
enum class AnimatedProperty { Bounds = 0, Position = 1, Transform = 2, Opacity = 3, BackgroundColor = 4 };
inline constexpr size_t kAnimatedPropertyCount = 5;
using AnimatedValue = std::variant<Rect, Point, AffineTransform, float, Color>;

// The geometry and look of one view: the little of the platform's layer that
// the editor uses. Every view has exactly one layer, owned by the view; the
// view's frame, bounds, centre, transform and alpha are the layer's bounds,
// position, affine transform and opacity.
//
// Geometry: a point p of the layer's own space lands in its superlayer at
//   position + T(p - bounds.origin - anchorPoint * bounds.size)
// where T is the affine transform, so the transform turns and scales the
// layer about its anchor point, and the position is where the anchor point
// sits in the superlayer.
//
// The values read back are always the model values (the end values of a
// running animation); what is on screen during an animation is the
// presentation, computed from the animation tracks on the run loop's clock.
class Layer {
public:
    explicit Layer(View* owner) : owner_(owner) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The view this layer belongs to (the platform's layer delegate).
    View* delegate() const { return owner_; }

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    // Not animated; moving the anchor point moves the layer on screen unless
    // the position is moved to match (as the zoom code does).
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // The bounding box of the transformed bounds in the superlayer.
    Rect frame() const;
    // Keeps the transform; sets the bounds size and the position so that the
    // untransformed layer would occupy the rectangle.
    void setFrame(const Rect& frame);

    // An image drawn over the bounds as the view's content mode places it.
    const gfx::ImageRef& contents() const { return contents_; }
    void setContents(gfx::ImageRef image);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c);
    // An image repeated over the bounds from their top-left corner, at its
    // own size, over the background colour (a pattern colour); null for none.
    const gfx::ImageRef& backgroundPattern() const { return backgroundPattern_; }
    void setBackgroundPattern(gfx::ImageRef pattern);
    Float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(Float r);
    Float borderWidth() const { return borderWidth_; }
    void setBorderWidth(Float w);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool on);
    // A drop shadow of the layer's (rounded) bounds, drawn behind it.
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float o);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);
    Float shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(Float r);

    void setNeedsDisplay();
    // Sets the frame of a new view without animating it.
    void initFrame(const Rect& frame);

    // Draws the layer and its sublayers into a context whose user space is
    // the layer's own space (y down), as they look now.
    void renderInContext(gfx::BitmapContext& context) const;

    // ---- the presentation: the values on screen at `now` (run loop clock)
    struct Presentation {
        Rect bounds;
        Point position;
        AffineTransform transform;
        float opacity = 1;
        Color backgroundColor;
    };
    Presentation presentation(double now) const;
    Presentation presentation() const;
    // Maps this layer's space into its superlayer's with the given values.
    static AffineTransform toSuperlayer(const Rect& bounds, Point position, Point anchor, const AffineTransform& t);
    // True while an animation moves one of this layer's values.
    bool hasAnimations() const;
    // The kind (AnimationOptions transition number, bits 20..23) of the view
    // transition turning this layer now, or 0.
    int runningTransition() const;
    // Drops every running animation; their groups report finished NO.
    void removeAllAnimations();

    // ---- keyed animations. One per key: adding under a
    // key in use replaces the animation there; of several of one key path
    // the last added is shown. An unknown key path is logged and ignored.
    void addAnimation(BasicAnimation animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    // The animation under the key, running or holding its end value; null for none.
    const BasicAnimation* animationForKey(const std::string& key) const;
    // The turn about the horizontal axis on screen at `now` (radians).
    double presentationRotationX(double now) const;

private:
    friend class Animator;
    friend class Compositor;
    friend class View;

    struct Track {
        AnimatedValue from;
        AnimatedValue to;
        std::shared_ptr<AnimationGroup> group;
    };

    // Records a change for the animation being built (if any) before the
    // model value changes.
    void willChange(AnimatedProperty property, const AnimatedValue& oldValue, const AnimatedValue& newValue);
    void changedAppearance();
    void changedGeometry();
    AnimatedValue presentationValue(AnimatedProperty property, double now, const AnimatedValue& model) const;
    // The keyed animation of `group` reached its end (the Animator's call).
    void keyedAnimationEnded(const AnimationGroup& group);

    struct KeyedAnimation {
        std::string key;
        BasicAnimation animation;
        double from = 0;
        std::shared_ptr<AnimationGroup> group;  // ended: holding the end value
    };

    View* owner_;  // the layer is a member of its view and dies with it
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5f, 0.5f};
    AffineTransform transform_;
    float opacity_ = 1;
    bool hidden_ = false;
    gfx::ImageRef contents_;
    Color backgroundColor_ = Color::clear();
    gfx::ImageRef backgroundPattern_;
    Float cornerRadius_ = 0;
    Float borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool masksToBounds_ = false;
    Color shadowColor_ = Color::black();
    float shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    Float shadowRadius_ = 3;
    std::array<std::optional<Track>, kAnimatedPropertyCount> tracks_;

    // A view transition in progress: the old look, faded or turned away.
    struct Transition {
        int kind = 0;  // AnimationOptions transition number (bits 20..23)
        gfx::ImageRef snapshot;
        std::shared_ptr<AnimationGroup> group;
    };
    std::optional<Transition> transition_;
    std::vector<KeyedAnimation> keyed_;  // in the order added
};

}  // namespace ui
