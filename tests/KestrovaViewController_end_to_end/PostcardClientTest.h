#pragma once

// The postcard client opened from the main screen on the pad, against the
// fake service: the chooser's postcard button, the client in its card, and
// the ways a test walks its screens while the service answers in real time.

#include "MainScreenTest.h"

#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"
#include "ShareManager/VTShareManager.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCPostcardController.h"
#include "postcard/views/PCModalViewControllerPair.h"

#include "support/RealTimeWait.h"
#include "support/loopback/PostcardFakeService.h"

#include "uikit/Device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova_test {

class PostcardClientTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PCModalManager::sharedManager().resetForTesting();
        service = testing_support::PostcardFakeService::start();
    }
    void TearDown() override
    {
        PCModalManager::sharedManager().resetForTesting();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        MainScreenTest::TearDown();
    }

    static const std::vector<std::shared_ptr<PCModalViewControllerPair>>& cards()
    {
        return PCModalManager::sharedManager()._modalViewPairs();
    }
    // The client: in the first card on the pad, a platform modal screen off it; or none.
    std::shared_ptr<PCPostcardController> client() const
    {
        if (!cards().empty())
            return std::dynamic_pointer_cast<PCPostcardController>(cards()[0]->presentedViewController);
        for (auto screen = main ? main->presentedViewController() : nullptr; screen;
             screen = screen->presentedViewController())
            if (auto postcard = std::dynamic_pointer_cast<PCPostcardController>(screen))
                return postcard;
        return nullptr;
    }
    // A screen the client presented over itself (sign-in, a new recipient,
    // the confirmation): in a card over the client's card on the pad, a
    // platform modal screen off it; or none.
    template <class Screen>
    Screen* presented() const
    {
        for (const auto& root : cards())
            for (const PCModalViewControllerPair* pair = root.get(); pair; pair = pair->childViewControllerPair.get())
                if (auto* screen = dynamic_cast<Screen*>(pair->presentedViewController.get()))
                    return screen;
        std::vector<std::shared_ptr<ui::ViewController>> presenters{main};
        if (auto postcard = client())
            presenters.insert(presenters.end(), postcard->viewControllers().begin(), postcard->viewControllers().end());
        for (const auto& presenter : presenters)
            for (auto screen = presenter ? presenter->presentedViewController() : nullptr; screen;
                 screen = screen->presentedViewController())
                if (auto* found = dynamic_cast<Screen*>(screen.get()))
                    return found;
        return nullptr;
    }
    template <class Screen>
    Screen* top() const
    {
        auto postcard = client();
        return postcard ? dynamic_cast<Screen*>(postcard->topViewController()) : nullptr;
    }
    // The main screen with a `width` x `height` photo and its chooser up.
    std::shared_ptr<ImageServiceSelectViewController> openChooser(int width = 3600, int height = 2700)
    {
        main = showMainScreenWithPhoto(width, height);
        if (!tapTitled("Share"))
            return nullptr;
        return main->image_service_select_vc();
    }
    // The settings the fake wrote, with the key line replaced by `keyLine`.
    void writeSettingsWithKey(const std::string& keyLine)
    {
        std::string text = service->settingsText();
        const size_t at = text.find("postcard_application_key");
        text.erase(at, text.find('\n', at) + 1 - at);
        testing_support::writeSettingsFile(text + keyLine);
    }
    bool postcardBlockPending() const
    {
        return static_cast<bool>(VTShareManager::defaultManager()->shareWithSencerelyCompletionBlock());
    }
    size_t eventsNamed(const std::string& name) const
    {
        size_t count = 0;
        for (const auto& event : service->events())
            count += event.form.count("name") && event.form.at("name") == name;
        return count;
    }

    // The client's screen events the fake received, in order.
    std::vector<std::string> viewEvents() const
    {
        std::vector<std::string> names;
        for (const auto& event : service->events())
            if (event.form.count("name") && event.form.at("name").starts_with("VIEW_"))
                names.push_back(event.form.at("name"));
        return names;
    }
    // The top screen's bar button on the left: Cancel at the root, Back above it.
    ui::View* leftBarButton() const
    {
        auto postcard = client();
        const auto item = postcard ? postcard->topViewController()->navigationItem().leftBarButtonItem() : nullptr;
        return item ? item->customView().get() : nullptr;
    }
    // Taps `control` as a finger would, then waits for `arrived` with no
    // screen sliding in the client's stack.
    bool tapAndWait(ui::View* control, const std::function<bool()>& arrived)
    {
        return driver.tap(control) && waitLive([&] { return arrived() && !client()->isTransitioning(); });
    }

    // The service answers in real time while the cards' animations run on the driver's clock.
    bool waitLive(const std::function<bool()>& condition)
    {
        return testing_support::waitInRealTime(driver, condition, 30);
    }

    std::unique_ptr<testing_support::PostcardFakeService> service;
    std::shared_ptr<KestrovaViewController> main;
};

}  // namespace kestrova_test
