#include "support/loopback/FacebookFakeService.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"
#include "network/URLConnection.h"
#include "network/URLErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The helpers below share their names with the support that later files of
// the batch open (text, runUntil, ...), so they stay in a namespace of their own.
namespace fake_service_test {

using testing_support::FacebookFakeService;
using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string text(const fnd::Data& data) { return std::string(data.begin(), data.end()); }
fnd::Data bytes(const std::string& text) { return fnd::Data(text.begin(), text.end()); }

net::URLRequest requestFor(const std::string& url)
{
    auto parsed = fnd::URL::parse(url);
    EXPECT_TRUE(parsed) << url;
    net::URLRequest request(*parsed);
    request.setTimeoutInterval(10);
    return request;
}

net::URLConnection::SynchronousResult load(const std::string& url)
{
    return net::URLConnection::sendSynchronousRequest(requestFor(url));
}

// Keeps what a running load reports.
struct Recorder final : net::URLConnectionDelegate {
    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& received) override
    {
        response = received;
    }
    void connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& piece) override
    {
        data.insert(data.end(), piece.begin(), piece.end());
        if (cancelAfter && data.size() >= cancelAfter) {
            connection.cancel();
            finished = true;
        }
    }
    void connectionDidFinishLoading(net::URLConnection&) override { finished = true; }
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& failure) override
    {
        error = failure;
        finished = true;
    }
    std::optional<net::URLRequest> connectionWillSendRequest(net::URLConnection&, const net::URLRequest& request,
                                                             const net::HTTPURLResponse&) override
    {
        return stopAtRedirects ? std::nullopt : std::optional<net::URLRequest>(request);
    }

    size_t cancelAfter = 0;
    bool stopAtRedirects = false;  // the load ends with a redirect's own response
    std::optional<net::HTTPURLResponse> response;
    fnd::Data data;
    std::optional<fnd::Error> error;
    bool finished = false;
};

bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::current().runUntil(condition, 20); }

class FacebookFakeServiceTest : public testing::Test {
protected:
    void SetUp() override { fake = FacebookFakeService::start(); }

    std::unique_ptr<FacebookFakeService> fake;
};

TEST_F(FacebookFakeServiceTest, BuiltInRoutesAnswerUnderTheFakesNames)
{
    const std::string png = FacebookFakeService::pngPath(40, 30, 0x2060c0);
    struct Case {
        std::string name, path;
        int status;
        std::string mimeType;
        std::string body;  // empty: checked below
    } cases[] = {
        {FacebookFakeService::kPictureCDNName, png, 200, "image/png", ""},
        {FacebookFakeService::kPictureCDNName, FacebookFakeService::kPhotoPath, 200, "image/jpeg",
         text(FacebookFakeService::photoJPEG())},
        {FacebookFakeService::kPictureCDNName, FacebookFakeService::kMissingPicturePath, 404, "text/html", ""},
        {FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath, 200, "text/javascript",
         FacebookFakeService::kObjectJSON},
        {FacebookFakeService::kLookalikeName, FacebookFakeService::kObjectPath, 200, "text/javascript",
         FacebookFakeService::kObjectJSON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.path);
        auto result = load(fake->url(c.name, c.path));
        ASSERT_FALSE(result.error) << result.error->localizedDescription() << fake->log();
        ASSERT_TRUE(result.response);
        EXPECT_EQ(result.response->statusCode(), c.status);
        EXPECT_EQ(result.response->MIMEType(), c.mimeType);
        if (!c.body.empty()) {
            EXPECT_EQ(text(result.data), c.body);
        }
        EXPECT_EQ(fake->hitCount(c.name, c.path), 1);
    }
    // The PNG is made to order: its header carries the size asked for.
    auto picture = load(fake->url(FacebookFakeService::kPictureCDNName, png)).data;
    ASSERT_GE(picture.size(), 24u);
    EXPECT_EQ(text(fnd::Data(picture.begin(), picture.begin() + 8)), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(picture[19], 40);
    EXPECT_EQ(picture[23], 30);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, png), 2);
    auto missing = load(fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kMissingPicturePath));
    EXPECT_NE(text(missing.data).find("<html>"), std::string::npos);
}

