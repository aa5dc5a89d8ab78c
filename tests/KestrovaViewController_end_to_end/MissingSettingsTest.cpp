// A service whose settings are missing: each of its controls, pressed by taps
// with an empty settings file, online or not, shows at once an alert that
// names the service, every key to set and the settings file the editor reads,
// logs the same, and reaches no host. With the settings present, the same
// presses send mail and open a sign-in page through the listener that saw
// nothing, so that listener would have seen them. An address setting of the
// wrong form is named the same way. Settings written while the editor runs
// count at the next press.

#include "MainScreenTest.h"

#include "ShareManager/ServicesSetUpWithoutService.h"
#include "ShareManager/ShareTestNetwork.h"
#include "ShareManager/VTShareManager.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsFile.h"
#include "support/loopback/MailAndPrintServers.h"
#include "support/loopback/TestServers.h"

#include "services/MailComposeViewController.h"

#include "uikit/Application.h"
#include "uikit/TextField.h"

#include "network/Resolver.h"
#include "network/URLConnection.h"

#include "foundation/Date.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <list>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kestrova_test::MainScreenTest;
using share_test::TestNetwork;

// Counts every name lookup of the editor's own network layer, whichever of
// its clients asks, and answers none.
class CountingResolver : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int /*port*/) override
    {
        ++lookups;
        return fnd::Error::make("test", 1, "no lookups in this test: " + host);
    }
    std::atomic<int> lookups = 0;
};

enum class ServiceRowStart { StartScreen, Toolbar };

struct ServiceRow {
    const char* control;
    ServiceRowStart start;
    std::vector<std::string> taps;
    std::string service;
    std::vector<std::string> keys;
    // A client connected at the launch takes its key only then.
    bool restartNeeded = false;
};

const std::vector<std::string> kFacebookKeys{"facebook_app_id", "facebook_graph_host", "facebook_web_host"};
const std::vector<std::string> kMailKeys{"mail_smtp_url", "mail_from"};

const ServiceRow kServiceRows[] = {
    {"Flickr share",
     ServiceRowStart::Toolbar,
     {"Share", "Flickr"},
     "Flickr",
     {"flickr_api_key", "flickr_shared_secret"}},
    {"Tumblr share",
     ServiceRowStart::Toolbar,
     {"Share", "Tumblr"},
     "Tumblr",
     {"tumblr_consumer_key", "tumblr_consumer_secret", "tumblr_web_host", "tumblr_api_host"}},
    {"Facebook share", ServiceRowStart::Toolbar, {"Share", "Facebook"}, "Facebook", kFacebookKeys},
    {"Facebook like", ServiceRowStart::StartScreen, {"Recommend", "Like on Facebook"}, "Facebook", kFacebookKeys},
    {"Facebook import from the start screen", ServiceRowStart::StartScreen, {"Facebook"}, "Facebook", kFacebookKeys},
    {"Facebook import from Open", ServiceRowStart::Toolbar, {"Open", "From Facebook"}, "Facebook", kFacebookKeys},
    {"News", ServiceRowStart::Toolbar, {"News"}, "News", {"promotion_api_key", "promotion_service_url"}, true},
    {"Postcard",
     ServiceRowStart::Toolbar,
     {"Share", "Postcard"},
     "Postcard",
     {"postcard_api_host", "postcard_application_key", "postcard_hello_key"}},
    {"Twitter share",
     ServiceRowStart::Toolbar,
     {"Share", "Twitter"},
     "Twitter",
     {"twitter_consumer_key", "twitter_consumer_secret", "twitter_image_host", "twitter_image_host_key"}},
    {"Twitter tweet",
     ServiceRowStart::StartScreen,
     {"Recommend", "Tweet about It"},
     "Twitter",
     {"twitter_consumer_key", "twitter_consumer_secret"}},
    {"Rate in the store",
     ServiceRowStart::StartScreen,
     {"Recommend", "Rate in the App Store"},
     "store page",
     {"store_page_url"}},
    {"Mail share", ServiceRowStart::Toolbar, {"Share", "Mail"}, "Mail", kMailKeys},
    {"Recommend by mail", ServiceRowStart::StartScreen, {"Recommend", "Recommend by Mail"}, "Mail", kMailKeys},
};

void PrintTo(const ServiceRow& row, std::ostream* out) { *out << row.control; }

