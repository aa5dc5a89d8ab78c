#include "WebViewTestSupport.h"

#include "webview/WebViewNotifications.h"

#include "uikit/AlertView.h"
#include "uikit/Keyboard.h"

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"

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

TEST_F(WebViewScriptTest, FullScreenIsAnnouncedAndADragScrollsThePage)
{
    view->loadHTMLString("<html><body style='margin:0'><button id='full' style='width:200px;height:60px' "
                         "onclick='document.documentElement.webkitRequestFullscreen()'>Full screen</button>"
                         "<div style='height:4000px'>tall</div></body></html>",
                         std::nullopt);
    ASSERT_TRUE(waitForCalls("finish", 1));
    ASSERT_TRUE(waitFor([&] { return view->layer().contents() != nullptr; }));  // the page is on screen

    std::vector<std::string> posted;
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto entered = center.observe(ui::kMoviePlayerDidEnterFullscreenNotification, view.get(),
                                  [&](const fnd::Notification& n) { posted.push_back(n.name()); });
    auto exited = center.observe(ui::kMoviePlayerDidExitFullscreenNotification, view.get(),
                                 [&](const fnd::Notification& n) { posted.push_back(n.name()); });
    driver.tap(centerOfElement("full"));
    ASSERT_TRUE(waitFor([&] { return posted.size() == 1; }));
    view->stringByEvaluatingJavaScriptFromString("document.webkitExitFullscreen()");
    ASSERT_TRUE(waitFor([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted,
              (std::vector<std::string>{"UIMoviePlayerControllerDidEnterFullscreenNotification",
                                        "UIMoviePlayerControllerDidExitFullscreenNotification"}));

    // The finger goes up, and the page's content with it.
    const auto scrolled = [&] {
        return std::stoi("0" + view->stringByEvaluatingJavaScriptFromString("window.scrollY"));
    };
    EXPECT_EQ(scrolled(), 0);
    driver.drag(ui::Point{300, 400}, ui::Point{300, 100});
    EXPECT_TRUE(waitFor([&] { return scrolled() > 0; }, 10));
}
