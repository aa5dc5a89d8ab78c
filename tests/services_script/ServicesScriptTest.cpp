// scripts/services as a person runs it: it starts every loopback fake and
// writes its settings into the folder given, here the test's own home
// (KESTROVA_HOME), so the editor's clients below read them through the
// normal settings path and nothing else points them anywhere. Each fake
// answers its first request and logs a line for it; what the kit writes is
// its owner's alone; a second start reuses what runs; --stop and Ctrl+C
// leave no process of it and no port listening; a start again takes the same
// ports, or another where a stranger took one; a folder it cannot write ends
// it with one line and stops what it started; a fake started again keeps what
// it received before; every run waits for the folder's services, whichever
// start runs them.

#include "facebook/core/FCHostSettings.h"
#include "facebook/picker/VTFacebookImagePickerBaseController.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestParameters.h"
#include "facebook/transfers/VTDownload.h"

#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCSessionManager.h"

#include "webclient/FRFlickrAPIContext.h"
#include "webclient/OAuth.h"
#include "webclient/OCDataFetcher.h"
#include "webclient/OCMutableURLRequest.h"
#include "webclient/OCToken.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include "network/URLConnection.h"

#include "graphics/ImageCodec.h"

#include "foundation/RunLoop.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::ChildProcess;
using testing_support::readFileText;
using testing_support::waitUntil;

const std::string kScript = KESTROVA_SOURCE_DIR "/scripts/services";
constexpr double kStartLimit = 120;  // the first start mints certificates and starts six servers
constexpr double kStopLimit = 30;

std::string setting(std::string_view key) { return fnd::Settings::shared().string(key); }

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// Every loopback port the settings file names.
std::set<int> portsOfTheSettings(const std::string& text)
{
    std::set<int> ports;
    const std::regex port(R"(127\.0\.0\.1:(\d+))");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), port); match != std::sregex_iterator(); ++match)
        ports.insert(std::stoi((*match)[1]));
    return ports;
}

// The numbers of a JSON list of integers, "[1, 2]".
std::vector<int> numbersOf(const std::string& list)
{
    std::vector<int> numbers;
    const std::regex number(R"(\d+)");
    for (auto match = std::sregex_iterator(list.begin(), list.end(), number); match != std::sregex_iterator(); ++match)
        numbers.push_back(std::stoi(match->str()));
    return numbers;
}