// The main screen with every service's settings missing, every name lookup
// of the network layer counted.
class MissingSettingsScreenTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        net::URLConnection::setResolver(nullptr);
        net::Resolver::setSystemForTesting(resolver);
    }
    void TearDown() override
    {
        net::Resolver::setSystemForTesting(nullptr);
        MainScreenTest::TearDown();
    }

    // Where the row starts: the start screen offering Recommend, or the
    // toolbar over an open photo.
    std::shared_ptr<KestrovaViewController> screenAt(ServiceRowStart start)
    {
        defaults().setDouble(fnd::Date::now().timeIntervalSinceReferenceDate() - 60, kFirstLoadingAppKey);
        auto c = showMainScreen();
        c->setCountOfLaunchesApp(2);
        c->validateRecommendAndWanstMore();
        settle();
        if (start == ServiceRowStart::Toolbar)
            loadPhoto(*c, 300, 200);
        return c;
    }
    bool tapAll(const std::vector<std::string>& titles)
    {
        for (const std::string& title : titles)
            if (!tapTitled(title))
                return false;
        return true;
    }
    // Addresses the composer's mail to `address` by its To field, the first
    // row of the form, sends it and waits until the sending has ended.
    void sendMailTo(const std::string& address, svc::MailComposeViewController& composer)
    {
        auto fields =
            driver.findAll([](const ui::View& v) { return dynamic_cast<const ui::TextField*>(&v) != nullptr; });
        ASSERT_FALSE(fields.empty());
        ui::View* to = *std::min_element(fields.begin(), fields.end(), [](ui::View* a, ui::View* b) {
            return a->convertRectToView(a->bounds(), nullptr).origin.y <
                b->convertRectToView(b->bounds(), nullptr).origin.y;
        });
        ASSERT_TRUE(driver.tap(to));
        driver.type(address);
        ASSERT_TRUE(tapTitled("Send"));
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return !composer.isSending(); }, kActionBoundSeconds));
    }

    // Every wait here is for an action that ends on an answer, long before
    // this bound: only a fault reaches it.
    static constexpr double kActionBoundSeconds = 60;

    std::shared_ptr<CountingResolver> resolver = std::make_shared<CountingResolver>();
};

// Mail (libcurl) and web pages (WebKit's network process) look names up on
// their own, past the resolver above; every client of the editor takes the
// system's proxy, though. So a listener named as the proxy of every scheme,
// and no host exempt, records whatever request any of them sends, and refuses
// it at once, so that the client's action ends with a failure of its own
// instead of waiting out a time-out. WebKit takes the proxy when the process
// makes its first page, which no test of this suite does before its own start
// (each runs in a process of its own).
class ProxyListener {
public:
    ProxyListener() : listener_(testing_support::PythonResponder::start("canned"))
    {
        std::ofstream(listener_->folder + "/reply") << "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        const std::string address = "http://127.0.0.1:" + std::to_string(listener_->port);
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"})
            variables_.emplace_back(name, address);
        for (const char* name : {"no_proxy", "NO_PROXY"})
            variables_.emplace_back(name, std::nullopt);
    }

    // The heads of the requests it received, one blank line after each; a
    // request is written down before it is refused.
    std::string requests() const
    {
        std::ostringstream text;
        text << std::ifstream(listener_->folder + "/requests").rdbuf();
        return text.str();
    }

private:
    std::unique_ptr<testing_support::PythonResponder> listener_;
    std::list<testing_support::ScopedEnvironment> variables_;
};

class MissingSettingsTest : public MissingSettingsScreenTest,
                            public testing::WithParamInterface<std::tuple<ServiceRow, TestNetwork::State>> {
protected:
    ProxyListener proxy;
};

