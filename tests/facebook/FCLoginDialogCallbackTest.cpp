#include "FCDialogTestSupport.h"

#include "uikit/Application.h"
#include "uikit/Button.h"

#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fc_dialog_test::FCDialogScreenTest;
using Strings = std::vector<std::string>;

class FCLoginDialogCallbackTest : public FCDialogScreenTest {
protected:
    void TearDown() override { fnd::Date::setNowForTesting({}); }
};

struct CallbackCase {
    const char* address;
    Strings heard;
    double expiresIn;  // seconds from now, or < 0 for the distant future
};

TEST_F(FCLoginDialogCallbackTest, CallbackAddressesEndTheLoginWithoutLoading)
{
    const fnd::Date now = fnd::Date::fromTimeIntervalSince1970(1.7e9);
    fnd::Date::setNowForTesting([now] { return now; });
    const CallbackCase cases[] = {
        {"fbconnect://success#access_token=T1&expires_in=5183999", {"login T1"}, 5183999},
        {"fbconnect://success#access_token=T1&expires_in=0", {"login T1"}, -1},
        {"fbconnect://success#access_token=T1", {"login T1"}, -1},
        {"fbconnect://success#xaccess_token=T1", {"notLogin cancelled"}, 0},
        {"fbconnect://success#access_token=", {"notLogin cancelled"}, 0},
        {"fbconnect://success?error=access_denied", {"notLogin cancelled"}, 0},
        {"fbconnect://cancel", {"notLogin cancelled"}, 0},
        {"fbconnect://cancel?error_code=190&error_msg=Bad%20token", {"notLogin failed"}, 0},
    };
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(c.address);
        SetUp();
        EXPECT_FALSE(navigate(c.address, ui::WebViewNavigationType::Other));
        EXPECT_EQ(session->messages, c.heard);
        if (c.heard == Strings{"login T1"}) {
            EXPECT_EQ(session->expiry.timeIntervalSinceReferenceDate(),
                      (c.expiresIn < 0 ? fnd::Date::distantFuture() : now.addingTimeInterval(c.expiresIn))
                          .timeIntervalSinceReferenceDate());
        }
        EXPECT_FALSE(stillShowing());
        EXPECT_FALSE(dialog->loadingURL());
        session->messages.clear();
    }
}

// Hears the dialog delegate's messages of a plain dialog.
class RecordingDialogDelegate : public FCDialogDelegate {
public:
    void dialogCompleteWithUrl(const fnd::URL& url) override
    {
        heard.push_back("completeWithUrl " + url.absoluteString());
    }
    void dialogDidNotCompleteWithUrl(const std::optional<fnd::URL>& url) override
    {
        heard.push_back("didNotCompleteWithUrl " + (url ? url->absoluteString() : std::string("none")));
    }
    void dialogDidComplete(FCDialog&) override { heard.push_back("didComplete"); }
    void dialogDidNotComplete(FCDialog&) override { heard.push_back("didNotComplete"); }
    void dialogDidFailWithError(FCDialog&, const fnd::Error& e) override
    {
        heard.push_back("didFail " + e.domain + " " + std::to_string(e.code) + " " + e.userInfo["error_msg"].string());
    }
    bool dialogShouldOpenURLInExternalBrowser(FCDialog&, const fnd::URL&) override { return openOutside; }

    Strings heard;
    bool openOutside = true;
};

TEST_F(FCLoginDialogCallbackTest, ACancelWithAnErrorCodeFailsWithTheServicesError)
{
    auto listener = std::make_shared<RecordingDialogDelegate>();
    auto plain =
        std::make_shared<FCDialog>("https://127.0.0.1:9/dialog/feed", FCDialog::Params{}, false, nullptr, listener);
    plain->webViewShouldStartLoadWithRequest(
        plain->webView(), net::URLRequest(*fnd::URL::parse("fbconnect://cancel?error_code=190&error_msg=Bad%20token")),
        ui::WebViewNavigationType::Other);
    EXPECT_EQ(listener->heard, (Strings{"didFail facebookErrDomain 190 Bad token"}));

    listener->heard.clear();
    plain->webViewShouldStartLoadWithRequest(plain->webView(),
                                             net::URLRequest(*fnd::URL::parse("fbconnect://success#post_id=1")),
                                             ui::WebViewNavigationType::Other);
    // A dismissed dialog has ended once already and the delegate heard it.
    EXPECT_EQ(listener->heard, (Strings{"completeWithUrl fbconnect://success#post_id=1", "didComplete"}));
}

