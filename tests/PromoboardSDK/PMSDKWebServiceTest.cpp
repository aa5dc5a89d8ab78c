#include "PromoboardSDK/service/PMSDKWebService.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "PromoServiceTestSupport.h"

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "network/URLErrors.h"

#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using promo_test::Answer;
using promo_test::RecordingResponder;
using promo_test::runUntil;

namespace {

constexpr const char* kTestPath = "/ws/sdk/ios/v1/test1.php";
constexpr const char* kEventsPath = "/ws/sdk/generic/v1/setevents.php";

std::string requestHash(int service, const fnd::Value& parameters)
{
    return PMStringUtils::PMMD5Hash(
        PMSDKWebService::keyText(PMSDKWebService::sharedInstance().getWSUrl(service), parameters));
}

TEST(PMSDKWebServiceURLTest, EveryServiceNumberUnderTheRoot)
{
    testing_support::writeSettingsFile("promotion_service_url = http://h/\n");
    const std::vector<std::pair<int, std::string>> table = {
        {101, "http://h/ws/sdk/ios/v1/test1.php"},
        {102, "http://h/ws/sdk/ios/v1/test2.php"},
        {103, "http://h/ws/sdk/ios/v1/test3.php"},
        {104, "http://h/ws/sdk/ios/v1/test4.php"},
        {200, "http://h/ws/generic/dictionary.php"},
        {300, "http://h/ws/sdk/generic/v1/notifications.php"},
        {301, "http://h/ws/sdk/generic/v1/setevents.php"},
        {302, "http://h/ws/sdk/generic/v1/push_registration.php"},
        {303, "http://h/ws/sdk/generic/v1/badge_management.php"},
        {999, ""},
        {100, ""},
    };
    for (const auto& [service, url] : table)
        EXPECT_EQ(PMSDKWebService::sharedInstance().getWSUrl(service), url) << service;
    // A root given without its final "/" means the same.
    testing_support::writeSettingsFile("promotion_service_url = http://h\n");
    EXPECT_EQ(PMSDKWebService::sharedInstance().getWSUrl(200), "http://h/ws/generic/dictionary.php");
    testing_support::writeSettingsFile("");
    EXPECT_EQ(PMSDKWebService::sharedInstance().getWSUrl(200), "");
}

TEST(PMSDKWebServiceURLTest, TheKeyIsTheURLAndThePairsWithBlanksMadeUnderscores)
{
    testing_support::writeSettingsFile("promotion_service_url = http://h/\n");
    const fnd::Value german = fnd::Value::dictionary({{"lang", "de"}});
    EXPECT_EQ(PMSDKWebService::keyText(PMSDKWebService::sharedInstance().getWSUrl(200), german),
              "http://h/ws/generic/dictionary.php_lang_de");
    EXPECT_EQ(requestHash(200, german), "8bde783ffd422499c8d5281178160be7");
    // Kept as the service's clients have always keyed: no caller sends both.
    EXPECT_EQ(requestHash(200, fnd::Value::dictionary({{"q", "a b"}})), "714406960748a46cdf0e48c9a051f3a5");
    EXPECT_EQ(requestHash(200, fnd::Value::dictionary({{"q", "a_b"}})), "714406960748a46cdf0e48c9a051f3a5");
    testing_support::writeSettingsFile("");
}

// Every request fails, and the log says why once: the setting, named with
// the file to set it in, and no line per request for an address it lacks.
TEST(PMSDKWebServiceURLTest, WithoutTheServiceSettingEveryRequestFails)
{
    testing_support::writeSettingsFile("");
    testing_support::LogCapture log;
    PMSDKWebService::sharedInstance().resetForTesting();
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getJSONresponseFromService(200, fnd::Value::dictionary({{"lang", "en"}}), "POST", true, responder);
    const Answer answer = responder->awaitAnswer();
    EXPECT_TRUE(answer.error);
    EXPECT_TRUE(answer.result.isNull());
    EXPECT_TRUE(promo_test::lookupEmpties());
    auto ordered = std::make_shared<RecordingResponder>();
    PMSDKWebService::postJSONInOrder(303, fnd::Value::dictionary({{"manage", "1"}}), ordered);
    EXPECT_TRUE(ordered->awaitAnswer().error);
    const std::vector<std::string> lines = log.stop();
    ASSERT_EQ(lines.size(), 1u) << log.text();
    EXPECT_EQ(lines[0],
              "promotion requests: promotion_service_url is not set in " + fnd::Settings::filePath() +
                  "; every request fails");
}

class PMSDKWebServiceTest : public promo_test::PromoServiceTest {};

TEST_F(PMSDKWebServiceTest, IdenticalRequestsInFlightShareOneRequest)
{
    service->script(kTestPath, 200, "{\"n\":1}", "held");
    const fnd::Value parameters = fnd::Value::dictionary({{"k", "v"}});
    auto first = std::make_shared<RecordingResponder>();
    auto second = std::make_shared<RecordingResponder>();
    PMSDKWebService::getJSONresponseFromService(101, parameters, "POST", true, first);
    PMSDKWebService::getJSONresponseFromService(101, parameters, "POST", true, second);
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    EXPECT_TRUE(layer().itemIsBeingRequestedWithHash(requestHash(101, parameters)));
    EXPECT_FALSE(layer().itemIsBeingRequestedWithHash(requestHash(102, parameters)));
    EXPECT_FALSE(layer().itemIsBeingRequestedWithHash(""));
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return first->count() == 1 && second->count() == 1; }));
    EXPECT_FALSE(layer().itemIsBeingRequestedWithHash(requestHash(101, parameters)));
    EXPECT_EQ(first->answers()[0].result, fnd::Value::dictionary({{"n", 1}}));
    EXPECT_EQ(second->answers()[0].result, first->answers()[0].result);
    EXPECT_FALSE(second->answers()[0].error);
    EXPECT_EQ(service->requestsTo(kTestPath).size(), 1u);
    EXPECT_TRUE(promo_test::lookupEmpties());
}

