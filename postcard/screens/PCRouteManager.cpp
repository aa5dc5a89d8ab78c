#include "postcard/screens/PCRouteManager.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCOrderManagerHolder.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCLoadingView.h"

#include "foundation/StringFormat.h"
#include "foundation/WeakSelf.h"

std::shared_ptr<PCRouteManager> PCRouteManager::init()
{
    auto manager = std::make_shared<PCRouteManager>();
    becomeShared(manager);
    return manager;
}

PCRouteManager::~PCRouteManager()
{
    // A hello still running must not call back into a freed router, and its
    // overlay must not stay over the screen with nobody to take it down.
    if (helloManager_)
        helloManager_->cancel();
    if (askingController_ && askingController_->isViewLoaded())
        PCLoadingView::hideLoadingViewForView(*askingController_->view(), false, true);
}

// ---- steps

int PCRouteManager::totalNumberOfSteps() const { return 2 + !shouldSkipCrop_ + !shouldSkipPersonalize_; }

int PCRouteManager::nextStepNumberForCurrentRoute(int route) const
{
    switch (route) {
    case 1: return 2;
    case 2: return 2 + !shouldSkipCrop_;
    case 3: return totalNumberOfSteps();
    default: return 0;
    }
}

std::string PCRouteManager::continueStringForCurrentRoute(int route) const
{
    return fnd::format("Continue to Step %i (of %i)", nextStepNumberForCurrentRoute(route), totalNumberOfSteps());
}

// ---- the next screen

void PCRouteManager::createNextControllerForCurrentRoute(int route,
                                                         const std::shared_ptr<ui::ViewController>& askingController,
                                                         Completion completion)
{
    if (route == 0 && !shouldSkipCrop_) {
        completion(PCScreenRegistry::make(PCScreenRegistry::kCropView, {}));
        return;
    }
    if (route <= 1 && route >= 0 && !shouldSkipPersonalize_) {
        completion(PCScreenRegistry::make(PCScreenRegistry::kMessageView, {}));
        return;
    }
    if (route >= 0 && route <= 2)
        guardedStep(PCScreenRegistry::kContactsViewController, askingController, std::move(completion));
    else if (route == 3)
        guardedStep(PCScreenRegistry::kOrderViewController, askingController, std::move(completion));
    else
        completion(nullptr);
}

std::shared_ptr<PCOrderManager> PCRouteManager::_orderManagerForController(const ui::ViewController* controller)
{
    if (auto* holder = dynamic_cast<const PCOrderManagerHolder*>(controller))
        if (auto manager = holder->orderManager())
            return manager;
    return PCOrderManager::init();
}

void PCRouteManager::guardedStep(const char* screenName, const std::shared_ptr<ui::ViewController>& askingController,
                                 Completion completion)
{
    // A new request replaces a step still waiting.
    forgetStep();
    nextController_ = PCScreenRegistry::make(screenName, {_orderManagerForController(askingController.get()), {}});
    completionBlock_ = std::move(completion);
    askingController_ = askingController;

    auto weak = fnd::weakOf(this);
    auto hello = PCHelloManager::managerWithTarget(weak, [weak](const auto& verification, const auto& error) {
        if (auto self = weak.lock())
            self->_helloManagerDidRetrieveVerification(verification, error);
    });
    helloManager_ = hello;
    // Without a request the callback has already run and settled the step.
    if (hello->retrieveHelloIfNeeded() && askingController_ && askingController_->view())
        PCLoadingView::showLoadingViewInView(*askingController_->view(), "Loading...", true);
}

void PCRouteManager::_helloManagerDidRetrieveVerification(const std::optional<std::string>& verification,
                                                          const std::optional<fnd::Error>& error)
{
    auto keep = shared_from_this();
    if (askingController_ && askingController_->isViewLoaded())
        PCLoadingView::hideLoadingViewForView(*askingController_->view(), true);
    if (!verification) {
        forgetStep();
        PCShowErrorAlert(error.value_or(PCHelloManager::helloError()));
        return;
    }
    auto session = PCSessionManager::sharedManager();
    if (!session || !session->loggedIntoCardApi()) {
        // The step waits for the sign-in screen's answer.
        helloManager_.reset();
        auto auth = PCScreenRegistry::make(PCScreenRegistry::kAuthView, {nullptr, fnd::weakOf(this)});
        if (!auth) {
            // Nobody could sign in: the step would wait for ever.
            forgetStep();
            return;
        }
        PCModalManager::sharedManager().presentViewController(auth, askingController_, true);
        return;
    }
    Completion completion = std::move(completionBlock_);
    auto next = nextController_;
    forgetStep();
    if (completion)
        completion(next);
}

void PCRouteManager::authViewControllerDidFinish(ui::ViewController& /*controller*/, bool authenticated)
{
    auto keep = shared_from_this();
    Completion completion = std::move(completionBlock_);
    auto asking = askingController_;
    auto next = nextController_;
    forgetStep();
    if (authenticated) {
        if (auto session = PCSessionManager::sharedManager())
            session->updateCardApiAuthentication(true);
        if (completion)
            completion(next);
    }
    PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, asking.get());
}

void PCRouteManager::forgetStep()
{
    completionBlock_ = nullptr;
    askingController_.reset();
    nextController_.reset();
    if (helloManager_) {
        helloManager_->cancel();
        helloManager_.reset();
    }
}
