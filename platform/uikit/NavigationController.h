#pragma once

#include "uikit/NavigationBar.h"
#include "uikit/Toolbar.h"
#include "uikit/ViewController.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before a controller is shown (before a push or pop moves, or the stack appears).
    virtual void navigationControllerWillShowViewController(NavigationController& /*nav*/, ViewController& /*vc*/,
                                                            bool /*animated*/)
    {
    }
    // After it is shown: when the push or pop animation has ended.
    virtual void navigationControllerDidShowViewController(NavigationController& /*nav*/, ViewController& /*vc*/,
                                                           bool /*animated*/)
    {
    }
};

// A stack of controllers of which the top one is shown, under a navigation
// bar and above an optional toolbar. Pushing slides the new controller in
// from the right, popping slides it out; the controller going away hears
// viewWillDisappear, the one coming viewWillAppear, and when the slide ends
// the one that went hears viewDidDisappear, the one that came viewDidAppear,
// and the delegate didShow. A push or pop asked for during a slide waits for
// it to end.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    // Virtual, as is pushing: a navigation controller that dresses every
    // screen it shows (a shared back item, a title view) does it there.
    virtual void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The controller popped (null at the root).
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it presents modally.
    ViewController* visibleViewController() const;

    NavigationBar* navigationBar() const { return bar_.get(); }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    void setNavigationBarHidden(bool hidden, bool animated);
    Toolbar* toolbar() const { return toolbar_.get(); }
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden) { setToolbarHidden(hidden, false); }
    void setToolbarHidden(bool hidden, bool animated);
    bool isTransitioning() const { return transitioning_; }

    // Where the top controller's view goes (the view's bounds less the bars).
    Rect contentFrame();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

    // For view controllers: the top controller changed its toolbar items.
    void toolbarItemsChanged(ViewController* controller, bool animated);
    // For the container view.
    void layoutContainer();

    static constexpr double kTransitionDuration = 0.35;

private:
    // Replaces the shown top (from -> to) with the appearance calls and the slide.
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool push,
                    bool animated, std::vector<std::shared_ptr<ViewController>> removed);
    bool onScreen();
    void runQueued();
    void refreshBars();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    ViewRef content_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    bool transitioning_ = false;
    std::deque<std::function<void()>> queued_;
};

}  // namespace ui