TEST_P(MissingSettingsTest, PressingTheControlNamesTheServiceTheKeysAndTheFileAndReachesNothing)
{
    const auto& [row, state] = GetParam();
    TestNetwork network(state);
    auto c = screenAt(row.start);
    testing_support::LogCapture log;
    ASSERT_TRUE(tapAll(row.taps)) << row.control;

    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert) << row.control << ": nothing said what is missing";
    const std::string file = fnd::Settings::filePath();
    EXPECT_NE(alert->title().find(row.service), std::string::npos) << alert->title();
    EXPECT_NE(alert->title().find("not set up"), std::string::npos) << alert->title();
    const std::string& message = alert->message();
    for (const std::string& key : row.keys) {
        EXPECT_NE(message.find(key), std::string::npos) << row.control << ": " << key << " is not named in\n"
                                                        << message;
        EXPECT_TRUE(log.contains(key)) << row.control << ": the log does not name " << key << "\n" << log.text();
    }
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_TRUE(log.contains(file)) << log.text();
    EXPECT_NE(message.find(row.restartNeeded ? "start the editor again" : "try again"), std::string::npos) << message;

    EXPECT_EQ(resolver->lookups, 0) << row.control << ": a host was looked up";
    const auto& chooser = c->image_service_select_vc();
    EXPECT_EQ(c->presentedViewController(), chooser) << "no screen but the chooser (when shared from it)";
    if (chooser) {
        EXPECT_FALSE(chooser->presentedViewController()) << "no sign-in page, composer or client";
    }
    EXPECT_FALSE(VTShareManager::defaultManager()->hasWaitingAlert());

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(driver.visibleAlert()) << "one alert, and OK closes it";
    // The action ends with OK: mail leaves only from a composer and a page
    // only from a web view, and none was made (above). A request such a client
    // sends is written down before its action ends (SettingsPresentTest).
    driver.runUntilIdle();
    EXPECT_EQ(proxy.requests(), "") << row.control << ": a request went out";
}

std::string rowName(const testing::TestParamInfo<std::tuple<ServiceRow, TestNetwork::State>>& row)
{
    return kestrova_test::testNameOfWords(std::get<0>(row.param).control) +
        (std::get<1>(row.param) == TestNetwork::State::Online ? "Online" : "Offline");
}

INSTANTIATE_TEST_SUITE_P(EveryService, MissingSettingsTest,
                         testing::Combine(testing::ValuesIn(kServiceRows),
                                          testing::Values(TestNetwork::State::Online, TestNetwork::State::Offline)),
                         rowName);

// The listener above is what shows that a press with missing settings sends
// nothing; these rows show it would see mail and a sign-in page: with the
// settings present, the same presses send their requests through it.
class SettingsPresentTest : public MissingSettingsScreenTest {
protected:
    void SetUp() override
    {
        MissingSettingsScreenTest::SetUp();
        testing_support::writeSettingsFile(share_test::everyServiceSetUpWithoutService());
    }

    ProxyListener proxy;
};

TEST_F(SettingsPresentTest, MailGoesThroughTheListener)
{
    TestNetwork network;
    auto c = screenAt(ServiceRowStart::Toolbar);
    ASSERT_TRUE(tapAll({"Share", "Mail"}));
    EXPECT_FALSE(driver.visibleAlert());
    auto chooser = c->image_service_select_vc();
    ASSERT_TRUE(chooser);
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(chooser->presentedViewController());
    ASSERT_TRUE(composer);
    sendMailTo("friend@example.test", *composer);
    // The mail server of the settings, through the listener.
    EXPECT_NE(proxy.requests().find("CONNECT 127.0.0.1:9 "), std::string::npos) << proxy.requests();
}

TEST_F(SettingsPresentTest, ASignInPageGoesThroughTheListener)
{
    TestNetwork network;
    auto c = screenAt(ServiceRowStart::Toolbar);
    ASSERT_TRUE(tapAll({"Share", "Facebook"}));
    ASSERT_TRUE(driver.visibleAlert()) << "the consent to a Facebook sign-in";
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    // The dialog's page goes out from WebKit's own process; the wait ends
    // when the listener has its request.
    EXPECT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return proxy.requests().find("www.facebook.invalid") != std::string::npos; },
        kActionBoundSeconds))
        << proxy.requests();
}

// A service whose address setting has the wrong form. Every key that says
// where a service's requests go is read as a host or as a URL, and each
// reader names three faults: a host setting holding a URL, a path or a port
// out of range; a URL setting holding a host, another scheme or a URL whose
// port is out of range. Every key gets each fault of its kind, one row a
// fault, through a control whose check reads it. Every other setting is
// there and well formed.
struct AddressKey {
    const char* what;
    ServiceRowStart start;
    std::vector<std::string> taps;
    std::string service;
    std::string key;
    // The scheme a good value has: empty for a host.
    std::string scheme = {};
};

