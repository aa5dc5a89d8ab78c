#include "facebook/picker/VTWaitingLock.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"

#include "foundation/Log.h"

#include <cstdint>
#include <mutex>

namespace {

// The overlay shown now, and how many locks there have been: an animated
// unlock's fade takes the overlay away at its end only when no lock came
// during it, so that a screen that starts a new load while the last one's
// overlay fades out stays covered.
struct OverlayState {
    ui::ViewRef overlay;
    uint64_t locks = 0;
};

OverlayState& state()
{
    static OverlayState shared;
    return shared;
}

// The interface "VTWaitingLock": a screen-sized dimming view, growing with
// the view it covers, with a large white spinner in its middle as its last
// subview.
std::vector<std::shared_ptr<ui::Responder>> buildWaitingOverlay(ui::Responder* /*owner*/)
{
    auto overlay = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    overlay->setBackgroundColor(ui::Color::gray(0, 0.5f));
    overlay->setOpaque(false);
    overlay->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter(ui::Point{overlay->bounds().midX(), overlay->bounds().midY()});
    spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                 ui::FlexibleBottomMargin);
    overlay->addSubview(spinner);
    return {overlay};
}

// A new overlay from the interface file with its spinner turning; null
// (logged) when the file gives no view.
ui::ViewRef loadOverlay()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (!ui::Nib::exists(std::string(VTWaitingLock::kNibName)))
            ui::Nib::registerBuilder(std::string(VTWaitingLock::kNibName), buildWaitingOverlay);
    });
    auto objects = ui::Nib::load(std::string(VTWaitingLock::kNibName), nullptr);
    auto overlay = objects && !objects->empty() ? std::dynamic_pointer_cast<ui::View>(objects->back()) : nullptr;
    if (!overlay || overlay->subviews().empty()) {
        fnd::log("waiting overlay: the interface " + std::string(VTWaitingLock::kNibName) +
                 " gives no view with a spinner");
        return nullptr;
    }
    if (auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(overlay->subviews().back().get()))
        spinner->startAnimating();
    return overlay;
}

}  // namespace

void VTWaitingLock::lockController(ui::ViewController& controller, bool animated)
{
    OverlayState& shared = state();
    ++shared.locks;
    if (!shared.overlay)
        shared.overlay = loadOverlay();
    if (!shared.overlay)
        return;
    const ui::ViewRef& overlay = shared.overlay;
    const ui::ViewRef& view = controller.view();
    overlay->removeFromSuperview();
    overlay->setFrame(view->bounds());
    overlay->setAlpha(0);
    view->addSubview(overlay);
    ui::View::animate(animated ? kFadeDuration : 0, [overlay] { overlay->setAlpha(1); });
}

void VTWaitingLock::unlockAnimated(bool animated)
{
    OverlayState& shared = state();
    if (!shared.overlay)
        return;
    if (!animated) {
        shared.overlay->removeFromSuperview();
        shared.overlay.reset();
        return;
    }
    const ui::ViewRef overlay = shared.overlay;
    const uint64_t locksBefore = shared.locks;
    ui::View::animate(
        kFadeDuration, [overlay] { overlay->setAlpha(0); },
        [overlay, locksBefore](bool /*finished*/) {
            OverlayState& now = state();
            // A lock since this fade began shows the overlay again; a
            // second unlock's fade may have dropped it already.
            if (now.locks != locksBefore || now.overlay != overlay)
                return;
            overlay->removeFromSuperview();
            now.overlay.reset();
        });
}

const ui::ViewRef& VTWaitingLock::overlay() { return state().overlay; }

void VTWaitingLock::resetForTesting()
{
    OverlayState& shared = state();
    if (shared.overlay)
        shared.overlay->removeFromSuperview();
    shared.overlay.reset();
    shared.locks = 0;
}
