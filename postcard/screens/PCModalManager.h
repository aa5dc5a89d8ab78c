#pragma once

#include "postcard/views/PCModalViewControllerPair.h"

#include "uikit/ModalPresentationHook.h"
#include "uikit/ViewController.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <cstdint>
#include <memory>
#include <vector>

// Shows the postcard client on the pad in a framed card of its own rather
// than a platform sheet, and keeps the cards it shows. It also takes every
// controller's modal present and dismiss first: a postcard controller
// presented on the pad goes into a card, the host's later dismiss closes it,
// and every other call reaches the platform unchanged. Main thread only.
class PCModalManager final : public ui::ModalPresentationHook {
public:
    // The one manager, made on first use (taking the modal calls from then
    // on) and never freed.
    static PCModalManager& sharedManager();

    // Nothing: calling it makes the manager, and with it the interception,
    // before the client is first presented.
    void clearModalViewControllers() {}

    // On the pad, shows `controller` in a card for `owner` (nested under the
    // card `owner` is shown in, if any); elsewhere the owner presents it the
    // platform's way. The flag matters only there.
    void presentViewController(const std::shared_ptr<ui::ViewController>& controller,
                               const std::shared_ptr<ui::ViewController>& owner, bool animated);
    // On the pad, closes the cards `owner` asked for (every card for no
    // owner), nothing when it asked for none; elsewhere the owner dismisses
    // the platform's way.
    void dismissModalViewControllerAnimated(bool animated, ui::ViewController* owner);
    // Closes the first root card `owner` asked for; false when there is none.
    bool dismissModalViewControllerIfNeededForOwner(const ui::ViewController* owner);

    // Cards fully shown and not being dismissed.
    int32_t visibleModalCount() const { return visibleModalCount_; }
    const std::vector<std::shared_ptr<PCModalViewControllerPair>>& _modalViewPairs() const { return pairs_; }
    bool _isDismissing() const { return isDismissing_; }

    // Forgets every card and the count (tests start afresh); the
    // interception stays.
    void resetForTesting();

private:
    PCModalManager();
    ~PCModalManager() override = default;

    void _swizzleModalPresentationMethods();
    // The interception: answers whether the manager took the call.
    bool _syPresentModalViewController(ui::ViewController& receiver,
                                       const std::shared_ptr<ui::ViewController>& controller, bool animated);
    bool _syDismissModalViewControllerAnimated(ui::ViewController& receiver, bool animated);
    bool takePresentModalViewController(ui::ViewController& presenter,
                                        const std::shared_ptr<ui::ViewController>& controller, bool animated) override
    {
        return _syPresentModalViewController(presenter, controller, animated);
    }
    bool takeDismissModalViewController(ui::ViewController& receiver, bool animated) override
    {
        return _syDismissModalViewControllerAnimated(receiver, animated);
    }

    // A card counts once its present ended, unless its dismissal began
    // first; it stops counting only if it counted.
    void _incrementVisibleCount(PCModalViewControllerPair& pair);
    void _decrementVisibleCount(PCModalViewControllerPair& pair);
    void _dismissModalViewControllerPair(const std::shared_ptr<PCModalViewControllerPair>& pair);
    void _handleOrientationNotification(const fnd::Notification& notification);
    void unlink(const std::shared_ptr<PCModalViewControllerPair>& pair);

    int32_t visibleModalCount_ = 0;
    bool isDismissing_ = false;
    std::vector<std::shared_ptr<PCModalViewControllerPair>> pairs_;
    fnd::ObservationToken orientationObservation_;
};
