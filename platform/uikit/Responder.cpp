#include "uikit/Responder.h"

#include "uikit/Touch.h"

#include "foundation/Log.h"

namespace ui {

namespace {
// The first responder; the UI runs on the main thread only.
std::weak_ptr<Responder>& firstResponderRecord()
{
    static std::weak_ptr<Responder> record;
    return record;
}
}  // namespace

Responder::~Responder() = default;

std::shared_ptr<Responder> Responder::firstResponder() { return firstResponderRecord().lock(); }

bool Responder::isFirstResponder() const
{
    auto current = firstResponderRecord().lock();
    return current && current.get() == this;
}

bool Responder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto self = weak_from_this().lock();
    if (!self) {
        fnd::log("becomeFirstResponder: the responder is not owned by a shared pointer");
        return false;
    }
    if (auto current = firstResponderRecord().lock()) {
        if (!current->canResignFirstResponder() || !current->resignFirstResponder())
            return false;
    }
    firstResponderRecord() = self;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (isFirstResponder())
        firstResponderRecord().reset();
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches, event);
}

void Responder::motionBegan(EventSubtype motion, const Event& event)
{
    if (Responder* next = nextResponder())
        next->motionBegan(motion, event);
}

void Responder::motionEnded(EventSubtype motion, const Event& event)
{
    if (Responder* next = nextResponder())
        next->motionEnded(motion, event);
}

void Responder::motionCancelled(EventSubtype motion, const Event& event)
{
    if (Responder* next = nextResponder())
        next->motionCancelled(motion, event);
}

// The window walks the chain itself, so that a key stops at the front-most layer.
bool Responder::keyDown(const KeyPress& /*key*/) { return false; }

// Text goes to the first responder alone: one that takes none drops it.
void Responder::insertText(const std::string& /*text*/) {}

}  // namespace ui