const AddressKey kAddressKeys[] = {
    {"Twitter sign-in host from the tweet",
     ServiceRowStart::StartScreen,
     {"Recommend", "Tweet about It"},
     "Twitter",
     "twitter_signin_host"},
    {"Twitter API host", ServiceRowStart::Toolbar, {"Share", "Twitter"}, "Twitter", "twitter_api_host"},
    {"Twitter web host from the tweet",
     ServiceRowStart::StartScreen,
     {"Recommend", "Tweet about It"},
     "Twitter",
     "twitter_web_host"},
    {"Twitter image host", ServiceRowStart::Toolbar, {"Share", "Twitter"}, "Twitter", "twitter_image_host"},
    {"Tumblr API host", ServiceRowStart::Toolbar, {"Share", "Tumblr"}, "Tumblr", "tumblr_api_host"},
    {"Tumblr web host", ServiceRowStart::Toolbar, {"Share", "Tumblr"}, "Tumblr", "tumblr_web_host"},
    {"Facebook Graph host", ServiceRowStart::Toolbar, {"Share", "Facebook"}, "Facebook", "facebook_graph_host"},
    {"Facebook REST host from the like",
     ServiceRowStart::StartScreen,
     {"Recommend", "Like on Facebook"},
     "Facebook",
     "facebook_rest_host"},
    {"Facebook web host from Open",
     ServiceRowStart::Toolbar,
     {"Open", "From Facebook"},
     "Facebook",
     "facebook_web_host"},
    {"Facebook login host from the start screen",
     ServiceRowStart::StartScreen,
     {"Facebook"},
     "Facebook",
     "facebook_login_host"},
    {"Facebook picture host", ServiceRowStart::Toolbar, {"Share", "Facebook"}, "Facebook", "facebook_picture_host"},
    {"Postcard API host", ServiceRowStart::Toolbar, {"Share", "Postcard"}, "Postcard", "postcard_api_host"},
    {"Postcard analytics URL",
     ServiceRowStart::Toolbar,
     {"Share", "Postcard"},
     "Postcard",
     "postcard_analytics_url",
     "https"},
    {"Flickr REST endpoint", ServiceRowStart::Toolbar, {"Share", "Flickr"}, "Flickr", "flickr_rest_endpoint", "https"},
    {"Flickr auth endpoint", ServiceRowStart::Toolbar, {"Share", "Flickr"}, "Flickr", "flickr_auth_endpoint", "https"},
    {"Flickr upload endpoint",
     ServiceRowStart::Toolbar,
     {"Share", "Flickr"},
     "Flickr",
     "flickr_upload_endpoint",
     "https"},
    {"Flickr web root", ServiceRowStart::Toolbar, {"Share", "Flickr"}, "Flickr", "flickr_web_root", "https"},
    {"Mail server", ServiceRowStart::Toolbar, {"Share", "Mail"}, "Mail", "mail_smtp_url", "smtp"},
    {"Mail server from the recommendation",
     ServiceRowStart::StartScreen,
     {"Recommend", "Recommend by Mail"},
     "Mail",
     "mail_smtp_url",
     "smtp"},
    {"News service", ServiceRowStart::Toolbar, {"News"}, "News", "promotion_service_url", "http"},
};

struct MalformedRow {
    std::string what;
    AddressKey address;
    std::string value;
};

// Each address key with each fault its reader names.
std::vector<MalformedRow> malformedRows()
{
    std::vector<MalformedRow> rows;
    for (const AddressKey& address : kAddressKeys) {
        const std::string what = address.what;
        if (address.scheme.empty()) {
            rows.push_back({what + " as a URL", address, "https://127.0.0.1:9"});
            rows.push_back({what + " with a path", address, "127.0.0.1:9/path"});
            rows.push_back({what + " with a port out of range", address, "127.0.0.1:65536"});
        } else {
            rows.push_back({what + " as a host", address, "127.0.0.1:9/"});
            rows.push_back({what + " of another scheme", address, "ftp://127.0.0.1:9/"});
            rows.push_back({what + " with port zero", address, address.scheme + "://127.0.0.1:0/"});
        }
    }
    return rows;
}

void PrintTo(const MalformedRow& row, std::ostream* out) { *out << row.what; }

