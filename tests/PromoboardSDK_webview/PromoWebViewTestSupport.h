#pragma once

#include "../PromoboardSDK/PromoClientTestSupport.h"

#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/panel/PMSDKiTunesOpener.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "support/SettingsFile.h"
#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "webview/WebViewNotifications.h"

#include "foundation/DispatchQueue.h"
#include "foundation/NotificationCenter.h"

#include <string>
#include <vector>

namespace promo_test {

// The shared web view in a headless window, the fake service as the page
// server and command host, a store host, and the URLs the system was asked
// to open (store and web links) recorded instead of opened.
class PromoWebViewTest : public PromoClientTest {
protected:
    void SetUp() override
    {
        PromoClientTest::SetUp();
        testing_support::writeSettingsFile(
            service->settings() + "promotion_command_hosts = 127.0.0.1\n" +
            "app_store_host = store.test\npromotion_short_link_url = " + service->rootURL() +
            "redirect/\npromotion_web_url = " + service->rootURL() + "\n");
        PMSDKConfig::sharedInstance().setAppid("123");
        // The built-in English texts: the service's dictionary stays out.
        service->script("/ws/generic/dictionary.php", 404, "");
        PMTranslator::sharedInstance().setWords(PMTranslator::builtInTable("en"));
        for (const char* scheme : {"itms-apps", "http"})
            ui::Application::sharedApplication().registerURLScheme(scheme, [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
        closeObservation = fnd::NotificationCenter::defaultCenter().observe(
            PMPBWebView::kCloseWebViewNotification, nullptr, [this](const fnd::Notification&) { ++closes; });
        view = PMPBWebView::sharedInstance();
        view->setFrame(ui::Rect(0, 0, 320, 480));
        driver.window().addSubview(view);
        view->webviewSpinner()->stopAnimating();
    }
    void TearDown() override
    {
        view->removeFromSuperview();
        for (const char* scheme : {"itms-apps", "http"})
            ui::Application::sharedApplication().unregisterURLScheme(scheme);
        PromoClientTest::TearDown();
    }
    // A URL of the fake service.
    std::string url(const std::string& path) const { return service->rootURL() + path; }
    static net::URLRequest request(const std::string& text) { return net::URLRequest(*fnd::URL::parse(text)); }
    // Lets every block already queued on the main queue run.
    static void drainMainQueue()
    {
        bool done = false;
        fnd::DispatchQueue::main()->async([&] { done = true; });
        runUntil([&] { return done; });
    }
    // Opens the page and waits until its fetch has ended (the spinner stops
    // when the bytes are shown; a failed fetch closes the page).
    void openPage(const std::string& text)
    {
        const int before = closes;
        view->startLoadingURLRequest(request(text));
        ASSERT_TRUE(runUntil([&] { return !view->webviewSpinner()->isAnimating() || closes > before; }, 30));
        drainMainQueue();
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<PMPBWebView> view;
    std::vector<std::string> opened;
    int closes = 0;
    fnd::ObservationToken closeObservation;
};

}  // namespace promo_test
