#pragma once

#include "uikit/View.h"

#include <functional>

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

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}
    bool keyDown(const ui::KeyPress& key) override;

private:
    std::function<void()> close_;
};
