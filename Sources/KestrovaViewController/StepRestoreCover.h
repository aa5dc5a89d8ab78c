#pragma once

#include "uikit/Control.h"
#include "uikit/View.h"

#include <memory>
#include <vector>

// Lies over the whole screen, above the waiting view, while an undo or redo
// step is being restored. It takes every touch, so that nothing beneath acts
// during the wait, except a click on one of its pass-through controls (the
// toolbar's Undo and Redo): a press that begins and ends on a shown, enabled
// one presses it, and that control's action keeps the press for after the
// wait. A quick series of clicks on Undo or Redo thus counts every click.
class StepRestoreCover : public ui::View {
public:
    StepRestoreCover(const ui::Rect& frame, std::vector<std::weak_ptr<ui::Control>> passThrough);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { pressed_.reset(); }

private:
    // The pass-through control shown and enabled under the touch, else null.
    std::shared_ptr<ui::Control> controlUnder(const ui::TouchSet& touches) const;

    std::vector<std::weak_ptr<ui::Control>> passThrough_;
    std::weak_ptr<ui::Control> pressed_;
};
