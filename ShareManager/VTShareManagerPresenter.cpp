// The share manager's presenter: sharing screens come up over the top of the
// application window's modal chain, and go with the controller that
// presented them.

#include "ShareManager/VTShareManager.h"

#include "uikit/Application.h"
#include "uikit/ModalPresentationHook.h"
#include "uikit/NavigationController.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kNoPresenterReason =
    "Cannot present modal view controller with nil modal view controller presenter";

}  // namespace

ui::Window* VTShareManager::applicationWindow() const
{
    ui::Application& application = ui::Application::sharedApplication();
    if (ui::Window* key = application.keyWindow())
        return key;
    const auto windows = application.windows();
    return windows.empty() ? nullptr : windows.front().get();
}

std::shared_ptr<ui::ViewController> VTShareManager::modalViewControllerPresenter() const
{
    ui::Window* window = applicationWindow();
    std::shared_ptr<ui::ViewController> presenter = window ? window->rootViewController() : nullptr;
    while (presenter && presenter->modalViewController())
        presenter = presenter->modalViewController();
    return presenter;
}

void VTShareManager::presentModalViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    // A missing presenter is the window's inconsistency, not the caller's: it
    // is reported here, and nothing is shown.
    try {
        std::shared_ptr<ui::ViewController> presenter = modalViewControllerPresenter();
        if (!presenter)
            throw fnd::Exception(fnd::Exception::kInternalInconsistencyException, kNoPresenterReason);
        savedModalViewControllerPresenter_ = presenter;
        presenter->presentModalViewController(controller, animated);
    } catch (const fnd::Exception& e) {
        fnd::log(e.name() + ": " + e.reason());
    }
}

void VTShareManager::presentModalViewControllerWithNavigationController(
    const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    presentModalViewController(std::make_shared<ui::NavigationController>(controller), animated);
}

void VTShareManager::dismissModalViewControllerAnimated(bool animated, std::function<void()> completion)
{
    auto presenter = savedModalViewControllerPresenter_.lock();
    if (presenter && presenter->modalViewController()) {
        presenter->dismissViewController(animated, std::move(completion));
        return;
    }
    // A screen shown its own way (the postcard card) is not the presenter's
    // modal screen: its hook takes the dismissal as it took the present.
    if (ui::ModalPresentationHook* hook = ui::modalPresentationHook(); presenter && hook)
        hook->takeDismissModalViewController(*presenter, animated);
    if (completion)
        completion();
}
