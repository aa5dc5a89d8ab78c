#include "uikit/ViewController.h"

#include "uikit/Animator.h"
#include "uikit/Application.h"
#include "uikit/ModalPresentationHook.h"
#include "uikit/NavigationController.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/WeakSelf.h"

#include <algorithm>

namespace ui {

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName))
{
    memoryWarningObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        kApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const fnd::Notification&) { didReceiveMemoryWarning(); });
}

ViewController::~ViewController()
{
    if (view_ && view_->viewDelegate() == this)
        view_->setViewDelegate(nullptr);
    for (auto& c : children_)
        c->parent_ = nullptr;
}

const ViewRef& ViewController::view()
{
    if (!view_) {
        loadView();
        if (!view_)
            setView(std::make_shared<View>(Screen::mainScreen().applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(ViewRef view)
{
    if (view_ && view_->viewDelegate() == this)
        view_->setViewDelegate(nullptr);
    view_ = std::move(view);
    if (view_)
        view_->setViewDelegate(this);
}

void ViewController::loadView()
{
    if (!nibName_.empty()) {
        auto objects = Nib::load(nibName_, this);
        if (objects && !view_)
            fnd::log("the interface file \"" + nibName_ + "\" did not set the controller's view");
        if (view_)
            return;
    }
    setView(std::make_shared<View>(Screen::mainScreen().applicationFrame()));
}

ViewController* ViewController::presentingViewController() const
{
    return static_cast<ViewController*>(presenting_.lock().get());
}

Responder* ViewController::nextResponder() const
{
    if (view_ && view_->superview())
        return view_->superview();
    if (auto* p = presentingViewController())
        return p;
    return parent_;
}

// ---- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)
            return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)
            return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& c : childViewControllersForAppearance())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& c : childViewControllersForAppearance())
        c->endAppearanceTransition();
}

// ---- navigation and tab containers

void ViewController::setTitle(std::string title)
{
    title_ = std::move(title);
    if (navigationItem_)
        navigationItem_->setTitle(title_);
}

NavigationController* ViewController::navigationController() const
{
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* n = dynamic_cast<NavigationController*>(p))
            return n;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* t = dynamic_cast<TabBarController*>(p))
            return t;
    return nullptr;
}

NavigationItem& ViewController::navigationItem()
{
    if (!navigationItem_)
        navigationItem_ = std::make_shared<NavigationItem>(title_);
    return *navigationItem_;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated)
{
    toolbarItems_ = std::move(items);
    if (auto* nav = navigationController())
        nav->toolbarItemsChanged(this, animated);
}

TabBarItem& ViewController::tabBarItem()
{
    if (!tabBarItem_)
        tabBarItem_ = std::make_shared<TabBarItem>(title_);
    return *tabBarItem_;
}

// ---- containment

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this || child->parent_ == this)
        return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = parent_;
    if (!parent)
        return;
    auto self = sharedAs<ViewController>();
    parent_ = nullptr;
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; }), list.end());
    didMoveToParentViewController(nullptr);
}

// ---- modal presentation
//
// The callbacks come in this order: the controller going away hears
// viewWillDisappear, the one coming hears viewWillAppear; after the
// transition the one that came hears viewDidAppear, then the one that went
// hears viewDidDisappear. Presentation styles that leave the presenter on
// screen (form and page sheets) do not tell it anything.

namespace {
// Set once on the main thread and never cleared.
ModalPresentationHook* installedModalHook = nullptr;
}  // namespace

bool installModalPresentationHook(ModalPresentationHook& hook)
{
    if (installedModalHook)
        return false;
    installedModalHook = &hook;
    return true;
}

