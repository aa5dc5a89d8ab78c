#pragma once

#include "facebook/dialogs/FCLoginDialog.h"

#include "support/ScreenTest.h"

#include "foundation/Date.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fc_dialog_test {

// Taps the middle of the page's element of that id, as a finger would;
// false when the page has no such element.
inline bool tapPageElement(ui::HeadlessDriver& driver, ui::WebView& webView, const std::string& id)
{
    const std::string centre =
        webView.stringByEvaluatingJavaScriptFromString("var r = document.getElementById('" + id +
                                                       "').getBoundingClientRect();"
                                                       "(r.left + r.width / 2) + ',' + (r.top + r.height / 2)");
    float x = 0, y = 0;
    if (std::sscanf(centre.c_str(), "%f,%f", &x, &y) != 2)
        return false;
    driver.tap(webView.convertPointToView(ui::Point(x, y), nullptr));
    return true;
}

// What a login dialog told its session, in order.
class RecordingLoginDelegate : public FCLoginDialogDelegate {
public:
    void fcDialogLogin(const std::string& token, fnd::Date expirationDate) override
    {
        messages.push_back("login " + token);
        expiry = expirationDate;
    }
    void fcDialogNotLogin(bool cancelled) override
    {
        messages.push_back(cancelled ? "notLogin cancelled" : "notLogin failed");
    }

    std::vector<std::string> messages;
    fnd::Date expiry;
};

// A login dialog over the headless window, its page never loaded: the
// callbacks are fed to it as the web view would.
class FCDialogScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        driver.window();
        dialog = std::make_shared<FCLoginDialog>("https://127.0.0.1:9/dialog/oauth", FCDialog::Params{}, session);
        dialog->sizeToFitOrientation(false);
        dialog->showWebView();
        driver.finishAnimations();
    }
    // What the web view would ask before loading `address`.
    bool navigate(const std::string& address, ui::WebViewNavigationType type = ui::WebViewNavigationType::Other)
    {
        return dialog->webViewShouldStartLoadWithRequest(dialog->webView(), net::URLRequest(*fnd::URL::parse(address)),
                                                         type);
    }
    // Whether the dialog is still over the window, once running animations have ended.
    bool stillShowing()
    {
        driver.finishAnimations();
        return dialog->window() != nullptr;
    }

    std::shared_ptr<RecordingLoginDelegate> session = std::make_shared<RecordingLoginDelegate>();
    std::shared_ptr<FCLoginDialog> dialog;
};

}  // namespace fc_dialog_test