TEST_F(FacebookFakeServiceTest, TheGraphHostRedirectsToTheObjectOnTheContentNetwork)
{
    auto result = load(fake->url(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath));
    ASSERT_FALSE(result.error) << result.error->localizedDescription();
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->URL().absoluteString(),
              fake->url(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath));
    EXPECT_EQ(result.response->MIMEType(), "text/javascript");
    EXPECT_EQ(text(result.data), FacebookFakeService::kObjectJSON);
    auto redirect = fake->requestsTo(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath);
    ASSERT_EQ(redirect.size(), 1u);
    EXPECT_EQ(redirect[0].status, 302);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath), 1);
}

TEST_F(FacebookFakeServiceTest, EachRequestIsLoggedParsed)
{
    auto request = requestFor(fake->url(FacebookFakeService::kGraphName,
                                        "/me/notes?a=1&b=x%26y%3Dz&c=%E2%82%AC&a=2&empty=&plus=1%2B1&control=a%01b"));
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setValueForHTTPHeaderField("session=abc; theme=dark", "Cookie");
    request.setValueForHTTPHeaderField("kestrova-test", "X-Client");
    request.setHTTPShouldHandleCookies(false);
    request.setHTTPBody(bytes("message=hello%20world&access_token=T%2BK&message=again"));
    auto result = net::URLConnection::sendSynchronousRequest(request);
    ASSERT_FALSE(result.error) << result.error->localizedDescription();
    net::URLConnection::sendSynchronousRequest(request);

    auto logged = fake->requests();
    ASSERT_EQ(logged.size(), 2u);
    const auto& first = logged[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.host, FacebookFakeService::kGraphName);
    EXPECT_EQ(first.authority, fake->authority(FacebookFakeService::kGraphName));
    EXPECT_EQ(first.path, "/me/notes");
    EXPECT_EQ(first.query,
              (Pairs{{"a", "1"},
                     {"b", "x&y=z"},
                     {"c", "\xE2\x82\xAC"},
                     {"a", "2"},
                     {"empty", ""},
                     {"plus", "1+1"},
                     {"control",
                      "a\xEF\xBF\xBD"
                      "b"}}));
    EXPECT_EQ(first.form, (Pairs{{"message", "hello world"}, {"access_token", "T+K"}, {"message", "again"}}));
    EXPECT_EQ(first.cookies, (std::map<std::string, std::string>{{"session", "abc"}, {"theme", "dark"}}));
    EXPECT_EQ(first.header("x-client"), "kestrova-test");
    EXPECT_EQ(first.status, 404);
    EXPECT_EQ(first.route, std::string(FacebookFakeService::kGraphName) + "/me/notes");
    EXPECT_EQ(first.hit, 1);
    EXPECT_EQ(logged[1].hit, 2);
}

TEST_F(FacebookFakeServiceTest, AMultipartBodyParsesIntoItsPartsWithOrWithoutTheClosingDelimiter)
{
    const std::string photo = "\xFF\xD8 bytes\r\n--not-the-boundary\r\n\xFF\xD9";
    const std::string parts =
        "--B0uNdArY\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nhello\r\n"
        "--B0uNdArY\r\nContent-Disposition: form-data; name=\"source\"; filename=\"photo.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        photo + "\r\n--B0uNdArY";
    // As the client writes it: the last part followed by a boundary and no
    // closing delimiter; then as the standard ends it.
    for (const std::string& body : {parts + "\r\n", parts, parts + "--\r\n"}) {
        SCOPED_TRACE(body.ends_with("--\r\n") ? "closed" : "open");
        auto request = requestFor(fake->url(FacebookFakeService::kGraphName, "/me/photos"));
        request.setHTTPMethod("POST");
        request.setValueForHTTPHeaderField("multipart/form-data; boundary=B0uNdArY", "Content-Type");
        request.setHTTPBody(bytes(body));
        net::URLConnection::sendSynchronousRequest(request);
        auto logged = fake->requests();
        ASSERT_FALSE(logged.empty());
        const auto& received = logged.back().parts;
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].name, "message");
        EXPECT_EQ(received[0].filename, "");
        EXPECT_EQ(text(received[0].data), "hello");
        EXPECT_EQ(received[1].name, "source");
        EXPECT_EQ(received[1].filename, "photo.jpg");
        EXPECT_EQ(received[1].type, "image/jpeg");
        EXPECT_EQ(text(received[1].data), photo);
    }
}