ModalPresentationHook* modalPresentationHook() { return installedModalHook; }

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (auto* hook = modalPresentationHook(); hook && hook->takePresentModalViewController(*this, controller, animated))
        return;
    presentViewController(controller, animated);
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller || controller.get() == this)
        return;
    if (transitioning_) {
        waitingRequests_.push_back([weak = weakSelf<ViewController>(), controller, animated, completion] {
            if (auto self = weak.lock())
                self->presentViewController(controller, animated, completion);
        });
        return;
    }
    if (presented_) {
        fnd::log("presentViewController: this controller already presents another one");
        return;
    }
    if (controller->presentingViewController()) {
        fnd::log("presentViewController: the controller is already presented");
        return;
    }
    auto self = sharedAs<ViewController>();
    const ViewRef& myView = view();
    Window* window = myView->window();
    if (!self || !window) {
        fnd::log("presentViewController: the presenting controller's view is not in a window");
        return;
    }
    if (!Animator::instance().enabled())
        animated = false;
    const ModalPresentationStyle style = controller->modalPresentationStyle();
    const bool covers = style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::CurrentContext;
    View* container = window;
    Rect frame = window->bounds();
    const bool inContext =
        style == ModalPresentationStyle::CurrentContext || style == ModalPresentationStyle::OverCurrentContext;
    if (inContext && myView->superview()) {
        container = myView->superview();
        frame = myView->frame();
    } else if (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet) {
        const Size s = style == ModalPresentationStyle::FormSheet ? Size{540, 620} : Size{768, 768};
        const Rect wb = window->bounds();
        frame = Rect(wb.midX() - s.width / 2, wb.midY() - s.height / 2, s.width, s.height).integral();
        dimmingView_ = std::make_shared<View>(wb);
        dimmingView_->setBackgroundColor(Color::gray(0, 0.4f));
        window->addSubview(dimmingView_);
    }

    presented_ = controller;
    controller->presenting_ = self;
    transitioning_ = true;
    controller->view();

    if (covers)
        beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    const ViewRef& v = controller->view();
    // Keys go to the presented screen and never to the screens beneath.
    v->setModalLayer(true);
    v->setFrame(frame);
    if (covers && container == myView->superview())
        container->insertSubviewAbove(v, myView.get());
    else
        container->addSubview(v);

    std::weak_ptr<ViewController> weakSelf = self;
    auto done = [weakSelf, controller, covers, animated, completion](bool) {
        auto me = weakSelf.lock();
        if (!me)
            return;
        me->finishPresentation(controller, covers, animated, completion);
    };
    if (!animated) {
        done(true);
        return;
    }
    Application::sharedApplication().beginIgnoringInteractionEvents();
    auto wrapped = [done](bool finished) {
        Application::sharedApplication().endIgnoringInteractionEvents();
        done(finished);
    };
    switch (controller->modalTransitionStyle()) {
    case ModalTransitionStyle::CrossDissolve:
        v->setAlpha(0);
        View::animate(
            kModalTransitionDuration, [&] { v->setAlpha(1); }, wrapped);
        break;
    case ModalTransitionStyle::FlipHorizontal:
        v->setHidden(true);
        View::transition(
            container, kModalTransitionDuration, AnimationOptionTransitionFlipFromRight, [&] { v->setHidden(false); },
            wrapped);
        break;
    case ModalTransitionStyle::CoverVertical:
    case ModalTransitionStyle::PartialCurl: {
        const Rect cb = container->bounds();
        v->setFrame(Rect(frame.origin.x, cb.maxY(), frame.size.width, frame.size.height));
        View::animate(
            kModalTransitionDuration, 0, AnimationOptionCurveEaseOut, [&] { v->setFrame(frame); }, wrapped);
        break;
    }
    }
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool covers,
                                        bool /*animated*/, const std::function<void()>& completion)
{
    transitioning_ = false;
    presented->endAppearanceTransition();
    if (covers) {
        // The covered view leaves the screen until the dismissal puts it back.
        if (view_ && view_->superview()) {
            View* sup = view_->superview();
            const auto& list = sup->subviews();
            hiddenViewIndex_ = size_t(std::find(list.begin(), list.end(), view_) - list.begin());
            hiddenViewSuperview_ = fnd::weakOf(sup);
            view_->removeFromSuperview();
        }
        endAppearanceTransition();
    }
    if (completion)
        completion();
    runWaitingRequests();
}