TEST_F(PMSDKWebServiceTest, SixteenThreadsAtOnceAreEachAnsweredOnce)
{
    std::vector<std::shared_ptr<RecordingResponder>> responders;
    for (int i = 0; i < 16; ++i)
        responders.push_back(std::make_shared<RecordingResponder>());
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, i] {
            PMSDKWebService::getJSONresponseFromService(101, fnd::Value::dictionary({{"k", i % 2}}), "POST", true,
                                                        responders[i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(responders.begin(), responders.end(), [](const auto& r) { return r->count() >= 1; });
    }));
    runUntil([] { return false; }, 0.3);  // a second answer would come now
    for (const auto& responder : responders) {
        ASSERT_EQ(responder->count(), 1u);
        EXPECT_EQ(responder->answers()[0].result, fnd::Value::dictionary({{"test", 1}}));
    }
    EXPECT_TRUE(promo_test::lookupEmpties());
}

TEST_F(PMSDKWebServiceTest, AFreshCachedAnswerComesBeforeTheCallReturns)
{
    const fnd::Value parameters = fnd::Value::dictionary({{"k", "cached"}});
    const std::string hash = requestHash(101, parameters);
    PMSDKCache::saveToCacheUsingHash(fnd::Value::dictionary({{"from", "cache"}}), hash);
    promo_test::ageCacheFile(hash, 3000);
    struct Case {
        double maxAge;
        bool fromCache;
    };
    for (const Case& c : {Case{3600, true}, Case{0, true}, Case{-1, true}, Case{2000, false}}) {
        auto responder = std::make_shared<RecordingResponder>();
        PMSDKWebService::getJSONresponseFromService(101, parameters, "POST", true, responder, true, c.maxAge);
        if (c.fromCache) {
            ASSERT_EQ(responder->count(), 1u) << c.maxAge;
            EXPECT_EQ(responder->answers()[0].result, fnd::Value::dictionary({{"from", "cache"}}));
        } else {
            EXPECT_EQ(responder->awaitAnswer().result, fnd::Value::dictionary({{"test", 1}}));
        }
    }
    EXPECT_EQ(service->requestsTo(kTestPath).size(), 1u);
}