// The ports a fake had at the last start (FOLDER/Services/ports.json), which the next start takes again.
std::vector<int> lastPortsOf(const std::string& folder, const std::string& fake)
{
    const std::string text = readFileText(folder + "/Services/ports.json");
    std::smatch list;
    if (!std::regex_search(text, list, std::regex("\"" + fake + R"(": \[([0-9, ]*)\])")))
        return {};
    return numbersOf(list[1]);
}

// The ports the script recorded for its fakes (FOLDER/Services/run/<name>.json).
std::set<int> portsOfTheRecords(const std::string& folder)
{
    std::set<int> ports;
    for (const char* name : {"facebook", "twitter", "flickr", "tumblr", "postcard", "promotion"}) {
        const std::string record = readFileText(folder + "/Services/run/" + name + ".json");
        std::smatch list;
        if (!std::regex_search(record, list, std::regex(R"("ports": \[([0-9, ]*)\])")))
            continue;
        const std::string numbers = list[1];
        const std::regex number(R"(\d+)");
        for (auto match = std::sregex_iterator(numbers.begin(), numbers.end(), number); match != std::sregex_iterator();
             ++match)
            ports.insert(std::stoi(match->str()));
    }
    return ports;
}

// The processes whose command line holds `word` and `folder`: the script's
// own (word "loopback_services"), or its fakes ("fake_").
std::set<pid_t> processesOf(const std::string& folder, const std::string& word)
{
    std::set<pid_t> found;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line = readFileText("/proc/" + name + "/cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(folder) != std::string::npos && line.find(word) != std::string::npos)
            found.insert(std::stoi(name));
    }
    if (proc)
        ::closedir(proc);
    return found;
}

// One page as the client's connection got it, redirects not followed.
struct Page {
    int status = 0;
    std::string location, body, error;
};

class PageReader final : public net::URLConnectionDelegate {
public:
    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response) override
    {
        page.status = response.statusCode();
        page.location = response.allHeaderFields().value("Location").value_or("");
    }
    void connectionDidReceiveData(net::URLConnection&, const fnd::Data& data) override
    {
        page.body.append(data.begin(), data.end());
    }
    void connectionDidFinishLoading(net::URLConnection&) override { done = true; }
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override
    {
        page.error = error.localizedDescription();
        done = true;
    }
    std::optional<net::URLRequest> connectionWillSendRequest(net::URLConnection&, const net::URLRequest&,
                                                             const net::HTTPURLResponse&) override
    {
        return std::nullopt;
    }
    Page page;
    bool done = false;
};

bool turnUntil(const std::function<bool()>& condition) { return fnd::RunLoop::main().runUntil(condition, 30); }

Page readPage(const std::string& address)
{
    const auto url = fnd::URL::parse(address);
    if (!url)
        return {0, "", "", "not an address: " + address};
    auto reader = std::make_shared<PageReader>();
    auto connection = net::URLConnection::connectionWithRequest(net::URLRequest(*url), reader);
    if (!turnUntil([&] { return reader->done; }))
        connection->cancel();
    return reader->page;
}

std::string describe(const Page& page)
{
    return "status " + std::to_string(page.status) + ", Location '" + page.location + "', error '" + page.error +
        "', body '" + page.body.substr(0, 300) + "'";
}

// ---- each service's first request, through the editor's own client

void expectFacebookSignInPageAndAlbum()
{
    const std::optional<std::string> appID = FCHostSettings::appID();
    ASSERT_TRUE(appID) << "facebook_app_id";
    const Page signIn = readPage(FCHostSettings::httpsURL(FCHostSettings::webHost(),
                                                          "/dialog/oauth?client_id=" + *appID +
                                                              "&type=user_agent&redirect_uri=fbconnect%3A%2F%"
                                                              "2Fsuccess&display=touch&sdk=ios"));
    EXPECT_EQ(signIn.status, 200) << describe(signIn);
    EXPECT_NE(signIn.body.find("approve"), std::string::npos) << describe(signIn);

    // The sample album, first in the list, of photographs at their own size.
    std::optional<FCGraphValue> albums, photos;
    FCRequestParameters token;
    token.set("access_token", std::string("a-token"));
    FCRequest::requestWithGraphPath("me/albums", token, "GET")
        ->startWithCompletionHandler([&](FCRequestConnection&, const auto& result, const auto& error) {
            albums = result ? *result : FCGraphValue(error->localizedDescription());
        });
    ASSERT_TRUE(turnUntil([&] { return albums.has_value(); }));
    const fnd::Value albumList = albums->value();
    ASSERT_TRUE(albumList["data"].isArray()) << albumList.description();
    const fnd::Value& first = albumList["data"].arrayValue().at(0);
    EXPECT_EQ(first["name"].string(), "Photos of Kestrova");
    FCRequest::requestWithGraphPath(first["id"].string() + "/photos", token, "GET")
        ->startWithCompletionHandler([&](FCRequestConnection&, const auto& result, const auto& error) {
            photos = result ? *result : FCGraphValue(error->localizedDescription());
        });
    ASSERT_TRUE(turnUntil([&] { return photos.has_value(); }));
    const FCGraphObject* album = photos->graphObject();
    ASSERT_TRUE(album) << photos->value().description();
    const auto list = album->arrayForKey("data");
    ASSERT_TRUE(list && list->count() >= 3) << photos->value().description();
    const std::optional<FCGraphObject> photo = list->dictionaryAtIndex(0);
    const std::optional<std::string> source = photo ? ExtractURLClosestToSize(*photo, 1024, 768) : std::nullopt;
    ASSERT_TRUE(source) << photos->value().description();

    std::optional<fnd::Data> bytes;
    auto download = VTDownload::downloadWithURL(
        *source, [&](VTDownload&, const fnd::Data* data, const auto&, bool) { bytes = data ? *data : fnd::Data{}; });
    download->start();
    ASSERT_TRUE(turnUntil([&] { return bytes.has_value(); }));
    const auto decoded = gfx::decodeImage(*bytes);
    ASSERT_TRUE(decoded.ok()) << *source << " is no picture";
    const std::optional<FCGraphObject> listed = photo->arrayForKey("images")->dictionaryAtIndex(0);
    ASSERT_TRUE(listed);
    EXPECT_EQ(decoded.value().bitmap->width(), listed->realForKey("width").value_or(0));
    EXPECT_EQ(decoded.value().bitmap->height(), listed->realForKey("height").value_or(0));
}

class TwitterTokenCallbacks final : public OAuthTwitterCallbacks {
public:
    void requestTwitterTokenDidSucceed(OAuth&) override { result = "succeeded"; }
    void requestTwitterTokenDidFail(OAuth&) override { result = "failed"; }
    std::string result;
};

void expectTwitterSignInPage()
{
    auto callbacks = std::make_shared<TwitterTokenCallbacks>();
    OAuth oAuth(setting("twitter_consumer_key"), setting("twitter_consumer_secret"));
    oAuth.setDelegate(callbacks);
    oAuth.synchronousRequestTwitterToken();
    ASSERT_EQ(callbacks->result, "succeeded");
    const Page page = readPage(twitterAPIURL("/oauth/authorize?oauth_token=" + oAuth.oauth_token()));
    EXPECT_EQ(page.status, 200) << describe(page);
    EXPECT_NE(page.body.find("PIN <b>7731049</b>"), std::string::npos) << describe(page);
}

void expectFlickrSignInPage()
{
    const FRFlickrAPIContext context(setting("flickr_api_key"), setting("flickr_shared_secret"));
    const std::optional<fnd::URL> signIn = context.loginURLFromFrobDictionary(nullptr, "write");
    ASSERT_TRUE(signIn);
    const Page page = readPage(signIn->absoluteString());
    EXPECT_EQ(page.status, 302) << describe(page);
    EXPECT_EQ(page.location, "kestrova-flickr://auth?frob=good") << describe(page);
}

class TumblrTokenReceiver final {
public:
    void finished(const OCDataFetcher::Ticket&, const fnd::Data& data)
    {
        reply = std::string(data.begin(), data.end());
    }
    void failed(const OCDataFetcher::Ticket&, const fnd::Error& error)
    {
        reply = "error " + error.localizedDescription();
    }
    std::optional<std::string> reply;
};

void expectTumblrSignInPage()
{
    const auto url = fnd::URL::parse("http://" + setting("tumblr_web_host") + "/oauth/request_token");
    ASSERT_TRUE(url) << setting("tumblr_web_host");
    auto request = std::make_shared<OCMutableURLRequest>(
        *url, OCConsumer(setting("tumblr_consumer_key"), setting("tumblr_consumer_secret")));
    request->setHTTPMethod("POST");
    auto receiver = std::make_shared<TumblrTokenReceiver>();
    OCDataFetcher::create()->fetchDataWithRequest<TumblrTokenReceiver>(
        request, receiver, &TumblrTokenReceiver::finished, &TumblrTokenReceiver::failed);
    ASSERT_TRUE(turnUntil([&] { return receiver->reply.has_value(); }));
    const OCToken token = OCToken::initWithHTTPResponseBody(*receiver->reply);
    ASSERT_TRUE(token.isValid()) << *receiver->reply;

    const Page page = readPage("https://" + setting("tumblr_web_host") + "/oauth/authorize?oauth_token=" + token.key());
    EXPECT_EQ(page.status, 302) << describe(page);
    EXPECT_EQ(page.location.rfind("kestrova-tumblr://oauth?", 0), 0u) << describe(page);
}

void expectPostcardHello()
{
    auto config = PCConfigManager::initWithApplicationKey(setting("postcard_application_key"));
    auto session = PCSessionManager::init();
    auto target = std::make_shared<int>(0);
    std::optional<std::string> verification;
    std::optional<fnd::Error> failure;
    bool answered = false;
    auto hello = PCHelloManager::managerWithTarget(target, [&](const auto& issued, const auto& error) {
        verification = issued;
        failure = error;
        answered = true;
    });
    hello->retrieveHello();
    ASSERT_TRUE(turnUntil([&] { return answered; }));
    EXPECT_EQ(verification, std::optional<std::string>("fake-verification-0001"))
        << (failure ? failure->localizedDescription() : "no error");
}

class PromotionAnswer final : public PMWSResponder {
public:
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override
    {
        answer = error ? fnd::Value(error->localizedDescription()) : result;
    }
    std::optional<fnd::Value> answer;
};

void expectPromotionNotificationsWithPictures()
{
    // The client's notion of being online follows the machine's routes.
    ASSERT_TRUE(turnUntil([] { return PMSDKWebService::isConnected(); }));
    auto list = std::make_shared<PromotionAnswer>();
    PMSDKWebService::getJSONresponseFromService(300, fnd::Value::dictionary(), "POST", true, list);
    ASSERT_TRUE(turnUntil([&] { return list->answer.has_value(); }));
    const fnd::Value& notifications = (*list->answer)["notifications"];
    ASSERT_TRUE(notifications.isArray() && notifications.arrayValue().size() >= 2) << list->answer->description();

    gfx::ImageRef picture;
    bool shown = false;
    PMSDKWebService::getImageFromUrl(
        notifications.arrayValue()[0]["icon_url"].string(),
        std::make_shared<PMSDKImageReply>(notifications.arrayValue()[0]["icon_url"].string(), [&](gfx::ImageRef image) {
            picture = std::move(image);
            shown = true;
        }));
    ASSERT_TRUE(turnUntil([&] { return shown; }));
    EXPECT_TRUE(picture) << notifications.arrayValue()[0]["icon_url"].string();

    // The panel's own pictures: the logo after "powered by", the close button, the icons.
    for (const std::string& path : PMPromoBoardSDK::panelImagePaths()) {
        SCOPED_TRACE(path);
        const std::string url = PMSDKStaticImageURL(path);
        gfx::ImageRef panelPicture;
        bool answered = false;
        PMSDKWebService::getImageFromUrl(url, std::make_shared<PMSDKImageReply>(url, [&](gfx::ImageRef image) {
                                             panelPicture = std::move(image);
                                             answered = true;
                                         }));
        EXPECT_TRUE(turnUntil([&] { return answered; }));
        EXPECT_TRUE(panelPicture);
    }
}

// Each service asked as the editor's client asks it, through the written settings.
void askEveryService()
{
    expectFacebookSignInPageAndAlbum();
    expectTwitterSignInPage();
    expectFlickrSignInPage();
    expectTumblrSignInPage();
    expectPostcardHello();
    expectPromotionNotificationsWithPictures();
}

// ---- what the kit keeps

// Each line of the service's output that reports a request: date, time, method, path, status.
std::vector<std::string> requestLinesOf(const std::string& serviceLog)
{
    static const std::regex requestLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [A-Z]+ /\S* (\d{3}|-))");
    std::vector<std::string> lines;
    std::istringstream text(serviceLog);
    for (std::string line; std::getline(text, line);)
        if (std::regex_match(line, requestLine))
            lines.push_back(line);
    return lines;
}

