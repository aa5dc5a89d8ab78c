#include "KestrovaViewController/StepRestoreCover.h"

#include "uikit/Touch.h"

namespace {

// The view and every view around it are shown.
bool isShownOnScreen(const ui::View& view)
{
    for (const ui::View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f)
            return false;
    return view.window() != nullptr;
}

}  // namespace

StepRestoreCover::StepRestoreCover(const ui::Rect& frame, std::vector<std::weak_ptr<ui::Control>> passThrough)
    : ui::View(frame), passThrough_(std::move(passThrough))
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setAccessibilityLabel("restoring a step");
}

std::shared_ptr<ui::Control> StepRestoreCover::controlUnder(const ui::TouchSet& touches) const
{
    const ui::Touch* touch = touches.anyObject();
    if (!touch)
        return nullptr;
    for (const auto& weak : passThrough_) {
        auto control = weak.lock();
        if (!control || !control->isEnabled() || !isShownOnScreen(*control))
            continue;
        if (control->bounds().contains(touch->locationInView(control.get())))
            return control;
    }
    return nullptr;
}

void StepRestoreCover::touchesBegan(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    pressed_ = controlUnder(touches);
}

void StepRestoreCover::touchesEnded(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    auto pressed = pressed_.lock();
    pressed_.reset();
    if (pressed && controlUnder(touches) == pressed)
        pressed->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}