TEST_F(PMSDKWebServiceTest, AJSONAnswerIsCachedWhenAsked)
{
    const fnd::Value parameters = fnd::Value::dictionary({{"k", "store"}});
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getJSONresponseFromService(101, parameters, "POST", true, responder, true, 3600);
    responder->awaitAnswer();
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithHash(requestHash(101, parameters), PMSDKCache::Type::Dictionary),
              fnd::Value::dictionary({{"test", 1}}));
}

TEST_F(PMSDKWebServiceTest, BadRepliesGiveOneErrorAndNothingCached)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string fault;
        std::string contentType;
        std::string domain;  // empty: any
        int code;            // 0: any
    };
    const std::string kPM(kPMErrorDomain);
    const std::vector<Case> cases = {
        {"leading blank", 200, " {}", "", "application/json", kPM, kPMErrorNotJSON},
        {"trailing line feed", 200, "{}", "trailing_lf", "application/json", kPM, kPMErrorNotJSON},
        {"array", 200, "[1]", "", "application/json", kPM, kPMErrorNotJSON},
        {"empty", 200, "", "", "application/json", kPM, kPMErrorNotJSON},
        {"unparsable", 200, "{bad}", "", "application/json", "", 0},
        {"truncated", 200, "{\"a\":\"0123456789\"}", "truncated", "application/json", "", 0},
        {"reset", 200, "{}", "reset", "application/json", "", 0},
        {"closed", 200, "{}", "closed", "application/json", "", 0},
        {"404 page", 404, "<html><body>Not Found</body></html>", "", "text/html", kPM, kPMErrorNotJSON},
        {"500 page", 500, "<html><body>Oops</body></html>", "", "text/html", kPM, kPMErrorNotJSON},
        {"huge", 200, "", "huge", "application/json", kPM, kPMErrorBodyTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->script(kTestPath, c.status, c.body, c.fault, c.contentType);
        const fnd::Value parameters = fnd::Value::dictionary({{"case", c.name}});
        auto responder = std::make_shared<RecordingResponder>();
        PMSDKWebService::getJSONresponseFromService(101, parameters, "POST", true, responder, true, 3600);
        const Answer answer = responder->awaitAnswer();
        runUntil([] { return false; }, 0.1);
        EXPECT_EQ(responder->count(), 1u);
        EXPECT_TRUE(answer.result.isNull());
        ASSERT_TRUE(answer.error);
        if (!c.domain.empty()) {
            EXPECT_EQ(answer.error->domain, c.domain);
        } else {
            EXPECT_NE(answer.error->domain, kPM);
        }
        if (c.code) {
            EXPECT_EQ(answer.error->code, c.code);
        }
        EXPECT_FALSE(PMSDKCache::fileExistsInCacheWithHash(requestHash(101, parameters)));
        EXPECT_TRUE(promo_test::lookupEmpties());
    }
    // The client goes on.
    service->unscript(kTestPath);
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getJSONresponseFromService(101, {}, "POST", true, responder);
    EXPECT_EQ(responder->awaitAnswer().result, fnd::Value::dictionary({{"test", 1}}));
}

TEST_F(PMSDKWebServiceTest, RawDataRequestsOfflineAreDroppedUnanswered)
{
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    auto dropped = std::make_shared<RecordingResponder>();
    PMSDKWebService::getResponseFromService(301, fnd::Value::dictionary({{"events", "[]"}}), "POST", true, dropped,
                                            false, 0);
    // A JSON request goes out offline all the same; once it is answered the
    // dropped one would have arrived before it.
    auto sent = std::make_shared<RecordingResponder>();
    PMSDKWebService::getJSONresponseFromService(101, {}, "POST", true, sent);
    sent->awaitAnswer();
    EXPECT_EQ(dropped->count(), 0u);
    EXPECT_TRUE(service->requestsTo(kEventsPath).empty());
    EXPECT_TRUE(promo_test::lookupEmpties());
}

TEST_F(PMSDKWebServiceTest, AtMostEightRequestsRunAtOnce)
{
    service->script(kEventsPath, 200, "ok", "held", "text/plain");
    std::vector<std::shared_ptr<RecordingResponder>> responders;
    for (int i = 0; i < 9; ++i) {
        responders.push_back(std::make_shared<RecordingResponder>());
        PMSDKWebService::getResponseFromService(301, fnd::Value::dictionary({{"n", i}}), "POST", true,
                                                responders.back(), false, 0);
    }
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(kEventsPath).size() == 8; }));
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(service->requestsTo(kEventsPath).size(), 8u);
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(responders.begin(), responders.end(), [](const auto& r) { return r->count() == 1; });
    }));
    EXPECT_EQ(service->requestsTo(kEventsPath).size(), 9u);
    EXPECT_EQ(responders[8]->answers()[0].result, fnd::Value(fnd::Data{'o', 'k'}));
}

