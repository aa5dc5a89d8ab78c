#pragma once

#include "ShareScreenTest.h"

#include "ShareManager/VTShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/RealTimeWait.h"
#include "support/loopback/TwitterFakeService.h"
#include "support/loopback/TwitterFakeSignIn.h"

#include "uikit/Application.h"
#include "uikit/OpenURLChannel.h"

#include "foundation/Value.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace share_services_test {

// What a completion block heard: each call's flag and whether it came on
// the main thread. Blocks run on any thread.
class CompletionRecord {
public:
    VTShareManager::CompletionBlock block()
    {
        return [this](VTShareManager&, bool success) {
            std::lock_guard guard(mutex_);
            calls_.push_back({success, std::this_thread::get_id() == mainThread_});
        };
    }
    struct Call {
        bool success;
        bool onMainThread;
    };
    std::vector<Call> calls() const
    {
        std::lock_guard guard(mutex_);
        return calls_;
    }
    size_t count() const { return calls().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

// The application delegate's part of a URL from outside: the share
// manager's notification.
class OpeningDelegate : public share_test::WindowDelegate {
public:
    using WindowDelegate::WindowDelegate;
    bool applicationHandleOpenURL(ui::Application&, const std::string& url) override
    {
        VTShareManager::defaultManager()->postNotificationForUrl(url);
        return true;
    }
};

// URLs of the schemes the application declares reach the share manager as
// they would from outside.
inline void routeOpenedURLsToTheShareManager(ui::HeadlessDriver& driver)
{
    ui::Application& app = ui::Application::sharedApplication();
    for (const auto& window : app.windows())
        if (window.get() == &driver.window())
            app.setDelegate(std::make_shared<OpeningDelegate>(window));
    ui::registerApplicationURLSchemes(app, ui::applicationURLSchemes({}));
}

// A share-manager screen test that waits for the network in real time.
class ServiceScreenTest : public share_test::ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        manager->setMetadataForCurrentImage(fnd::Value());
    }
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }
    // The message of the alert on top, "" when none.
    static std::string alertMessage()
    {
        ui::AlertView* alert = ui::AlertView::visibleAlert();
        return alert ? alert->message() : std::string();
    }
    static std::string alertTitle()
    {
        ui::AlertView* alert = ui::AlertView::visibleAlert();
        return alert ? alert->title() : std::string();
    }
};

// A Twitter manager signed in as the fake service's user.
inline std::shared_ptr<VTTwitterShareManager> signedInTwitterManager()
{
    std::shared_ptr<VTTwitterShareManager> twitter = VTTwitterShareManager::create();
    testing_support::signInAsTheFakeUser(*twitter->twitterOAuth());
    return twitter;
}

}  // namespace share_services_test
