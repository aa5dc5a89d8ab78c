#include "WebViewTestSupport.h"

#include "foundation/Bundle.h"
#include "uikit/AlertView.h"
#include "uikit/Keyboard.h"

using webview_test::WebViewTest;

class WebViewScriptTest : public WebViewTest {};

TEST_F(WebViewScriptTest, ScriptsAnswerAsTextAndTheUserAgentIsTheOneTheServerSees)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"document.title", "First page"},
        {"twice(21)", "42"},
        {"'a' + 'b'", "ab"},
        {"no_such_function()", ""},
        {"throw 'x'", ""},
        {"undefined", ""},
        {"null", ""},
        {"1 +", ""},
        {"true", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(c.script), c.answer) << c.script;

    const std::string agent = view->userAgent();
    EXPECT_TRUE(agent.starts_with("Mozilla/5.0")) << agent;
    const std::string version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    EXPECT_TRUE(agent.ends_with(" Kestrova/" + version)) << agent;
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), agent);
    ASSERT_TRUE(load(serverURL("user-agent")));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.body.innerText.trim()"), agent);
}

// A script run from inside a delegate call returns its value, and the
// navigation it starts is asked only after it has returned.
TEST_F(WebViewScriptTest, AnEvaluationInsideDidFinishLoadReturnsBeforeItsClickIsAsked)
{
    delegate->onFinish = [&](ui::WebView& webView) {
        delegate->onFinish = nullptr;
        const std::string title =
            webView.stringByEvaluatingJavaScriptFromString("document.getElementById('next').click(); document.title");
        delegate->calls.push_back("evaluated " + title);
    };
    ASSERT_TRUE(load(pageURL("page1.html")));
    ASSERT_TRUE(waitForCalls("finish", 2));
    EXPECT_EQ(
        delegate->calls,
        (std::vector<std::string>{"ask " + pageURL("page1.html") + " other", "start", "finish", "evaluated First page",
                                  "ask " + pageURL("page2.html") + " link", "start", "finish"}));
}

TEST_F(WebViewScriptTest, TypedTextReachesTheServerThroughThePagesForm)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    driver.tap(centerOfElement("field"));
    ASSERT_TRUE(waitFor([&] { return view->isFirstResponder(); }));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    const auto fieldValue = [&] {
        return view->stringByEvaluatingJavaScriptFromString("document.getElementById('field').value");
    };
    driver.type("hello worldx");
    EXPECT_TRUE(waitFor([&] { return fieldValue() == "hello worldx"; }, 10)) << fieldValue();
    EXPECT_TRUE(driver.pressKey(ui::KeyPress{"Backspace"}));
    EXPECT_TRUE(waitFor([&] { return fieldValue() == "hello world"; }, 10)) << fieldValue();

    driver.tap(centerOfElement("submit"));
    ASSERT_TRUE(waitForCalls("finish", 2));
    EXPECT_EQ(delegate->calls[3], "ask " + serverURL("method") + " form");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.body.innerText.trim()"), "POST q=hello+world");
    // The field went with its page, and the keyboard with it.
    EXPECT_TRUE(waitFor([&] { return !view->isFirstResponder(); }, 10));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(WebViewScriptTest, AlertAndConfirmShowAlertViewsThePageWaitsFor)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    view->stringByEvaluatingJavaScriptFromString(
        "setTimeout(function() { alert('hi'); document.title = 'alerted'; }, 0)");
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    ui::AlertView* alert = driver.visibleAlert();
    EXPECT_EQ(alert->message(), "hi");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("document.title") == "alerted"; }));

    view->stringByEvaluatingJavaScriptFromString(
        "setTimeout(function() { document.title = confirm('sure?') ? 'confirmed' : 'cancelled'; }, 0)");
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    alert = driver.visibleAlert();
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), "OK");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("document.title") == "confirmed"; }));
}
