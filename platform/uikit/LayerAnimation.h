#pragma once

#include "uikit/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Hears a keyed layer animation start and stop (finished NO when it was
// removed or replaced before its end).
class LayerAnimationDelegate {
public:
    virtual ~LayerAnimationDelegate() = default;
    virtual void animationDidStart(const std::string& /*key*/) {}
    virtual void animationDidStop(const std::string& /*key*/, bool /*finished*/) {}
};

// What a keyed animation leaves once its time is over: Removed and Backwards
// give the layer its own value back; Forwards and Both hold the end value
// until the animation is removed or replaced.
enum class AnimationFillMode { Removed = 0, Forwards = 1, Backwards = 2, Both = 3 };

// A keyed animation of one value of a layer that views do not carry (the
// platform's basic animation), added with `Layer::addAnimation`. The one key
// path known is kRotationXKeyPath: a turn in radians about the layer's
// horizontal axis through its anchor point, drawn without perspective as a
// vertical squash by cos(angle).
struct BasicAnimation {
    static constexpr std::string_view kRotationXKeyPath = "transform.rotation.x";

    std::string keyPath;
    std::optional<double> fromValue;  // none: the value on screen when added
    std::optional<double> toValue;    // none: the layer's own value (0)
    double duration = 0.25;
    ViewAnimationCurve timingFunction = ViewAnimationCurve::Linear;
    AnimationFillMode fillMode = AnimationFillMode::Removed;
    std::weak_ptr<LayerAnimationDelegate> delegate;
};

}  // namespace ui
