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
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    removeFromSuperview();
    host.insertSubviewBelow(self, &menu);
}

void MenuDismissLayer::touchesBegan(const ui::TouchSet&, const ui::Event&)
{
    // Held: the close takes the layer away.
    auto keep = shared_from_this();
    close_();
}

bool MenuDismissLayer::keyDown(const ui::KeyPress& key)
{
    if (key.key != "Escape")
        return false;
    auto keep = shared_from_this();
    close_();
    return true;
}