size_t linesOf(const std::string& path)
{
    const std::string text = readFileText(path);
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

size_t filesIn(const std::string& folder)
{
    std::error_code ignored;
    return size_t(std::distance(std::filesystem::directory_iterator(folder, ignored), {}));
}

// Every service logged one line per request it received, as its own records
// count them (Flickr keeps none of each), and no query, where tokens travel.
void expectALineForEachRequest(const std::string& folder)
{
    const std::string services = folder + "/Services/";
    const struct {
        const char* name;
        std::function<size_t()> recorded;
    } fakes[] = {
        {"facebook", [&] { return filesIn(services + "facebook/requests"); }},
        {"twitter", [&] { return linesOf(services + "twitter/requests.log"); }},
        {"flickr", [] { return size_t(1); }},  // the sign-in page asked above
        {"tumblr", [&] { return linesOf(services + "tumblr/requests.log"); }},
        {"postcard",
         [&] { return linesOf(services + "postcard/requests.log") + linesOf(services + "postcard/events.log"); }},
        {"promotion", [&] { return linesOf(services + "promotion/requests.log"); }},
    };
    for (const auto& fake : fakes) {
        SCOPED_TRACE(fake.name);
        const std::string log = readFileText(services + fake.name + "/service.log");
        const std::vector<std::string> lines = requestLinesOf(log);
        EXPECT_GT(lines.size(), 0u) << log;
        if (std::string(fake.name) == "flickr")
            EXPECT_GE(lines.size(), fake.recorded()) << log;
        else
            EXPECT_EQ(lines.size(), fake.recorded()) << log;
        EXPECT_EQ(log.find('?'), std::string::npos) << "no query: " << log;
    }
}

// What the kit writes (the services' folder, the settings, the device
// identifier, the photos) is its owner's alone: files 0600 in folders 0700.
void expectOnlyTheOwnerReadsWhatTheKitWrote(const std::string& folder)
{
    const auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    };
    std::vector<std::filesystem::path> files = {folder + "/Preferences/settings.conf",
                                                folder + "/Preferences/device-uid"};
    std::vector<std::filesystem::path> folders = {folder, folder + "/Preferences", folder + "/Pictures",
                                                  folder + "/Services"};
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/Pictures"))
        files.push_back(entry.path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/Services"))
        (entry.is_directory() ? folders : files).push_back(entry.path());
    EXPECT_GT(files.size(), 20u);
    for (const auto& file : files)
        EXPECT_EQ(mode(file), 0600u) << file;
    for (const auto& each : folders)
        EXPECT_EQ(mode(each), 0700u) << each;
}

// ---- the script

class ServicesScriptTest : public ::testing::Test {
protected:
    // The fakes live in process groups of their own, apart from the test:
    // whatever a failed test left running is stopped here.
    void TearDown() override
    {
        ChildProcess stop({"/bin/bash", kScript, "--stop", folder}, {}, folder + "/teardown-stop.log");
        stop.waitExit(kStopLimit);
    }

    // The script in the foreground, as in a terminal; its output in `log`.
    std::unique_ptr<ChildProcess> start(const std::string& log)
    {
        auto script = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/bash", kScript, folder},
                                                     std::vector<std::string>{}, log);
        EXPECT_TRUE(waitUntil([&] { return printedTheEditorsLine(log) || !script->running(); }, kStartLimit))
            << readFileText(log);
        EXPECT_TRUE(printedTheEditorsLine(log)) << readFileText(log);
        fnd::Settings::resetSharedForTesting();
        return script;
    }
    bool printedTheEditorsLine(const std::string& log) const
    {
        return readFileText(log).find("KESTROVA_HOME=" + folder + " ") != std::string::npos;
    }
    std::string settingsText() const { return readFileText(folder + "/Preferences/settings.conf"); }

    // Nothing of the folder's services runs or listens any more.
    void expectAllGone(const std::set<int>& ports)
    {
        EXPECT_TRUE(waitUntil([&] { return processesOf(folder, "fake_").empty(); }, kStopLimit));
        EXPECT_TRUE(waitUntil([&] { return processesOf(folder, "loopback_services").empty(); }, kStopLimit));
        // A server the fakes started (a web server's workers, the test
        // printer) may close its port a moment after the fakes have gone.
        for (int port : ports)
            EXPECT_TRUE(waitUntil([&] { return !accepts(port); }, kStopLimit)) << "port " << port << " still listens";
    }

    const std::string folder = testing_support::testHome();
};

