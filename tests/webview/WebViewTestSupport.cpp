#include "WebViewTestSupport.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"

#include <fstream>

namespace webview_test {

namespace {

std::unique_ptr<testing_support::NginxServer> g_server;

// The first page: text, an image, a link and a form, then links the
// application's scheme would take.
constexpr const char* kFirstPage = R"(<!DOCTYPE html>
<html><head><title>First page</title>
<style>body { margin: 8px; font: 16px 'Liberation Sans'; background: #ffffff; color: #202020 }
img { display: block; margin: 4px 0 }
a, a:visited { color: #1a4fb0 }</style>
<script>function twice(n) { return n * 2; }</script></head>
<body><h1>Kestrova web view</h1>
<p>Text, an image, a link and a form.</p>
<img id="pic" src="square.png" width="64" height="64">
<p><a id="next" href="page2.html">Second page</a></p>
<form id="form" method="post" action="/method"><input id="field" name="q" value="">
<button id="submit" type="submit">Send</button></form>
<p><a id="app" href="myapp://link?y=2">Open in the application</a></p>
<p><a id="callback" href="/redirect/app-callback">Sign in</a></p>
</body></html>
)";

// The second page: a form that searches with GET, and links to schemes the
// page cannot load itself.
constexpr const char* kSecondPage = R"(<!DOCTYPE html>
<html><head><title>Second page</title></head>
<body><p>The second page.</p>
<form id="search" action="page1.html"><input name="q" value="x"><button id="go" type="submit">Go</button></form>
<p><a id="app" href="myapp://link?y=2">Open in the application</a></p>
<p><a id="nowhere" href="nothere://x">Nobody opens this</a></p>
</body></html>
)";

// A 64 × 64 picture of four coloured squares.
std::vector<uint8_t> squarePNG()
{
    const int size = 64;
    std::vector<uint8_t> pixels(size_t(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[size_t(y * size + x) * 4];
            const bool right = x >= size / 2, bottom = y >= size / 2;
            p[0] = 255;
            p[1] = right ? 230 : 20;
            p[2] = bottom ? 180 : 60;
            p[3] = right == bottom ? 40 : 220;
        }
    }
    auto bitmap = gfx::Bitmap::create(size, size, gfx::AlphaInfo::PremultipliedFirst, std::move(pixels));
    auto png = gfx::Image::make(*bitmap)->pngRepresentation();
    return *png;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const char* typeName(ui::WebViewNavigationType type)
{
    switch (type) {
    case ui::WebViewNavigationType::LinkClicked: return "link";
    case ui::WebViewNavigationType::FormSubmitted: return "form";
    case ui::WebViewNavigationType::BackForward: return "back";
    case ui::WebViewNavigationType::Reload: return "reload";
    case ui::WebViewNavigationType::FormResubmitted: return "resubmit";
    case ui::WebViewNavigationType::Other: return "other";
    }
    return "?";
}

}  // namespace

bool RecordingDelegate::webViewShouldStartLoadWithRequest(ui::WebView& /*view*/, const net::URLRequest& request,
                                                          ui::WebViewNavigationType type)
{
    const std::string url = request.url() ? request.url()->absoluteString() : "(none)";
    calls.push_back("ask " + url + " " + typeName(type));
    return !policy || policy(url, type);
}

void RecordingDelegate::webViewDidStartLoad(ui::WebView& /*view*/) { calls.push_back("start"); }

void RecordingDelegate::webViewDidFinishLoad(ui::WebView& view)
{
    calls.push_back("finish");
    if (onFinish)
        onFinish(view);
}

void RecordingDelegate::webViewDidFailLoadWithError(ui::WebView& /*view*/, const fnd::Error& error)
{
    calls.push_back("fail " + error.domain + " " + std::to_string(error.code));
    errors.push_back(error);
}

int RecordingDelegate::count(const std::string& prefix) const
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

void WebViewTest::SetUpTestSuite()
{
    g_server = testing_support::NginxServer::start();
    ASSERT_TRUE(g_server) << "nginx did not start";
    testing_support::writeTextFile(g_server->root + "/page1.html", kFirstPage);
    testing_support::writeTextFile(g_server->root + "/page2.html", kSecondPage);
    writeFile(g_server->root + "/square.png", squarePNG());
}

void WebViewTest::TearDownTestSuite() { g_server.reset(); }

testing_support::NginxServer& WebViewTest::server() { return *g_server; }

void WebViewTest::SetUp()
{
    ASSERT_TRUE(g_server);
    view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 640, 480));
    delegate = std::make_shared<RecordingDelegate>();
    view->setDelegate(delegate);
    driver.window().addSubview(view);
    settle();
}

void WebViewTest::TearDown()
{
    if (view)
        view->removeFromSuperview();
    view.reset();
}

std::string WebViewTest::pageURL(const std::string& path) { return serverURL("files/" + path); }

std::string WebViewTest::serverURL(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(g_server->http) + "/" + path;
}

bool WebViewTest::waitFor(const std::function<bool()>& condition, double seconds)
{
    return fnd::RunLoop::main().runUntil(condition, seconds);
}

bool WebViewTest::load(const std::string& url)
{
    const int ended = delegate->count("finish") + delegate->count("fail");
    view->loadRequest(net::URLRequest(*fnd::URL::parse(url)));
    return waitFor([&] { return delegate->count("finish") + delegate->count("fail") > ended; });
}

bool WebViewTest::waitForCalls(const std::string& prefix, int count, double seconds)
{
    return waitFor([&] { return delegate->count(prefix) >= count; }, seconds);
}

ui::Point WebViewTest::centerOfElement(const std::string& id)
{
    const std::string script = "(function() { var r = document.getElementById('" + id +
        "').getBoundingClientRect(); return (r.left + r.width / 2) + ',' + (r.top + r.height / "
        "2); })()";
    const auto parts = fnd::componentsSeparatedByString(view->stringByEvaluatingJavaScriptFromString(script), ",");
    EXPECT_EQ(parts.size(), 2u) << "no element " << id;
    if (parts.size() != 2)
        return {};
    return view->convertPointToView(ui::Point{std::stof(parts[0]), std::stof(parts[1])}, nullptr);
}

}  // namespace webview_test
