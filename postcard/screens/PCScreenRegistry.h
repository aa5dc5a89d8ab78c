#pragma once

#include "uikit/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class PCAuthViewControllerDelegate;
class PCOrderManager;

// What a postcard screen is made with: the order it works on (the recipient
// list and the order screen) and the delegate of the sign-in screen.
struct PCScreenArguments {
    std::shared_ptr<PCOrderManager> orderManager;
    std::weak_ptr<PCAuthViewControllerDelegate> authDelegate;
};

// The makers of the postcard screens by their interface or class names, so
// that the flow router reaches each screen without linking it: a screen
// registers itself, and tests register stand-ins. Main thread only.
class PCScreenRegistry {
public:
    using Maker = std::function<std::shared_ptr<ui::ViewController>(const PCScreenArguments&)>;

    // Replaces any maker registered under the name; an empty maker removes it.
    static void registerMaker(std::string name, Maker maker);
    // A new screen, or none (logged) when nothing is registered under the name.
    static std::shared_ptr<ui::ViewController> make(std::string_view name, const PCScreenArguments& arguments);

    static constexpr const char* kCropView = "PCCropView";
    static constexpr const char* kMessageView = "PCMessageView";
    static constexpr const char* kAuthView = "PCAuthView";
    static constexpr const char* kContactsViewController = "PCContactsViewController";
    static constexpr const char* kOrderViewController = "PCOrderViewController";
};
