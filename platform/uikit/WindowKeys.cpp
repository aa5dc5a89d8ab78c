// Where a key, typed text and a wheel turn go in a window: keys and text to
// the front-most modal layer only (an alert, a popover, a presented screen),
// the wheel to the views under the pointer.

#include "uikit/Window.h"

#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/PopoverController.h"
#include "uikit/ViewController.h"

#include <cctype>
#include <functional>

namespace ui {

namespace {

bool shows(const View& view) { return !view.isHidden() && view.alpha() > 0.01f; }

// The responder lies inside `scope`: a view in its subtree, or a controller
// whose view is.
bool isInside(Responder& responder, View& scope)
{
    if (auto* view = dynamic_cast<View*>(&responder))
        return view->isDescendantOfView(&scope);
    if (auto* controller = dynamic_cast<ViewController*>(&responder))
        return controller->isViewLoaded() && controller->view()->isDescendantOfView(&scope);
    return false;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name a control's key equivalent gives a press: the key alone, or with
// Ctrl or Alt the chord with its modifiers first ("Ctrl+Shift+Z"). Shift
// alone only makes a letter capital, which names it in any case.
std::string chordName(const KeyPress& key)
{
    std::string name = key.key;
    if (name.size() == 1)
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (!key.control && !key.alt)
        return name;
    return std::string(key.control ? "Ctrl+" : "") + (key.alt ? "Alt+" : "") + (key.shift ? "Shift+" : "") + name;
}

// A button that says it cancels or closes what it stands in.
bool isCancelButton(const Control& control)
{
    const auto* button = dynamic_cast<const Button*>(&control);
    if (!button)
        return false;
    for (const std::string& name : {button->titleForState(ControlStateNormal), button->accessibilityLabel()}) {
        const std::string word = lowered(name);
        if (word == "cancel" || word == "close")
            return true;
    }
    return false;
}

// The front-most control in `scope` that shows on the window, is enabled and
// matches; null when none does.
Control* frontControl(View& scope, const Rect& windowBounds, const std::function<bool(const Control&)>& match)
{
    Control* found = nullptr;
    std::function<void(View&)> visit = [&](View& view) {
        if (!shows(view) || !view.isUserInteractionEnabled())
            return;
        if (auto* control = dynamic_cast<Control*>(&view); control && control->isEnabled() && match(*control) &&
            control->convertRectToView(control->bounds(), nullptr).intersects(windowBounds))
            found = control;
        for (const ViewRef& sub : view.subviews())
            visit(*sub);
    };
    visit(scope);
    return found;
}

}  // namespace

View* Window::frontModalLayer()
{
    View* front = nullptr;
    // Paint order: a view, then its subviews from back to front.
    std::function<void(View&)> visit = [&](View& view) {
        if (!shows(view))
            return;
        if (&view != this && view.isModalLayer())
            front = &view;
        for (const ViewRef& sub : view.subviews())
            visit(*sub);
    };
    visit(*this);
    return front;
}

bool Window::sendKey(const KeyPress& key)
{
    const std::string chord = chordName(key);
    // The desktop's quit closes the window whatever is in front, as the
    // window manager's close does.
    if (chord == "Ctrl+Q") {
        Application::sharedApplication().terminate();
        return true;
    }
    View* layer = frontModalLayer();
    View& scope = layer ? *layer : *this;
    std::shared_ptr<Responder> first = Responder::firstResponder();
    Responder* start = nullptr;
    if (first && isInside(*first, scope))
        start = first.get();
    else if (layer)
        start = layer;
    else if (rootViewController_ && rootViewController_->isViewLoaded() &&
             rootViewController_->view()->isDescendantOfView(this))
        start = rootViewController_->view().get();
    else
        start = this;
    // The layer's own controller is the last to be offered the key.
    Responder* last =
        layer ? (layer->viewDelegate() ? static_cast<Responder*>(layer->viewDelegate()) : layer) : nullptr;
    for (Responder* r = start; r; r = r->nextResponder()) {
        if (r->keyDown(key))
            return true;
        if (r == last || (layer && r == this))
            break;
    }
    Control* equivalent =
        frontControl(scope, bounds(), [&](const Control& control) { return control.hasKeyEquivalent(chord); });
    if (!equivalent && layer && chord == "Escape")
        equivalent = frontControl(scope, bounds(), isCancelButton);
    if (equivalent) {
        auto keep = equivalent->weak_from_this().lock();
        equivalent->sendActionsForControlEvents(ControlEventTouchUpInside);
        return true;
    }
    if (layer && chord == "Escape")
        for (const auto& popover : PopoverController::visiblePopovers())
            if (popover->popoverView() == layer) {
                popover->dismissAsTouchedOutside();
                return true;
            }
    return false;
}

void Window::sendText(const std::string& text)
{
    std::shared_ptr<Responder> first = Responder::firstResponder();
    View* layer = frontModalLayer();
    if (first && isInside(*first, layer ? *layer : *this))
        first->insertText(text);
}

bool Window::sendScrollWheel(const ScrollWheel& wheel)
{
    if (Application::sharedApplication().isIgnoringInteractionEvents() || isHidden() || !touches_.empty())
        return false;
    // The wheel sees the layout the screen would show, as touches do.
    layoutIfNeeded();
    // The views under the pointer from the innermost out, each followed by
    // the controller whose view it is (a cell's owner may be a controller
    // elsewhere, so the responder chain would skip its table).
    for (View* v = hitTest(convertPointFromView(wheel.location, nullptr), nullptr); v && v != this;
         v = v->superview()) {
        if (v->scrollWheel(wheel))
            return true;
        if (ViewController* controller = v->viewDelegate(); controller && controller->scrollWheel(wheel))
            return true;
    }
    return false;
}

}  // namespace ui