TEST_F(FacebookFakeServiceTest, ScriptedRepliesThenTheRoutesOwnAgain)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = FacebookFakeService::kPhotoPath;
    const std::string body(100000, 'b');
    struct Case {
        const char* what;
        FacebookFakeService::Reply reply;
        int status;  // 0: the load fails
        std::string body;
    } cases[] = {
        {"status, type and body", {.status = 500, .contentType = "text/plain", .body = "down"}, 500, "down"},
        {"redirect",
         {.redirect = fake->url(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath)},
         200,
         FacebookFakeService::kObjectJSON},
        {"delay", {.body = "late", .delaySeconds = 0.2}, 200, "late"},
        {"dropped", {.drop = true}, 0, ""},
        {"cut short", {.body = body, .cutAfter = 1000}, 0, ""},
        {"reset", {.body = body, .resetAfter = 1000}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->script(name, path, c.reply);
        auto result = load(fake->url(name, path));
        if (c.status == 0) {
            EXPECT_TRUE(result.error);
        } else {
            ASSERT_FALSE(result.error) << result.error->localizedDescription();
            EXPECT_EQ(result.response->statusCode(), c.status);
            EXPECT_EQ(text(result.data), c.body);
        }
        fake->script(name, path, {});
        auto after = load(fake->url(name, path));
        ASSERT_FALSE(after.error) << after.error->localizedDescription();
        EXPECT_EQ(after.data, FacebookFakeService::photoJPEG());
    }
}

TEST_F(FacebookFakeServiceTest, AScriptMakesARouteOfItsOwn)
{
    const std::string name = FacebookFakeService::kGraphName, path = "/me/notes";
    EXPECT_EQ(load(fake->url(name, path)).response->statusCode(), 404);
    fake->script(name, path, {.contentType = "text/javascript", .body = R"({"id":"4"})"});
    auto scripted = load(fake->url(name, path));
    ASSERT_FALSE(scripted.error) << scripted.error->localizedDescription();
    EXPECT_EQ(scripted.response->statusCode(), 200);
    EXPECT_EQ(text(scripted.data), R"({"id":"4"})");
    fake->script(name, path, {.redirect = fake->url(name, "/elsewhere")});
    load(fake->url(name, path));
    auto logged = fake->requestsTo(name, path);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[2].status, 302);
    EXPECT_EQ(fake->hitCount(name, "/elsewhere"), 1);
}

TEST_F(FacebookFakeServiceTest, AnEndlessBodyKeepsComingUntilTheClientLeaves)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = "/endless";
    fake->script(name, path, {.endless = true});
    auto recorder = std::make_shared<Recorder>();
    recorder->cancelAfter = 8 << 20;
    auto connection = net::URLConnection::connectionWithRequest(requestFor(fake->url(name, path)), recorder);
    ASSERT_TRUE(runUntil([&] { return recorder->finished; }));
    EXPECT_FALSE(recorder->error);
    EXPECT_GE(recorder->data.size(), size_t{8} << 20);
    EXPECT_EQ(load(fake->url(name, FacebookFakeService::kPhotoPath)).data, FacebookFakeService::photoJPEG());
}

TEST_F(FacebookFakeServiceTest, AHeldReplyWaitsForItsRelease)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = FacebookFakeService::kHeldPicturePath;
    auto recorder = std::make_shared<Recorder>();
    auto connection = net::URLConnection::connectionWithRequest(requestFor(fake->url(name, path)), recorder);
    ASSERT_TRUE(runUntil([&] { return fake->heldReplies(name, path) == 1; })) << fake->log();
    EXPECT_FALSE(recorder->response);
    EXPECT_EQ(fake->hitCount(name, path), 1);  // logged before its answer
    fake->releaseReplies(name, path);
    ASSERT_TRUE(runUntil([&] { return recorder->finished; }));
    ASSERT_TRUE(recorder->response);
    EXPECT_EQ(recorder->response->statusCode(), 200);
    EXPECT_EQ(recorder->response->MIMEType(), "image/png");
    EXPECT_EQ(fake->heldReplies(name, path), 0);
    // Released, the route holds no more until told again.
    EXPECT_FALSE(load(fake->url(name, path)).error);
    fake->holdReplies(name, path);
    auto again = std::make_shared<Recorder>();
    auto second = net::URLConnection::connectionWithRequest(requestFor(fake->url(name, path)), again);
    ASSERT_TRUE(runUntil([&] { return fake->heldReplies(name, path) == 1; }));
    // A client that leaves ends the wait of its reply.
    second->cancel();
    EXPECT_TRUE(runUntil([&] { return fake->heldReplies(name, path) == 0; }));
}