// Every service set up and well formed, over closed loopback ports and
// reserved names, so that only the row's key is at fault.
std::string everyServiceSetUp()
{
    return share_test::everyServiceSetUpWithoutService() +
        "postcard_api_host = 127.0.0.1:9\n"
        "postcard_application_key = postcard-key\n"
        "postcard_hello_key = hello-key\n"
        "store_page_url = https://store.example.test/app\n"
        "promotion_api_key = promotion-key\n"
        "promotion_service_url = http://127.0.0.1:9/\n";
}

class MalformedSettingsTest : public MissingSettingsScreenTest,
                              public testing::WithParamInterface<std::tuple<MalformedRow, TestNetwork::State>> {
protected:
    ProxyListener proxy;
};

TEST_P(MalformedSettingsTest, PressingTheControlNamesTheKeyAndTheFileAndReachesNothing)
{
    const auto& [row, state] = GetParam();
    TestNetwork network(state);
    // The last of equal keys wins: the row's value replaces the good one.
    const AddressKey& address = row.address;
    testing_support::writeSettingsFile(everyServiceSetUp() + address.key + " = " + row.value + "\n");
    auto c = screenAt(address.start);
    testing_support::LogCapture log;
    ASSERT_TRUE(tapAll(address.taps)) << row.what;

    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert) << row.what << ": nothing said what is wrong";
    const std::string file = fnd::Settings::filePath();
    EXPECT_NE(alert->title().find(address.service), std::string::npos) << alert->title();
    const std::string& message = alert->message();
    EXPECT_NE(message.find(address.key), std::string::npos) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("try again"), std::string::npos) << message;
    EXPECT_EQ(log.count(address.key), 1u) << "one line names the key\n" << log.text();
    EXPECT_TRUE(log.contains(file)) << log.text();

    EXPECT_EQ(resolver->lookups, 0) << row.what << ": a host was looked up";
    const auto& chooser = c->image_service_select_vc();
    EXPECT_EQ(c->presentedViewController(), chooser) << "no screen but the chooser (when shared from it)";
    if (chooser) {
        EXPECT_FALSE(chooser->presentedViewController()) << "no sign-in page, composer or client";
    }
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(driver.visibleAlert()) << "one alert, and OK closes it";
    // As for a missing key, the action ends with OK and made no client.
    driver.runUntilIdle();
    EXPECT_EQ(proxy.requests(), "") << row.what << ": a request went out";
}

std::string malformedRowName(const testing::TestParamInfo<std::tuple<MalformedRow, TestNetwork::State>>& row)
{
    return kestrova_test::testNameOfWords(std::get<0>(row.param).what) +
        (std::get<1>(row.param) == TestNetwork::State::Online ? "Online" : "Offline");
}

INSTANTIATE_TEST_SUITE_P(EveryAddress, MalformedSettingsTest,
                         testing::Combine(testing::ValuesIn(malformedRows()),
                                          testing::Values(TestNetwork::State::Online, TestNetwork::State::Offline)),
                         malformedRowName);

using SettingsWhileRunningTest = MissingSettingsScreenTest;

TEST_F(SettingsWhileRunningTest, MailSettingsWrittenWhileTheEditorRunsAreUsedAtTheNextPressOfMail)
{
    auto sink = testing_support::SMTPSink::start();
    ASSERT_TRUE(sink);
    net::Resolver::setSystemForTesting(nullptr);  // the mail goes out this time
    TestNetwork network;
    auto c = screenAt(ServiceRowStart::Toolbar);
    ASSERT_TRUE(tapAll({"Share", "Mail"}));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Mail is not set up");
    ASSERT_TRUE(driver.pressAlertButton("OK"));

    // The user writes the file as any editor would; nothing tells the
    // program to read it again.
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Settings::filePath(),
                                                      "mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
                                                          "\nmail_from = editor@example.test\nmail_starttls = off\n")
                    .ok());
    ASSERT_TRUE(tapTitled("Mail"));
    EXPECT_FALSE(driver.visibleAlert());
    auto chooser = c->image_service_select_vc();
    ASSERT_TRUE(chooser);
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(chooser->presentedViewController());
    ASSERT_TRUE(composer) << "the composer comes up with the new settings";
    sendMailTo("friend@example.test", *composer);
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mailFrom, "editor@example.test");
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"friend@example.test"});
}

}  // namespace
