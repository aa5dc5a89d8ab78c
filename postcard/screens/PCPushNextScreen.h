#pragma once

#include "postcard/screens/PCRouteManager.h"

#include "uikit/NavigationController.h"

#include <memory>

// Asks the router for the screen after `screen` on `route` and pushes it,
// animated, onto `screen`'s navigation stack. The answer may come much later
// (after the user signed in): by then a screen gone or no longer in a stack
// gets nothing, and no answer pushes nothing.
inline void PCPushNextScreen(int route, const std::shared_ptr<ui::ViewController>& screen)
{
    auto router = PCRouteManager::sharedManager();
    if (!router || !screen)
        return;
    std::weak_ptr<ui::ViewController> weak = screen;
    router->createNextControllerForCurrentRoute(route, screen, [weak](const std::shared_ptr<ui::ViewController>& next) {
        auto asking = weak.lock();
        if (!asking || !next)
            return;
        if (auto* navigation = asking->navigationController())
            navigation->pushViewController(next, true);
    });
}
