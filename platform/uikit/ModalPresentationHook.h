#pragma once

#include <memory>

namespace ui {

class ViewController;

// Something that may take a controller's modal present or dismiss before the
// platform handles it: a client that shows its screens its own way (in a
// card of its own rather than a full-screen sheet) while its host keeps
// presenting and dismissing it the ordinary way. Main thread only.
class ModalPresentationHook {
public:
    virtual ~ModalPresentationHook() = default;
    // True when the hook took `presenter`'s present of `controller`: the
    // platform then does nothing more.
    virtual bool takePresentModalViewController(ViewController& presenter,
                                                const std::shared_ptr<ViewController>& controller, bool animated) = 0;
    // True when the hook took the dismiss sent to `receiver`.
    virtual bool takeDismissModalViewController(ViewController& receiver, bool animated) = 0;
};

// (Defined with ViewController, which asks it.)
// Makes `hook` the one the modal calls of every controller ask first. The
// first install wins for the life of the process (later ones are ignored and
// answer false) and nothing removes it, so the hook must never be freed.
bool installModalPresentationHook(ModalPresentationHook& hook);
// The installed hook, or null.
ModalPresentationHook* modalPresentationHook();

}  // namespace ui