void ViewController::runWaitingRequests()
{
    auto keepAlive = sharedAs<ViewController>();
    while (!transitioning_ && !waitingRequests_.empty()) {
        auto next = std::move(waitingRequests_.front());
        waitingRequests_.pop_front();
        next();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    if (auto* hook = modalPresentationHook(); hook && hook->takeDismissModalViewController(*this, animated))
        return;
    dismissViewController(animated);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    if (!presented_) {
        if (auto* presenter = presentingViewController())
            presenter->dismissViewController(animated, std::move(completion));
        return;
    }
    if (transitioning_) {
        // The dismissal is of the screen presented now: one that has gone by
        // the time the transition ends needs nothing more.
        std::weak_ptr<ViewController> screen = presented_;
        waitingRequests_.push_back([weak = weakSelf<ViewController>(), screen, animated, completion] {
            auto self = weak.lock();
            auto target = screen.lock();
            if (self && target && self->presented_ == target)
                self->dismissViewController(animated, completion);
            else if (completion)
                completion();
        });
        return;
    }
    if (!Animator::instance().enabled())
        animated = false;
    auto self = sharedAs<ViewController>();
    std::shared_ptr<ViewController> presented = presented_;
    // Anything the presented controller presents goes at once, without callbacks of its own transition.
    std::vector<std::shared_ptr<ViewController>> above;
    for (auto c = presented->presented_; c; c = c->presented_)
        above.push_back(c);
    const ModalPresentationStyle style = presented->modalPresentationStyle();
    const bool covers = style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::CurrentContext;

    transitioning_ = true;
    // From now on the keys go to what is beneath again.
    for (const auto& going : above)
        if (going->isViewLoaded())
            going->view()->setModalLayer(false);
    if (presented->isViewLoaded())
        presented->view()->setModalLayer(false);
    presented->beginAppearanceTransition(false, animated);
    for (auto& c : above)
        c->beginAppearanceTransition(false, false);
    if (covers) {
        beginAppearanceTransition(true, animated);
        auto sup = hiddenViewSuperview_.lock();
        if (sup && view_ && !view_->superview()) {
            sup->insertSubview(view_, std::min(hiddenViewIndex_, sup->subviews().size()));
            view_->setFrame(view_->frame());
        }
        hiddenViewSuperview_.reset();
    }
    std::weak_ptr<ViewController> weakSelf = self;
    auto done = [weakSelf, presented, above, covers, completion](bool) {
        auto me = weakSelf.lock();
        if (!me)
            return;
        me->transitioning_ = false;
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            if ((*it)->isViewLoaded())
                (*it)->view()->removeFromSuperview();
            (*it)->endAppearanceTransition();
            (*it)->presenting_.reset();
            if (auto* p = (*it)->presentingViewController())
                p->presented_.reset();
        }
        for (auto& c : above) {
            c->presented_.reset();
            if (c->dimmingView_) {
                c->dimmingView_->removeFromSuperview();
                c->dimmingView_.reset();
            }
        }
        if (covers)
            me->endAppearanceTransition();
        if (presented->isViewLoaded()) {
            const ViewRef& pv = presented->view();
            pv->removeFromSuperview();
            // Ready to be presented again with any style.
            pv->setAlpha(1);
            pv->setHidden(false);
        }
        presented->endAppearanceTransition();
        presented->presented_.reset();
        presented->presenting_.reset();
        me->presented_.reset();
        if (me->dimmingView_) {
            me->dimmingView_->removeFromSuperview();
            me->dimmingView_.reset();
        }
        if (completion)
            completion();
        me->runWaitingRequests();
    };
    if (!animated || !presented->isViewLoaded()) {
        done(true);
        return;
    }
    const ViewRef& v = presented->view();
    View* container = v->superview();
    Application::sharedApplication().beginIgnoringInteractionEvents();
    auto wrapped = [done](bool finished) {
        Application::sharedApplication().endIgnoringInteractionEvents();
        done(finished);
    };
    switch (presented->modalTransitionStyle()) {
    case ModalTransitionStyle::CrossDissolve:
        View::animate(
            kModalTransitionDuration, [&] { v->setAlpha(0); }, wrapped);
        break;
    case ModalTransitionStyle::FlipHorizontal:
        if (container) {
            View::transition(
                container, kModalTransitionDuration, AnimationOptionTransitionFlipFromLeft, [&] { v->setHidden(true); },
                wrapped);
            break;
        }
        [[fallthrough]];
    case ModalTransitionStyle::CoverVertical:
    case ModalTransitionStyle::PartialCurl: {
        const Rect f = v->frame();
        const Float bottom = container ? container->bounds().maxY() : f.maxY();
        View::animate(
            kModalTransitionDuration, 0, AnimationOptionCurveEaseIn,
            [&] { v->setFrame(Rect(f.origin.x, bottom, f.size.width, f.size.height)); }, wrapped);
        break;
    }
    }
}

}  // namespace ui
