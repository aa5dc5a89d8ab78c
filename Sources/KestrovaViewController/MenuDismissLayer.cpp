#include "KestrovaViewController/MenuDismissLayer.h"

MenuDismissLayer::MenuDismissLayer(const ui::Rect& frame, std::function<void()> close)
    : ui::View(frame), close_(std::move(close))
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setAccessibilityLabel("outside the menu");
    setModalLayer(true);
}

void MenuDismissLayer::showBeneath(ui::View& menu, ui::View& host)
{
    cancelRemoval();
    withdrawing_ = false;
    setModalLayer(true);
    menu_ = std::static_pointer_cast<ui::View>(menu.shared_from_this());
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    removeFromSuperview();
    host.insertSubviewBelow(self, &menu);
}

void MenuDismissLayer::withdraw(double fadeSeconds)
{
    if (!superview())
        return;
    cancelRemoval();
    withdrawing_ = true;
    // The menu is closed: keys belong to the screen again.
    setModalLayer(false);
    // Without animations the menu is gone at once, and so is its place.
    const double delay = ui::View::areAnimationsEnabled() ? fadeSeconds : 0;
    std::weak_ptr<MenuDismissLayer> weak = std::static_pointer_cast<MenuDismissLayer>(shared_from_this());
    removal_ = fnd::RunLoop::main().performAfterDelay(delay, [weak] {
        if (auto layer = weak.lock()) {
            layer->removal_ = 0;
            layer->removeFromSuperview();
        }
    });
}

void MenuDismissLayer::cancelRemoval()
{
    if (removal_ != 0)
        fnd::RunLoop::main().cancelPerform(removal_);
    removal_ = 0;
}

bool MenuDismissLayer::pointInside(ui::Point p, const ui::Event* event) const
{
    if (!withdrawing_)
        return ui::View::pointInside(p, event);
    auto menu = menu_.lock();
    return menu && menu->superview() && menu->convertRectToView(menu->bounds(), this).contains(p);
}

void MenuDismissLayer::touchesBegan(const ui::TouchSet&, const ui::Event&)
{
    // A press on a closing menu's place is swallowed: it closed already.
    if (withdrawing_)
        return;
    // Held: the close takes the layer away.
    auto keep = shared_from_this();
    close_();
}

bool MenuDismissLayer::keyDown(const ui::KeyPress& key)
{
    if (withdrawing_ || key.key != "Escape")
        return false;
    auto keep = shared_from_this();
    close_();
    return true;
}