TEST_F(ServicesScriptTest, EveryServiceAnswersTheEditorsClientsThroughTheWrittenSettingsAndStopsWhole)
{
    const std::string firstLog = testing_support::makeTempFolder("script") + "/first.log";
    auto first = start(firstLog);
    const std::string settings = settingsText();
    const std::set<int> ports = portsOfTheRecords(folder);
    const std::set<pid_t> fakes = processesOf(folder, "fake_");
    EXPECT_EQ(fakes.size(), 6u) << settings;
    // Facebook's four (its web host and a port for each name), Twitter's two, one each for the others.
    EXPECT_EQ(ports.size(), 10u) << settings;
    const std::set<int> named = portsOfTheSettings(settings);
    EXPECT_TRUE(std::includes(ports.begin(), ports.end(), named.begin(), named.end())) << settings;
    for (int port : ports)
        EXPECT_TRUE(accepts(port)) << "port " << port;

    askEveryService();
    expectALineForEachRequest(folder);
    expectOnlyTheOwnerReadsWhatTheKitWrote(folder);

    // Started again in the same folder: the same fakes, the same settings.
    const std::string secondLog = testing_support::makeTempFolder("script") + "/second.log";
    auto second = start(secondLog);
    EXPECT_NE(readFileText(secondLog).find("reused"), std::string::npos) << readFileText(secondLog);
    EXPECT_EQ(processesOf(folder, "fake_"), fakes);
    EXPECT_EQ(settingsText(), settings);

    const std::string stopLog = testing_support::makeTempFolder("script") + "/stop.log";
    ChildProcess stop({"/bin/bash", kScript, "--stop", folder}, {}, stopLog);
    EXPECT_EQ(stop.waitExit(kStopLimit), std::optional<int>(0)) << readFileText(stopLog);
    // Both scripts waiting in the foreground see their services gone and end.
    EXPECT_EQ(first->waitExit(kStopLimit), std::optional<int>(0)) << readFileText(firstLog);
    EXPECT_EQ(second->waitExit(kStopLimit), std::optional<int>(0)) << readFileText(secondLog);
    expectAllGone(ports);
}