TEST_F(FacebookFakeServiceTest, AHeldReplyEndsWhenItsClientGivesUp)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = FacebookFakeService::kHeldPicturePath;
    auto request = requestFor(fake->url(name, path));
    request.setTimeoutInterval(1);
    auto result = net::URLConnection::sendSynchronousRequest(request);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, net::kURLErrorTimedOut);
    EXPECT_TRUE(runUntil([&] { return fake->heldReplies(name, path) == 0; }));
    EXPECT_EQ(fake->hitCount(name, path), 1);
}

TEST_F(FacebookFakeServiceTest, TheResetPictureFailsMidBody)
{
    auto result = load(fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kResetPicturePath));
    EXPECT_TRUE(result.error);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::kResetPicturePath), 1);
}

TEST_F(FacebookFakeServiceTest, OnlyTheFakesNamesLeadToIt)
{
    auto result = load("https://other.fb.test:" + std::to_string(fake->port()) + "/");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, net::kURLErrorCannotFindHost);
    // By address it answers (the web host's way), with the leaf's address.
    EXPECT_FALSE(load("https://127.0.0.1:" + std::to_string(fake->port()) + "/dialog/oauth").error);
    auto logged = fake->requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].host, "127.0.0.1");
}

TEST_F(FacebookFakeServiceTest, AClientTrustingOnlyTheSystemRootsFailsAndTheFakeLogsNothing)
{
    // The same settings without the test CA.
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
    auto settings = fnd::FileManager::readFile(path);
    ASSERT_TRUE(settings.ok());
    std::string withoutCA;
    for (const std::string& line : fnd::componentsSeparatedByString(text(settings.value()), "\n"))
        if (line.rfind("network_ca_file", 0) != 0)
            withoutCA += line + "\n";
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes(withoutCA)).ok());
    fnd::Settings::resetSharedForTesting();

    auto result = load(fake->url(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(result.error->code, net::kURLErrorServerCertificateUntrusted) << result.error->localizedDescription();
    EXPECT_FALSE(result.response);
    EXPECT_TRUE(fake->requests().empty());
}

// ---- The login dialog's pages

std::string loginPageURL(const FacebookFakeService& fake, const std::string& query)
{
    return fake.url(FacebookFakeService::kWebHostName,
                    std::string(FacebookFakeService::kLoginDialogPath) + "?" + query);
}

TEST_F(FacebookFakeServiceTest, TheLoginPageAnswersOnlyTheQueryTheSessionSends)
{
    const std::string app = FacebookFakeService::kAppID;
    const std::string rest = "&type=user_agent&redirect_uri=fbconnect%3A%2F%2Fsuccess&display=touch&sdk=ios";
    const struct {
        std::string query;
        int status;
        const char* named;  // the parameter a refusal names
    } cases[] = {
        {"client_id=" + app + rest, 200, nullptr},
        {"client_id=" + app + rest + "&scope=user_photos&local_client_id=x", 200, nullptr},
        {rest.substr(1), 400, "client_id: missing"},
        {"client_id=1" + rest, 400, "client_id: 1"},
        {"client_id=" + app + "&type=web_server&redirect_uri=fbconnect%3A%2F%2Fsuccess&display=touch&sdk=ios", 400,
         "type: web_server"},
        {"client_id=" + app + "&type=user_agent&redirect_uri=https%3A%2F%2Fx&display=touch&sdk=ios", 400,
         "redirect_uri: https://x"},
        {"client_id=" + app + "&type=user_agent&redirect_uri=fbconnect%3A%2F%2Fsuccess&sdk=ios", 400,
         "display: missing"},
        {"client_id=" + app + "&type=user_agent&redirect_uri=fbconnect%3A%2F%2Fsuccess&display=popup&sdk=ios", 400,
         "display: popup"},
        {"client_id=" + app + "&type=user_agent&redirect_uri=fbconnect%3A%2F%2Fsuccess&display=touch", 400,
         "sdk: missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto result = load(loginPageURL(*fake, c.query));
        ASSERT_FALSE(result.error) << result.error->localizedDescription();
        EXPECT_EQ(result.response->statusCode(), c.status);
        const std::string body = text(result.data);
        const auto cookie = result.response->allHeaderFields().value("Set-Cookie");
        if (c.status == 200) {
            EXPECT_EQ(cookie.value_or("").rfind(std::string(FacebookFakeService::kLoginCookieName) + "=" +
                                                    FacebookFakeService::kLoginCookieValue + ";",
                                                0),
                      0u)
                << cookie.value_or("no cookie");
            for (const char* id : {"'approve'", "'deny'", "'cancel'", "'error'", "'elsewhere'",
                                   "action='/login/submit'", "https://127.0.0.2:"})
                EXPECT_NE(body.find(id), std::string::npos) << id;
        } else {
            EXPECT_FALSE(cookie);
            EXPECT_NE(body.find(c.named), std::string::npos) << body;
            EXPECT_EQ(body.find("'approve'"), std::string::npos);
        }
    }
    const auto logged = fake->requestsTo(FacebookFakeService::kWebHostName, FacebookFakeService::kLoginDialogPath);
    ASSERT_EQ(logged.size(), std::size(cases));
    EXPECT_EQ(logged[0].status, 200);
    EXPECT_EQ(logged[2].status, 400);
}

TEST_F(FacebookFakeServiceTest, TheLoginFormsDecisionsRedirectToTheCallbacks)
{
    const std::string token = FacebookFakeService::kDialogToken;
    const std::pair<const char*, std::string> cases[] = {
        {"decision=approve&expires_in=3600", "fbconnect://success#access_token=" + token + "&expires_in=3600"},
        {"decision=approve", "fbconnect://success#access_token=" + token},
        {"decision=deny&expires_in=3600", "fbconnect://success?error=access_denied"},
        {"decision=cancel", "fbconnect://cancel"},
        {"decision=error", "fbconnect://cancel?error_code=190&error_msg=Session%20expired"},
    };
    for (const auto& [query, callback] : cases) {
        SCOPED_TRACE(query);
        auto recorder = std::make_shared<Recorder>();
        recorder->stopAtRedirects = true;
        auto connection = net::URLConnection::connectionWithRequest(
            requestFor(fake->url(FacebookFakeService::kWebHostName,
                                 std::string(FacebookFakeService::kLoginSubmitPath) + "?" + query)),
            recorder);
        ASSERT_TRUE(runUntil([&] { return recorder->finished; }));
        ASSERT_TRUE(recorder->response) << (recorder->error ? recorder->error->localizedDescription() : "");
        EXPECT_EQ(recorder->response->statusCode(), 302);
        EXPECT_EQ(recorder->response->allHeaderFields().value("Location"), callback);
    }
    for (const char* query : {"decision=maybe", "expires_in=5"}) {
        auto refused = load(fake->url(FacebookFakeService::kWebHostName,
                                      std::string(FacebookFakeService::kLoginSubmitPath) + "?" + query));
        ASSERT_FALSE(refused.error) << query;
        EXPECT_EQ(refused.response->statusCode(), 400) << query;
    }
}

TEST_F(FacebookFakeServiceTest, TheDroppedDialogClosesTheConnectionUnanswered)
{
    auto result = load(fake->url(FacebookFakeService::kWebHostName, FacebookFakeService::kDroppedDialogPath));
    EXPECT_TRUE(result.error);
    const auto logged = fake->requestsTo(FacebookFakeService::kWebHostName, FacebookFakeService::kDroppedDialogPath);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].status, 0);
}

TEST(FacebookFakeServiceLifeTest, StoppingPutsTheSettingsBack)
{
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::Paths::preferencesDirectory()).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes("news_host = news.test\n")).ok());
    fnd::Settings::resetSharedForTesting();
    {
        auto fake = FacebookFakeService::start("preset_transfer_verbose = yes");
        EXPECT_EQ(fnd::Settings::shared().string("facebook_app_id"), FacebookFakeService::kAppID);
        EXPECT_TRUE(fnd::Settings::shared().boolean("preset_transfer_verbose", false));
        EXPECT_FALSE(fnd::Settings::shared().has("news_host"));
    }
    EXPECT_EQ(fnd::Settings::shared().string("news_host"), "news.test");
    EXPECT_FALSE(fnd::Settings::shared().has("facebook_app_id"));
    EXPECT_FALSE(fnd::Settings::shared().has("network_ca_file"));
}

}  // namespace fake_service_test
}  // namespace