TEST_F(PMSDKWebServiceTest, AnOperationEndingUnheardStillAnswersEveryCaller)
{
    service->script(kTestPath, 200, "{}", "held");
    auto first = std::make_shared<RecordingResponder>();
    auto folded = std::make_shared<RecordingResponder>();
    auto blocker = std::make_shared<RecordingResponder>();
    // Eight held requests fill the queue, so the ninth waits in it unstarted.
    for (int i = 0; i < 8; ++i)
        PMSDKWebService::getJSONresponseFromService(101, fnd::Value::dictionary({{"n", i}}), "POST", true, blocker);
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(kTestPath).size() == 8; }));
    PMSDKWebService::getJSONresponseFromService(102, {}, "POST", true, first);
    PMSDKWebService::getJSONresponseFromService(102, {}, "POST", true, folded);
    layer().sharedQueue().cancelAllOperations();
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return first->count() == 1 && folded->count() == 1; }));
    for (const auto& responder : {first, folded}) {
        ASSERT_TRUE(responder->answers()[0].error);
        EXPECT_EQ(responder->answers()[0].error->domain, kPMErrorDomain);
        EXPECT_EQ(responder->answers()[0].error->code, kPMErrorNoResult);
    }
    ASSERT_TRUE(runUntil([&] { return blocker->count() == 8; }));
    EXPECT_TRUE(promo_test::lookupEmpties());
    EXPECT_TRUE(service->requestsTo("/ws/sdk/ios/v1/test2.php").empty());
}

class PMSDKWebServiceImageTest : public promo_test::PromoServiceTest {};

TEST_F(PMSDKWebServiceImageTest, AnImageInMemoryIsAnsweredAtOnceWithItsTag)
{
    const std::string url = service->imageURL("kept.png");
    PMSDKCache::sharedInstance().setAllItems({{PMStringUtils::PMMD5Hash(url), fnd::Data{1, 2, 3}}});
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getImageFromUrl(url, responder, fnd::Value("cell 4"));
    ASSERT_EQ(responder->count(), 1u);
    EXPECT_EQ(responder->answers()[0].result,
              fnd::Value::dictionary({{"tag", "cell 4"}, {"data", fnd::Value(fnd::Data{1, 2, 3})}}));
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(PMSDKWebServiceImageTest, AnImageInTheFileCacheIsAnsweredOnTheMainThread)
{
    const std::string url = service->imageURL("filed.png");
    PMSDKCache::saveToCacheUsingHash(fnd::Value(fnd::Data{4, 5}), PMStringUtils::PMMD5Hash(url));
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getImageFromUrl(url, responder);
    EXPECT_EQ(responder->count(), 0u);
    const Answer answer = responder->awaitAnswer();
    EXPECT_EQ(answer.result, fnd::Value(fnd::Data{4, 5}));
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(PMSDKWebServiceImageTest, AnImageOlderThanADayIsDownloadedAndStored)
{
    const std::string url = service->imageURL("stale.png");
    const std::string hash = PMStringUtils::PMMD5Hash(url);
    PMSDKCache::saveToCacheUsingHash(fnd::Value(fnd::Data{9}), hash);
    promo_test::ageCacheFile(hash, 86400);
    service->addImage("stale.png", "PNG-new");
    auto responder = std::make_shared<RecordingResponder>();
    PMSDKWebService::getImageFromUrl(url, responder);
    EXPECT_EQ(responder->awaitAnswer().result, fnd::Value(fnd::Data{'P', 'N', 'G', '-', 'n', 'e', 'w'}));
    EXPECT_EQ(service->requests().size(), 1u);
    EXPECT_EQ(service->requests()[0].method, "GET");
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithHash(hash, PMSDKCache::Type::Data),
              fnd::Value(fnd::Data{'P', 'N', 'G', '-', 'n', 'e', 'w'}));
}

TEST_F(PMSDKWebServiceImageTest, TwoRequestsForOneImageDownloadItOnce)
{
    service->script("/static/one.png", 200, "PNG", "held", "image/png");
    const std::string url = service->imageURL("one.png");
    auto first = std::make_shared<RecordingResponder>();
    auto second = std::make_shared<RecordingResponder>();
    PMSDKWebService::getImageFromUrl(url, first, fnd::Value(1));
    PMSDKWebService::getImageFromUrl(url, second, fnd::Value(2));
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return first->count() == 1 && second->count() == 1; }));
    EXPECT_EQ(first->answers()[0].result,
              fnd::Value::dictionary({{"tag", 1}, {"data", fnd::Value(fnd::Data{'P', 'N', 'G'})}}));
    // Folded: the first request's answer, without a tag of its own.
    EXPECT_EQ(second->answers()[0].result, fnd::Value(fnd::Data{'P', 'N', 'G'}));
    EXPECT_EQ(service->requests().size(), 1u);
}

