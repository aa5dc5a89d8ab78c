#pragma once

#include "postcard/screens/PCAuthViewControllerDelegate.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/session/PCSharedManager.h"

#include "uikit/ViewController.h"

#include "foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Which postcard screen follows which, by the asking screen's route: 0 the
// landing screen, 1 the crop screen, 2 the message screen, 3 the recipient
// list. The steps to the recipient list and to the order screen need the
// service: before them the router makes sure of a verification (the hello
// handshake, behind the loading overlay) and of a signed-in user (the
// sign-in screen in a card), and only then hands the next screen over. It
// also words the continue buttons with step numbers. Main thread only.
class PCRouteManager : public PCSharedManager<PCRouteManager>,
                       public PCAuthViewControllerDelegate,
                       public std::enable_shared_from_this<PCRouteManager> {
public:
    using Completion = std::function<void(const std::shared_ptr<ui::ViewController>& next)>;

    // A new router, which becomes the shared one.
    static std::shared_ptr<PCRouteManager> init();

    // Calls `completion` with the screen after the asking one (none for an
    // unknown route): at once, or for the guarded steps once the service
    // and the user are ready. A guarded step that fails shows the error and
    // never calls it.
    void createNextControllerForCurrentRoute(int route, const std::shared_ptr<ui::ViewController>& askingController,
                                             Completion completion);
    int nextStepNumberForCurrentRoute(int route) const;
    int totalNumberOfSteps() const;
    // "Continue to Step n (of total)".
    std::string continueStringForCurrentRoute(int route) const;

    bool shouldSkipCrop() const { return shouldSkipCrop_; }
    void setShouldSkipCrop(bool skip) { shouldSkipCrop_ = skip; }
    bool shouldSkipPersonalize() const { return shouldSkipPersonalize_; }
    void setShouldSkipPersonalize(bool skip) { shouldSkipPersonalize_ = skip; }

    void _helloManagerDidRetrieveVerification(const std::optional<std::string>& verification,
                                              const std::optional<fnd::Error>& error);
    void authViewControllerDidFinish(ui::ViewController& controller, bool authenticated) override;
    // The asking screen's own order manager when it holds one, else a new one.
    static std::shared_ptr<PCOrderManager> _orderManagerForController(const ui::ViewController* controller);

    // The running hello of a waiting guarded step, if any.
    const std::shared_ptr<PCHelloManager>& helloManager() const { return helloManager_; }

    PCRouteManager() = default;
    ~PCRouteManager() override;

private:
    void guardedStep(const char* screenName, const std::shared_ptr<ui::ViewController>& askingController,
                     Completion completion);
    // Forgets the waiting step: its completion, its two screens and its hello.
    void forgetStep();

    bool shouldSkipCrop_ = false;
    bool shouldSkipPersonalize_ = false;
    Completion completionBlock_;
    std::shared_ptr<ui::ViewController> askingController_;
    std::shared_ptr<ui::ViewController> nextController_;
    std::shared_ptr<PCHelloManager> helloManager_;
};