TEST_F(ServicesScriptTest, StartedAgainAFakeTakesItsPortsOrAnotherWhereAStrangerListens)
{
    auto first = start(testing_support::makeTempFolder("script") + "/first.log");
    const std::set<int> firstPorts = portsOfTheRecords(folder);
    ChildProcess stop({"/bin/bash", kScript, "--stop", folder}, {}, folder + "/stop.log");
    ASSERT_EQ(stop.waitExit(kStopLimit), std::optional<int>(0));
    ASSERT_EQ(first->waitExit(kStopLimit), std::optional<int>(0));
    expectAllGone(firstPorts);

    // Another program listens on the port Tumblr had.
    const std::vector<int> tumblr = lastPortsOf(folder, "tumblr");
    ASSERT_EQ(tumblr.size(), 1u) << readFileText(folder + "/Services/ports.json");
    const int taken = tumblr[0];
    const int stranger = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(stranger, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(taken));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(stranger, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << taken;
    ASSERT_EQ(::listen(stranger, 4), 0);

    const std::string log = testing_support::makeTempFolder("script") + "/second.log";
    auto second = start(log);
    const std::string said = readFileText(log);
    EXPECT_NE(said.find("port " + std::to_string(taken) + " is taken by another program"), std::string::npos) << said;
    std::smatch listed;
    ASSERT_TRUE(std::regex_search(said, listed, std::regex(R"(tumblr +ports ([0-9, ]+))"))) << said;
    const std::vector<int> now = numbersOf(listed[1]);
    EXPECT_EQ(std::count(now.begin(), now.end(), taken), 0) << "printed as running on the stranger's port: " << said;
    EXPECT_EQ(now.size(), 1u);
    EXPECT_EQ(settingsText().find("127.0.0.1:" + std::to_string(taken) + "\n"), std::string::npos) << settingsText();
    // The other fakes are where they were, and Tumblr answers where it went.
    std::set<int> expected = firstPorts;
    expected.erase(taken);
    expected.insert(now.begin(), now.end());
    EXPECT_EQ(portsOfTheRecords(folder), expected);
    expectTumblrSignInPage();
    ::close(stranger);
}

TEST_F(ServicesScriptTest, AFolderItCannotWriteEndsWithOneLineNamingItAndLeavesNothingRunning)
{
    // Made so that root cannot write it either: a path through a regular
    // file, a folder whose "Services" is a regular file, and one whose
    // "Pictures" is, which the start meets only after its fakes run.
    const std::string base = testing_support::makeTempFolder("unwritable");
    std::ofstream(base + "/a-file") << "not a folder";
    for (const char* name : {"Services", "Pictures"}) {
        std::filesystem::create_directory(base + "/with-a-file-for-" + name);
        std::ofstream(base + "/with-a-file-for-" + name + "/" + name) << "not a folder";
    }
    const struct {
        std::string folder, reason;
    } cases[] = {
        {base + "/a-file/kit", "Not a directory"},
        {base + "/with-a-file-for-Services", "Not a directory (" + base + "/with-a-file-for-Services/Services)"},
        {base + "/with-a-file-for-Pictures", "Not a directory (" + base + "/with-a-file-for-Pictures/Pictures)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string log = testing_support::makeTempFolder("script") + "/unwritable.log";
        ChildProcess script({"/bin/bash", kScript, c.folder}, {}, log);
        EXPECT_EQ(script.waitExit(kStartLimit), std::optional<int>(1)) << readFileText(log);
        EXPECT_EQ(readFileText(log), "services: cannot write " + c.folder + ": " + c.reason + "\n");
        EXPECT_TRUE(processesOf(c.folder, "fake_").empty());
        EXPECT_TRUE(portsOfTheRecords(c.folder).empty()) << "no record of a fake left";
    }
}

// Every file a fake keeps of what it received, by its path under Services:
// Facebook's numbered requests and the others' logs.
std::map<std::string, std::string> recordsOf(const std::string& folder)
{
    static const std::regex record(R"((facebook/requests/\d+\.plist|[a-z]+/(requests|events|auth)\.log))");
    std::map<std::string, std::string> records;
    const std::filesystem::path services = folder + "/Services";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(services)) {
        const std::string path = entry.path().lexically_relative(services).string();
        if (entry.is_regular_file() && std::regex_match(path, record))
            records[path] = readFileText(entry.path());
    }
    return records;
}

TEST_F(ServicesScriptTest, AFakeStartedAgainKeepsEverythingItReceivedBefore)
{
    auto first = start(testing_support::makeTempFolder("script") + "/first.log");
    askEveryService();
    const std::map<std::string, std::string> before = recordsOf(folder);
    ChildProcess stop({"/bin/bash", kScript, "--stop", folder}, {}, folder + "/stop.log");
    ASSERT_EQ(stop.waitExit(kStopLimit), std::optional<int>(0));
    ASSERT_EQ(first->waitExit(kStopLimit), std::optional<int>(0));

    auto second = start(testing_support::makeTempFolder("script") + "/second.log");
    askEveryService();
    const std::map<std::string, std::string> after = recordsOf(folder);
    const auto facebookRecords = [](const std::map<std::string, std::string>& records) {
        return std::count_if(records.begin(), records.end(),
                             [](const auto& record) { return record.first.starts_with("facebook/"); });
    };
    ASSERT_GT(facebookRecords(before), 0);
    EXPECT_GT(facebookRecords(after), facebookRecords(before));
    for (const auto& [path, text] : before) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(after.contains(path));
        // A numbered record as it was, a log continued.
        EXPECT_EQ(after.at(path).substr(0, text.size()), text);
    }
}

