#include "uikit/NavigationController.h"

#include "uikit/Animator.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include "foundation/Log.h"

#include <algorithm>

namespace ui {

namespace {
// The navigation controller's own view: lays out the bars and the content.
class NavigationContainerView : public View {
public:
    using View::View;
    void layoutSubviews() override
    {
        if (auto* nav = dynamic_cast<NavigationController*>(viewDelegate()))
            nav->layoutContainer();
    }
};
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    bar_ = std::make_shared<NavigationBar>(Rect(0, 0, 320, NavigationBar::kHeight));
    toolbar_ = std::make_shared<Toolbar>(Rect(0, 0, 320, Toolbar::kHeight));
    if (root) {
        addChildViewController(root);
        stack_.push_back(root);
    }
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView()
{
    auto container = std::make_shared<NavigationContainerView>(Screen::mainScreen().applicationFrame());
    setView(container);
    content_ = std::make_shared<View>(container->bounds());
    content_->setClipsToBounds(true);
    container->addSubview(content_);
    container->addSubview(bar_);
    container->addSubview(toolbar_);
    auto weak = weakSelf<NavigationController>();
    bar_->setBackAction([weak] {
        if (auto self = weak.lock())
            self->popViewControllerAnimated(true);
    });
    layoutContainer();
    if (auto* top = topViewController()) {
        const ViewRef& v = top->view();
        v->setFrame(content_->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->addSubview(v);
    }
    refreshBars();
}

Rect NavigationController::contentFrame()
{
    const Rect b = view()->bounds();
    const Float top = barHidden_ ? 0 : NavigationBar::kHeight;
    const Float bottom = toolbarHidden_ ? 0 : Toolbar::kHeight;
    return Rect(0, top, b.width(), std::max<Float>(0, b.height() - top - bottom));
}

void NavigationController::layoutContainer()
{
    if (!isViewLoaded())
        return;
    const Rect b = view()->bounds();
    bar_->setFrame(Rect(0, barHidden_ ? -NavigationBar::kHeight : 0, b.width(), NavigationBar::kHeight));
    bar_->setHidden(barHidden_);
    toolbar_->setFrame(
        Rect(0, toolbarHidden_ ? b.height() : b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight));
    toolbar_->setHidden(toolbarHidden_);
    content_->setFrame(contentFrame());
}

void NavigationController::refreshBars()
{
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_)
        items.push_back(vc->navigationItem().shared_from_this());
    bar_->setItems(std::move(items));
    if (auto* top = topViewController())
        toolbar_->setItems(top->toolbarItems());
    else
        toolbar_->setItems({});
}

void NavigationController::toolbarItemsChanged(ViewController* controller, bool animated)
{
    if (controller == topViewController())
        toolbar_->setItems(controller->toolbarItems(), animated);
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController().get();
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childViewControllersForAppearance() const
{
    if (stack_.empty())
        return {};
    return {stack_.back()};
}

bool NavigationController::onScreen() { return isViewLoaded() && view()->window() != nullptr; }

void NavigationController::viewWillAppear(bool animated)
{
    if (auto d = delegate(); d && topViewController())
        d->navigationControllerWillShowViewController(*this, *topViewController(), animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    // The top controller's viewDidAppear follows this call: it finds its view
    // already laid out to this container's size, as after a drawn frame. The
    // delegate hears of the shown controller after that viewDidAppear.
    view()->layoutIfNeeded();
    auto weak = weakSelf<NavigationController>();
    fnd::RunLoop::main().post([weak, animated] {
        auto self = weak.lock();
        if (!self || self->transitioning_ || !self->onScreen())
            return;
        if (auto d = self->delegate(); d && self->topViewController())
            d->navigationControllerDidShowViewController(*self, *self->topViewController(), animated);
    });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (barHidden_ == hidden)
        return;
    barHidden_ = hidden;
    if (!isViewLoaded())
        return;
    if (animated && Animator::instance().enabled()) {
        bar_->setHidden(false);
        View::animate(
            0.2,
            [this] {
                layoutContainer();
                bar_->setHidden(false);
            },
            [weak = weakSelf<NavigationController>()](bool) {
                if (auto self = weak.lock())
                    self->bar_->setHidden(self->barHidden_);
            });
    } else {
        layoutContainer();
    }
}

void NavigationController::setToolbarHidden(bool hidden, bool animated)
{
    if (toolbarHidden_ == hidden)
        return;
    toolbarHidden_ = hidden;
    if (!isViewLoaded())
        return;
    if (animated && Animator::instance().enabled()) {
        toolbar_->setHidden(false);
        View::animate(
            0.2,
            [this] {
                layoutContainer();
                toolbar_->setHidden(false);
            },
            [weak = weakSelf<NavigationController>()](bool) {
                if (auto self = weak.lock())
                    self->toolbar_->setHidden(self->toolbarHidden_);
            });
    } else {
        layoutContainer();
    }
}

// ---- the stack

void NavigationController::runQueued()
{
    while (!transitioning_ && !queued_.empty()) {
        auto next = std::move(queued_.front());
        queued_.pop_front();
        next();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (transitioning_) {
        auto weak = weakSelf<NavigationController>();
        queued_.push_back([weak, controller, animated] {
            if (auto self = weak.lock())
                self->pushViewController(controller, animated);
        });
        return;
    }
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        fnd::log("pushViewController: the controller is missing or already on the stack");
        return;
    }
    if (dynamic_cast<NavigationController*>(controller.get())) {
        fnd::log("pushViewController: a navigation controller cannot be pushed");
        return;
    }
    std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
    addChildViewController(controller);
    stack_.push_back(controller);
    if (isViewLoaded())
        transition(from, controller, true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (stack_.size() < 2)
        return nullptr;
    if (transitioning_) {
        auto weak = weakSelf<NavigationController>();
        queued_.push_back([weak, animated] {
            if (auto self = weak.lock())
                self->popViewControllerAnimated(animated);
        });
        return nullptr;
    }
    auto popped = popToViewController(stack_[stack_.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (stack_.empty())
        return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated)
{
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end())
        return {};
    if (transitioning_) {
        auto weak = weakSelf<NavigationController>();
        queued_.push_back([weak, controller, animated] {
            if (auto self = weak.lock())
                self->popToViewController(controller, animated);
        });
        return {};
    }
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    std::shared_ptr<ViewController> from = stack_.back();
    std::shared_ptr<ViewController> to = *it;
    stack_.erase(it + 1, stack_.end());
    if (isViewLoaded()) {
        transition(from, to, false, animated, removed);
    } else {
        for (auto& c : removed)
            c->removeFromParentViewController();
        refreshBars();
    }
    return removed;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    if (transitioning_) {
        auto weak = weakSelf<NavigationController>();
        queued_.push_back([weak, controllers, animated] {
            if (auto self = weak.lock())
                self->setViewControllers(controllers, animated);
        });
        return;
    }
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& c : stack_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            removed.push_back(c);
    for (auto& c : controllers)
        if (c->parentViewController() != this)
            addChildViewController(c);
    stack_ = std::move(controllers);
    std::shared_ptr<ViewController> to = stack_.empty() ? nullptr : stack_.back();
    if (isViewLoaded() && to != from && to) {
        const bool push = std::find(removed.begin(), removed.end(), from) == removed.end() || !from;
        transition(from, to, push, animated, removed);
        return;
    }
    if (isViewLoaded() && !to && from) {
        if (onScreen())
            from->beginAppearanceTransition(false, false);
        if (from->isViewLoaded())
            from->view()->removeFromSuperview();
        if (onScreen())
            from->endAppearanceTransition();
    }
    for (auto& c : removed)
        c->removeFromParentViewController();
    refreshBars();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool push, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> removed)
{
    const bool shown = onScreen();
    animated = animated && shown && from && Animator::instance().enabled();
    transitioning_ = true;
    const Rect area = content_->bounds();
    const ViewRef& toView = to->view();
    toView->setFrame(area);
    toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (!push && from && from->isViewLoaded() && from->view()->superview() == content_.get())
        content_->insertSubviewBelow(toView, from->view().get());
    else
        content_->addSubview(toView);
    refreshBars();
    if (shown) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (auto d = delegate())
        d->navigationControllerWillShowViewController(*this, *to, animated);

    auto weak = weakSelf<NavigationController>();
    auto done = [weak, from, to, removed, animated, shown, area](bool) {
        auto self = weak.lock();
        if (from && from != to && from->isViewLoaded()) {
            const ViewRef& fv = from->view();
            if (self && fv->superview() == self->content_.get())
                fv->removeFromSuperview();
            fv->setFrame(area);
        }
        if (to->isViewLoaded())
            to->view()->setFrame(area);
        // The container may have been resized meanwhile: the shown controller
        // hears viewDidAppear with its view at the container's size.
        if (self)
            self->view()->layoutIfNeeded();
        if (shown) {
            if (from && from != to)
                from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        for (auto& c : removed)
            c->removeFromParentViewController();
        if (!self)
            return;
        self->transitioning_ = false;
        if (auto d = self->delegate())
            d->navigationControllerDidShowViewController(*self, *to, animated);
        self->runQueued();
    };
    if (!animated) {
        done(true);
        return;
    }
    const ViewRef& fromView = from->view();
    const Float w = area.width();
    toView->setFrame(area.offsetBy(push ? w : -w / 3, 0));
    Application::sharedApplication().beginIgnoringInteractionEvents();
    View::animate(
        kTransitionDuration, 0, AnimationOptionCurveEaseInOut,
        [&] {
            toView->setFrame(area);
            fromView->setFrame(area.offsetBy(push ? -w / 3 : w, 0));
        },
        [done](bool finished) {
            Application::sharedApplication().endIgnoringInteractionEvents();
            done(finished);
        });
}

}  // namespace ui
