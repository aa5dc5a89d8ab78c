#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"
#include "uikit/View.h"

#include "foundation/ObservationToken.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

// The platform's view controller: owns one view, made on first access
// (from the interface file of its nib name, or a plain screen-sized view),
// gets the appear and disappear callbacks, and presents other controllers
// modally.
class ViewController : public Responder {
public:
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }

    // The view, loaded first when needed (loadView, then viewDidLoad).
    const ViewRef& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(ViewRef view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}

    // Orientation answers: the editor runs in landscape only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
    {
        return isLandscape(orientation);
    }
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskLandscape; }
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::LandscapeRight; }
    // The interface is about to turn to `orientation` over `duration` seconds.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*duration*/) {}

    const std::string& title() const { return title_; }
    // Also the title of the controller's navigation item.
    void setTitle(std::string title);

    // ---- navigation and tab containers
    // The nearest navigation (tab bar) controller among the parents, or null.
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // What a navigation bar shows for this controller, made on first use.
    NavigationItem& navigationItem();
    // What a navigation controller's toolbar shows while this controller is on top.
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The controller's tab in a tab bar controller, made on first use.
    TabBarItem& tabBarItem();

    Size contentSizeForViewInPopover() const { return contentSizeForViewInPopover_; }
    void setContentSizeForViewInPopover(Size s) { contentSizeForViewInPopover_ = s; }

    // ---- modal presentation
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { modalTransitionStyle_ = s; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { modalPresentationStyle_ = s; }

    // The modal forms ask the process-wide ModalPresentationHook first; the
    // presentViewController and dismissViewController forms never do.
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents (or, when it presents nothing,
    // itself from its presenter), with everything presented above it.
    // A present or dismiss asked for while this controller's presentation or
    // dismissal is still under way waits for it to end, then runs in the
    // order asked; a dismissal whose screen has gone meanwhile only runs its
    // completion.
    void dismissModalViewControllerAnimated(bool animated);
    void dismissViewController(bool animated, std::function<void()> completion = {});
    const std::shared_ptr<ViewController>& modalViewController() const { return presented_; }
    const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const;

    // Seconds of the animated modal transitions.
    static constexpr double kModalTransitionDuration = 0.4;

    // ---- containment (the navigation and tab controllers build on it)
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    ViewController* parentViewController() const { return parent_; }
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The children that hear this controller's appear and disappear calls:
    // all of them, or only the one on screen for a navigation or tab container.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const { return children_; }

    Responder* nextResponder() const override;

    // Appearance calls from a container: the controller's own callbacks and
    // those of what it presents.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

private:
    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool coversPresenter, bool animated,
                            const std::function<void()>& completion);
    // Runs the presents and dismissals that waited for a transition, until
    // one of them starts another.
    void runWaitingRequests();

    std::string nibName_;
    std::string title_;
    ViewRef view_;
    Size contentSizeForViewInPopover_{320, 1100};
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<Responder> presenting_;
    // Where the presenter's view was before a covering presentation took it out.
    std::weak_ptr<View> hiddenViewSuperview_;
    size_t hiddenViewIndex_ = 0;
    ViewRef dimmingView_;
    bool transitioning_ = false;
    std::deque<std::function<void()>> waitingRequests_;

    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    ViewController* parent_ = nullptr;  // the parent owns this controller and clears the link when it lets go

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    fnd::ObservationToken memoryWarningObservation_;  // ends with the controller
};

}  // namespace ui