TEST_F(FCLoginDialogCallbackTest, ATappedLinkOpensOutsideOnceAndTheDialogStays)
{
    Strings opened;
    ui::Application::sharedApplication().registerURLScheme("https", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(navigate("https://127.0.0.2/help", ui::WebViewNavigationType::LinkClicked));
    EXPECT_EQ(opened, Strings{"https://127.0.0.2/help"});
    EXPECT_TRUE(stillShowing());
    // A redirect hop or a script's navigation is the page's own business.
    EXPECT_TRUE(navigate("https://127.0.0.2/redirected", ui::WebViewNavigationType::Other));
    EXPECT_TRUE(navigate("https://127.0.0.2/form", ui::WebViewNavigationType::FormSubmitted));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(session->messages.empty());
    ui::Application::sharedApplication().unregisterURLScheme("https");
}

TEST_F(FCLoginDialogCallbackTest, ADelegateCanKeepLinksFromTheBrowser)
{
    Strings opened;
    ui::Application::sharedApplication().registerURLScheme("https", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto listener = std::make_shared<RecordingDialogDelegate>();
    listener->openOutside = false;
    auto plain =
        std::make_shared<FCDialog>("https://127.0.0.1:9/dialog/feed", FCDialog::Params{}, false, nullptr, listener);
    EXPECT_FALSE(plain->webViewShouldStartLoadWithRequest(plain->webView(),
                                                          net::URLRequest(*fnd::URL::parse("https://127.0.0.2/help")),
                                                          ui::WebViewNavigationType::LinkClicked));
    EXPECT_TRUE(opened.empty());
    ui::Application::sharedApplication().unregisterURLScheme("https");
}

TEST_F(FCLoginDialogCallbackTest, LoadFailuresTheDialogCausedItselfAreIgnored)
{
    dialog->webViewDidFailLoadWithError(dialog->webView(), fnd::Error{"NSURLErrorDomain", -999, {}});
    dialog->webViewDidFailLoadWithError(dialog->webView(), fnd::Error{"WebKitErrorDomain", 102, {}});
    EXPECT_TRUE(stillShowing());
    EXPECT_TRUE(session->messages.empty());

    dialog->webViewDidFailLoadWithError(dialog->webView(), fnd::Error{"NSURLErrorDomain", -1004, {}});
    EXPECT_FALSE(stillShowing());
    EXPECT_EQ(session->messages, Strings{"notLogin failed"});
}

TEST_F(FCLoginDialogCallbackTest, TheCloseButtonCancelsOnce)
{
    ASSERT_TRUE(driver.tap(&dialog->closeButton()));
    EXPECT_FALSE(stillShowing());
    EXPECT_EQ(session->messages, Strings{"notLogin cancelled"});
}

class RecordingFrictionless : public FCFrictionlessSettings {
public:
    bool enabled() const override { return true; }
    void updateRecipientCacheWithRecipients(const fnd::Value& recipients) override { received.push_back(recipients); }
    std::vector<fnd::Value> received;
};

TEST_F(FCLoginDialogCallbackTest, ASuccessHandsFrictionlessRecipientsOn)
{
    auto settings = std::make_shared<RecordingFrictionless>();
    auto plain = std::make_shared<FCDialog>("https://127.0.0.1:9/dialog/apprequests", FCDialog::Params{}, false,
                                            settings, std::weak_ptr<FCDialogDelegate>());
    plain->webViewShouldStartLoadWithRequest(
        plain->webView(),
        net::URLRequest(
            *fnd::URL::parse("fbconnect://success?request=1&frictionless_recipients=%5B%2211%22%2C%2222%22%5D")),
        ui::WebViewNavigationType::Other);
    ASSERT_EQ(settings->received.size(), 1u);
    EXPECT_EQ(settings->received[0].arrayValue().size(), 2u);
    EXPECT_EQ(settings->received[0].arrayValue()[1].string(), "22");
}

}  // namespace
