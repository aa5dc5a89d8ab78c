#include "postcard/screens/PCModalManager.h"

#include "postcard/screens/PCPostcardController.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace {

bool isPad() { return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

}  // namespace

PCModalManager& PCModalManager::sharedManager()
{
    // Never freed: the platform's modal calls ask it for the rest of the
    // process, and its callbacks may therefore hold it by plain pointer.
    static PCModalManager* const manager = [] {
        auto* made = new PCModalManager();
        made->_swizzleModalPresentationMethods();
        return made;
    }();
    return *manager;
}

PCModalManager::PCModalManager()
{
    orientationObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        ui::kApplicationWillChangeStatusBarOrientationNotification, nullptr,
        [this](const fnd::Notification& notification) { _handleOrientationNotification(notification); });
}

void PCModalManager::_swizzleModalPresentationMethods() { ui::installModalPresentationHook(*this); }

bool PCModalManager::_syPresentModalViewController(ui::ViewController& receiver,
                                                   const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    if (!dynamic_cast<PCPostcardController*>(controller.get()) || !isPad())
        return false;
    auto owner = receiver.weakSelf<ui::ViewController>().lock();
    if (!owner)
        return false;
    presentViewController(controller, owner, animated);
    return true;
}

bool PCModalManager::_syDismissModalViewControllerAnimated(ui::ViewController& receiver, bool /*animated*/)
{
    // The card always animates its way out.
    return dismissModalViewControllerIfNeededForOwner(&receiver);
}

void PCModalManager::presentViewController(const std::shared_ptr<ui::ViewController>& controller,
                                           const std::shared_ptr<ui::ViewController>& owner, bool animated)
{
    if (!controller || !owner)
        return;
    if (!isPad()) {
        owner->presentModalViewController(controller, animated);
        return;
    }
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    if (!window) {
        fnd::log("PCModalManager: no key window to present a card in");
        return;
    }

    auto pair = std::make_shared<PCModalViewControllerPair>();
    pair->modalView = PCModalView::initWithFrame(window->bounds(), controller->view());
    pair->modalView->updateForOrientation(ui::Application::sharedApplication().statusBarOrientation());
    if (!pairs_.empty() && !isDismissing_)
        pair->modalView->setBackgroundClear(true);
    pair->owner = owner;
    pair->presentedViewController = controller;

    PCModalViewControllerPair* parent = nullptr;
    for (const auto& root : pairs_)
        if (auto* found = root->pairWithPresentedViewController(owner.get()))
            parent = found;
    if (parent) {
        parent->childViewControllerPair = pair;
        pair->parentViewControllerPair = parent->weak_from_this();
    } else {
        pairs_.push_back(pair);
    }

    // The card is the controller's whole presentation, so it hears what a
    // platform sheet would have told it: will appear now, did appear once
    // its content shows, unless its dismissal began first (which then ends
    // with did disappear).
    controller->beginAppearanceTransition(true, animated);
    std::weak_ptr<PCModalViewControllerPair> weakPair = pair;
    pair->modalView->presentInView(*window, visibleModalCount_ == 0, [this, weakPair] {
        auto shown = weakPair.lock();
        if (!shown || shown->dismissalBegun)
            return;
        _incrementVisibleCount(*shown);
        if (shown->presentedViewController)
            shown->presentedViewController->endAppearanceTransition();
    });
}

void PCModalManager::dismissModalViewControllerAnimated(bool animated, ui::ViewController* owner)
{
    if (!isPad()) {
        if (owner)
            owner->dismissModalViewControllerAnimated(animated);
        return;
    }
    std::vector<std::shared_ptr<PCModalViewControllerPair>> chosen;
    for (const auto& root : pairs_) {
        if (!owner || root->owner.get() == owner)
            chosen.push_back(root);
        else if (auto* found = root->pairWithOwner(owner))
            chosen.push_back(found->shared_from_this());
    }
    for (const auto& pair : chosen) {
        isDismissing_ = true;
        _dismissModalViewControllerPair(pair);
    }
}

bool PCModalManager::dismissModalViewControllerIfNeededForOwner(const ui::ViewController* owner)
{
    for (const auto& root : pairs_) {
        if (root->owner.get() == owner) {
            isDismissing_ = true;
            _dismissModalViewControllerPair(std::shared_ptr<PCModalViewControllerPair>(root));
            return true;
        }
    }
    return false;
}

void PCModalManager::_incrementVisibleCount(PCModalViewControllerPair& pair)
{
    if (pair.counted || pair.dismissalBegun)
        return;
    pair.counted = true;
    ++visibleModalCount_;
}

void PCModalManager::_decrementVisibleCount(PCModalViewControllerPair& pair)
{
    if (!pair.counted)
        return;
    pair.counted = false;
    --visibleModalCount_;
}

void PCModalManager::_dismissModalViewControllerPair(const std::shared_ptr<PCModalViewControllerPair>& pair)
{
    // A second dismissal of a card on its way out changes nothing.
    if (!pair || pair->dismissalBegun)
        return;
    pair->dismissalBegun = true;
    _decrementVisibleCount(*pair);
    if (pair->childViewControllerPair)
        _dismissModalViewControllerPair(pair->childViewControllerPair);
    if (pair->presentedViewController)
        pair->presentedViewController->beginAppearanceTransition(false, true);

    auto completion = [this, pair] {
        if (pair->presentedViewController)
            pair->presentedViewController->endAppearanceTransition();
        isDismissing_ = false;
        pair->childViewControllerPair = nullptr;
        unlink(pair);
    };
    if (visibleModalCount_ != 0)
        pair->modalView->dismissWithCompletion(completion, false);
    else
        pair->modalView->dismissWithCompletion(completion);
}

void PCModalManager::unlink(const std::shared_ptr<PCModalViewControllerPair>& pair)
{
    if (auto parent = pair->parentViewControllerPair.lock()) {
        if (parent->childViewControllerPair == pair)
            parent->childViewControllerPair = nullptr;
        return;
    }
    std::erase(pairs_, pair);
}

void PCModalManager::_handleOrientationNotification(const fnd::Notification& notification)
{
    const int orientation = notification.userInfo()[ui::kApplicationStatusBarOrientationUserInfoKey].intValue();
    for (const auto& root : std::vector(pairs_))
        root->updateForOrientation(static_cast<ui::InterfaceOrientation>(orientation));
}

void PCModalManager::resetForTesting()
{
    pairs_.clear();
    visibleModalCount_ = 0;
    isDismissing_ = false;
}
