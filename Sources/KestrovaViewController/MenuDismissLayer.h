#pragma once

#include "uikit/View.h"

#include "foundation/RunLoop.h"

#include <functional>
#include <memory>

// Lies over the whole screen just beneath a menu dropped down from the
// toolbar while it shows, as a popover's surroundings do: a touch anywhere
// outside the menu closes it and reaches nothing beneath (a second tap on the
// button that opened it too), and as the front-most layer it takes the keys,
// so that Escape closes the menu and no key reaches the screen beneath.
class MenuDismissLayer : public ui::View {
public:
    MenuDismissLayer(const ui::Rect& frame, std::function<void()> close);

    // Shows the layer just beneath `menu`, which lies in `host`.
    void showBeneath(ui::View& menu, ui::View& host);
    // The menu has closed and fades out over `fadeSeconds`. Until the fade
    // ends it still stands where it was: the layer then covers just the
    // menu's place and swallows presses there (the rest of a double click on
    // one of its items must not press what lies beneath), lets every other
    // press and all keys through, and goes when the fade ends.
    void withdraw(double fadeSeconds);
    // Shown for an open menu, not withdrawing after its close.
    bool isCovering() const { return superview() && !withdrawing_; }

    bool pointInside(ui::Point p, const ui::Event* event) const override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}
    bool keyDown(const ui::KeyPress& key) override;

private:
    void cancelRemoval();

    std::function<void()> close_;
    std::weak_ptr<ui::View> menu_;
    bool withdrawing_ = false;
    fnd::RunLoop::CallId removal_ = 0;
};
