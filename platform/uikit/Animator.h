#pragma once

#include "uikit/Layer.h"
#include "uikit/View.h"

#include "foundation/RunLoop.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// One committed (or being built) animation: the platform's begin/commit
// block or one block animation. Its tracks live in the layers it moves.
struct AnimationGroup {
    static constexpr int kTransitionMember = -1;
    static constexpr int kKeyedMember = -2;

    std::string name;
    void* context = nullptr;
    std::weak_ptr<Responder> delegate;
    View::DidStopCall didStop;
    View::WillStartCall willStart;
    View::Completion completion;
    double duration = 0.2;  // the platform's default for begin/commit
    double delay = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    bool beginsFromCurrentState = false;
    bool allowsInteraction = true;

    bool committed = false;
    bool ended = false;
    bool interrupted = false;
    double start = 0;  // clock time the tracks start moving (commit + delay)
    int liveTracks = 0;
    fnd::RunLoop::CallId endCall = 0;
    fnd::RunLoop::CallId startCall = 0;
    // The layers it moves: (view, property index, kTransitionMember or kKeyedMember).
    std::vector<std::pair<std::weak_ptr<Responder>, int>> members;

    // Eased progress 0..1 at clock time `now`.
    double progress(double now) const;
};

// Builds, times and ends the view animations of the main thread. The clock
// is the main run loop's, so a test that sets a manual clock sees animations
// move and end exactly when it advances it.
class Animator {
public:
    static Animator& instance();

    // The animation being built, or null when none is open or animations are off.
    AnimationGroup* building();
    void begin(std::string name, void* context);
    // Commits the innermost open animation.
    void commit();
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // Called by a layer before a value changes.
    void record(Layer& layer, AnimatedProperty property, const AnimatedValue& oldValue, const AnimatedValue& newValue);
    // Starts a transition on a view within the animation being built.
    void recordTransition(View& view, int kind);
    // Times a keyed animation of the view's layer on its own: committed now,
    // its end reported to the layer, then to `completion`.
    std::shared_ptr<AnimationGroup> startKeyed(View& view, double duration, ViewAnimationCurve curve,
                                               View::Completion completion);
    // A track of `group` was replaced or removed.
    void interrupt(const std::shared_ptr<AnimationGroup>& group);

    // True while some committed animation has not ended (the window keeps
    // rendering frames then).
    bool hasRunningAnimations() const;
    // Drops every animation without calling anyone (a fresh start for tests).
    void reset();
    double now() const;
    fnd::RunLoop& loop() const;

private:
    void finish(const std::shared_ptr<AnimationGroup>& group, bool finished);
    void scheduleEnd(const std::shared_ptr<AnimationGroup>& group);

    std::vector<std::shared_ptr<AnimationGroup>> open_;
    // Committed animations until they end (they hold themselves here so that
    // an animation whose tracks were all replaced still reports its stop).
    std::vector<std::shared_ptr<AnimationGroup>> running_;
    bool enabled_ = true;
};

// Eases t in 0..1 along the curve (cubic Bézier timing functions).
double easeCurve(ViewAnimationCurve curve, double t);
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t);
AffineTransform interpolateTransform(const AffineTransform& a, const AffineTransform& b, double t);

}  // namespace ui