// The process id in a fake's record (FOLDER/Services/run/<name>.json).
pid_t recordedPid(const std::string& folder, const std::string& fake)
{
    const std::string record = readFileText(folder + "/Services/run/" + fake + ".json");
    std::smatch pid;
    return std::regex_search(record, pid, std::regex(R"("pid": (\d+))")) ? std::stoi(pid[1]) : 0;
}

TEST_F(ServicesScriptTest, AStartAgainSaysWhatItReusedAndStartedAndEveryRunWaitsForTheFoldersServices)
{
    const std::string firstLog = testing_support::makeTempFolder("script") + "/first.log";
    auto first = start(firstLog);
    const pid_t tumblr = recordedPid(folder, "tumblr");
    ASSERT_GT(tumblr, 0);
    ASSERT_EQ(::kill(-tumblr, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return processesOf(folder, "fake_tumblr").empty(); }, kStopLimit));

    const std::string secondLog = testing_support::makeTempFolder("script") + "/second.log";
    auto second = start(secondLog);
    EXPECT_NE(readFileText(secondLog).find("(reused: facebook, twitter, flickr, postcard, promotion; started: tumblr)"),
              std::string::npos)
        << readFileText(secondLog);

    // Certificates no longer valid: the next start stops every fake and
    // starts them anew. The runs before it still have services to wait for.
    ASSERT_TRUE(std::filesystem::remove(folder + "/Services/certificates/ca.pem"));
    const std::string thirdLog = testing_support::makeTempFolder("script") + "/third.log";
    auto third = start(thirdLog);
    EXPECT_EQ(readFileText(thirdLog).find("reused"), std::string::npos) << readFileText(thirdLog);
    EXPECT_EQ(processesOf(folder, "fake_").size(), 6u);
    const std::set<int> ports = portsOfTheRecords(folder);
    for (const auto& [run, log] : {std::pair{first.get(), firstLog}, std::pair{second.get(), secondLog}}) {
        EXPECT_TRUE(run->running()) << readFileText(log);
        EXPECT_EQ(readFileText(log).find("The services were stopped."), std::string::npos) << readFileText(log);
    }

    ChildProcess stop({"/bin/bash", kScript, "--stop", folder}, {}, folder + "/stop.log");
    EXPECT_EQ(stop.waitExit(kStopLimit), std::optional<int>(0)) << readFileText(folder + "/stop.log");
    for (const auto& [run, log] :
         {std::pair{first.get(), firstLog}, std::pair{second.get(), secondLog}, std::pair{third.get(), thirdLog}}) {
        EXPECT_EQ(run->waitExit(kStopLimit), std::optional<int>(0)) << readFileText(log);
        EXPECT_NE(readFileText(log).find("The services were stopped."), std::string::npos) << readFileText(log);
    }
    expectAllGone(ports);
}

TEST_F(ServicesScriptTest, CtrlCStopsEveryService)
{
    const std::string log = testing_support::makeTempFolder("script") + "/run.log";
    auto script = start(log);
    const std::set<int> ports = portsOfTheRecords(folder);
    ASSERT_EQ(ports.size(), 10u);
    ASSERT_EQ(processesOf(folder, "fake_").size(), 6u);
    ASSERT_GT(script->pid(), 0);
    ::kill(script->pid(), SIGINT);
    EXPECT_EQ(script->waitExit(kStopLimit), std::optional<int>(0)) << readFileText(log);
    expectAllGone(ports);
}

}  // namespace