TEST_F(PMSDKWebServiceImageTest, AMissingImageAnswersTheErrorUnderItsTag)
{
    auto responder = std::make_shared<RecordingResponder>();
    testing_support::RefusingLoopbackPort refusing;
    PMSDKWebService::getImageFromUrl("http://127.0.0.1:" + std::to_string(refusing.port()) + "/x.png", responder,
                                     fnd::Value("t"));
    const Answer answer = responder->awaitAnswer();
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.result["tag"], fnd::Value("t"));
    EXPECT_TRUE(answer.result["data"].isDictionary());
    EXPECT_FALSE(answer.result["data"]["domain"].string().empty());
}

// ---- a request still in flight when the process exits ------------------------

// The request threads use the settings and the network layer, which the
// process's static destructors free: a request in flight at exit is ended,
// and answered, before they run.
constexpr const char* kExitURLSetting = "PM_EXIT_CHILD_URL";
constexpr const char* kExitFolderSetting = "PM_EXIT_CHILD_FOLDER";

// Writes the error code it is answered with into a file.
class ExitAnswerFile final : public PMWSResponder {
public:
    explicit ExitAnswerFile(std::string path) : path_(std::move(path)) {}
    void PMWSresponse(const fnd::Value& /*result*/, const std::optional<fnd::Error>& error) override
    {
        std::ofstream(path_, std::ios::app) << (error ? std::to_string(error->code) : "no error") << std::flush;
    }

private:
    std::string path_;
};

// The child: asks for a picture the service holds back, then leaves the
// test (and the process) once the parent has seen the request arrive.
TEST(PMSDKWebServiceExitChild, LeavesWithARequestInFlight)
{
    const char* url = std::getenv(kExitURLSetting);
    const char* folder = std::getenv(kExitFolderSetting);
    if (!url || !folder)
        GTEST_SKIP() << "runs only as the child of PMSDKWebServiceExitTest";
    PMSDKWebService::getImageFromUrl(url, std::make_shared<ExitAnswerFile>(std::string(folder) + "/answer"));
    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(std::string(folder) + "/go"); }, 60));
}

class PMSDKWebServiceExitTest : public promo_test::PromoServiceTest {};

TEST_F(PMSDKWebServiceExitTest, ARequestInFlightAtExitIsEndedAndAnsweredFirst)
{
    service->holdImage("held.png", "png bytes");
    const std::string folder = testing_support::makeTempFolder("exit");
    testing_support::ChildProcess child({"/proc/self/exe", "--gtest_filter=PMSDKWebServiceExitChild.*"},
                                        {std::string(kExitURLSetting) + "=" + service->imageURL("held.png"),
                                         std::string(kExitFolderSetting) + "=" + folder},
                                        folder + "/log");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(testing_support::waitUntil([&] { return service->isHoldingAnAnswer(); }, 60));
    std::ofstream(folder + "/go").close();
    EXPECT_EQ(child.waitExit(60), 0) << testing_support::readFileText(folder + "/log");
    EXPECT_EQ(testing_support::readFileText(folder + "/answer"), std::to_string(net::kURLErrorCancelled));
}

}  // namespace
