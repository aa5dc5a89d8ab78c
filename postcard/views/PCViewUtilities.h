#pragma once

#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/NavigationBar.h"
#include "uikit/Nib.h"
#include "uikit/SegmentedControl.h"
#include "uikit/Toolbar.h"
#include "uikit/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The navigation bar's title and buttons that give every postcard screen its look.
class PCViewUtilities {
public:
    using Action = std::function<void()>;

    // The red bold title, in a container 3 points taller, as the item's title view.
    static void setNavigationLabelForItem(ui::NavigationItem& item, const std::string& title);
    // With the screen's own navigation item and its title, or the given one.
    static void setNavigationLabelForViewController(ui::ViewController& controller);
    static void setNavigationLabelForViewController(ui::ViewController& controller, const std::string& title);

    // 29 points tall; the action fires on a touch that ends inside.
    static std::shared_ptr<ui::Button> navigationButtonForTitle(const std::string& title, Action action);
    static std::shared_ptr<ui::Button> navigationDoneButtonForTitle(const std::string& title, Action action);
    static std::shared_ptr<ui::Button> navigationBackButtonForTitle(const std::string& title, Action action);
    static std::shared_ptr<ui::BarButtonItem> orderButtonItem(Action action);

    // The bar over the keyboard of the forms: the momentary Previous and Next
    // segments on the left, `done` on the right, alike in every form (the
    // segments a bar's height would touch the card's foot above the bar).
    struct KeyboardBar {
        std::shared_ptr<ui::Toolbar> bar;
        std::shared_ptr<ui::SegmentedControl> previousNext;
    };
    static KeyboardBar keyboardBar(std::shared_ptr<ui::BarButtonItem> done);

    // A bundle image stretched between its caps; none (logged) when the bundle lacks it.
    static gfx::ImageRef stretchableImageNamed(std::string_view name, int leftCap, int topCap);
    // Whether the screens are laid out for the pad (its card) rather than the phone.
    static bool isPad();
    // The room a screen's interface is built in: the pad's card or the phone's
    // screen below the status bar, under a navigation controller's bar or
    // with a bar of the screen's own inside it.
    static ui::Rect areaBelowNavigationBar();
    static ui::Rect areaWithOwnNavigationBar();
    // The slate of names and notes on the light screens: recipients, totals,
    // the saved card.
    static ui::Color textColor() { return ui::Color::rgba(66 / 255.0f, 67 / 255.0f, 90 / 255.0f); }
    // Registers a screen's interface builder under its name unless one is
    // there already: a screen made again, or a test's own builder, keeps it.
    static void registerInterface(const std::string& name, ui::Nib::Builder builder);

    static constexpr const char* kNavigationBarButtonImage = "Postcard.framework/Resources/btn_navigation_bar.png";
    static constexpr const char* kNavigationBarDoneButtonImage =
        "Postcard.framework/Resources/btn_navigation_bar_done.png";
    static constexpr const char* kNavigationBarBackButtonImage =
        "Postcard.framework/Resources/btn_navigation_bar_back.png";
    static constexpr const char* kOrderButtonImage = "Postcard.framework/Resources/btn_order_baritem.png";
};
