#include "PromoboardSDK/service/PMHTTPManager.h"

#include "PromoServiceTestSupport.h"

#include "network/URLErrors.h"

#include "support/loopback/LoopbackServer.h"

#include <gtest/gtest.h>

using promo_test::runUntil;
using testing_support::PromotionFakeService;

namespace {

class RecordingHTTPDelegate final : public PMHTTPManagerDelegate {
public:
    void receivedDataFromAFHTTPManager(const fnd::Result<fnd::Data>& result, const std::string& tag) override
    {
        std::lock_guard lock(mutex_);
        results.push_back(result);
        tags.push_back(tag);
    }
    size_t count() const
    {
        std::lock_guard lock(mutex_);
        return results.size();
    }
    std::vector<fnd::Result<fnd::Data>> results;
    std::vector<std::string> tags;

private:
    mutable std::mutex mutex_;
};

std::string text(const fnd::Data& data) { return std::string(data.begin(), data.end()); }

class PMHTTPManagerTest : public testing::Test {
protected:
    void SetUp() override { service = PromotionFakeService::start(); }
    void TearDown() override { service->releaseHeldAnswers(); }

    // Runs the operation as the queue would and waits until it has finished
    // and its thread has ended.
    void run(const std::shared_ptr<PMHTTPManager>& operation)
    {
        operation->start();
        ASSERT_TRUE(runUntil([&] { return operation->isFinished(); }, 60));
        if (auto thread = operation->networkThread()) {
            ASSERT_TRUE(thread->join());
            EXPECT_TRUE(thread->isFinished());
        }
    }
    std::shared_ptr<PMHTTPManager> operationFor(const std::string& path, fnd::Value vars = {})
    {
        return PMHTTPManager::requestWithURL(service->rootURL() + path, std::move(vars), delegate, "7");
    }

    std::unique_ptr<PromotionFakeService> service;
    std::shared_ptr<RecordingHTTPDelegate> delegate = std::make_shared<RecordingHTTPDelegate>();
};

TEST_F(PMHTTPManagerTest, DefaultsAreAnAsynchronousPostWithTwentySeconds)
{
    auto operation = PMHTTPManager::requestWithURL("http://h/", delegate);
    EXPECT_EQ(operation->HTTPmethod(), "POST");
    EXPECT_EQ(operation->HTTPTimeOut(), 20);
    EXPECT_TRUE(operation->async());
    EXPECT_TRUE(operation->isConcurrent());
}

TEST_F(PMHTTPManagerTest, FormValuesArriveIntactWhateverTheyHold)
{
    const fnd::Value vars = fnd::Value::dictionary({{"a", "x y"}, {"b", "p&q=r+s"}, {"e", "a+b@x.com"}});
    for (const bool async : {true, false}) {
        auto operation = operationFor("ws/sdk/ios/v1/test1.php", vars);
        operation->setAsync(async);
        run(operation);
    }
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.form,
                  (std::map<std::string, std::string>{{"a", "x y"}, {"b", "p&q=r+s"}, {"e", "a+b@x.com"}}));
        EXPECT_EQ(request.body, "a=x%20y&b=p%26q%3Dr%2Bs&e=a%2Bb%40x.com");
    }
    ASSERT_EQ(delegate->count(), 2u);
    EXPECT_EQ(text(delegate->results[0].value()), "{\"test\":1}");
    EXPECT_EQ(delegate->tags[0], "7");
}

TEST_F(PMHTTPManagerTest, AGetSendsNoBody)
{
    auto operation = operationFor("ws/sdk/ios/v1/test1.php", fnd::Value::dictionary({{"a", "b"}}));
    operation->setHTTPmethod("GET");
    run(operation);
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(PMHTTPManagerTest, ASilentServerEndsWithTheTimeOutError)
{
    service->script("/silent", 200, "{}", "held");
    auto operation = operationFor("silent");
    operation->setHTTPTimeOut(1);
    run(operation);
    ASSERT_EQ(delegate->count(), 1u);
    ASSERT_FALSE(delegate->results[0].ok());
    EXPECT_EQ(delegate->results[0].error().domain, net::kURLErrorDomain);
    EXPECT_EQ(delegate->results[0].error().code, net::kURLErrorTimedOut);
    EXPECT_TRUE(operation->isFailed());
}

TEST_F(PMHTTPManagerTest, ARedirectDeliversTheLastBodyOnly)
{
    auto operation = operationFor("redirect/2");
    operation->setHTTPmethod("GET");
    run(operation);
    ASSERT_EQ(delegate->count(), 1u);
    ASSERT_TRUE(delegate->results[0].ok());
    EXPECT_EQ(text(delegate->results[0].value()),
              "<html><head><title>Page 200</title></head><body><h1>Page 200</h1></body></html>");
    EXPECT_EQ(service->requests().size(), 4u);  // three redirects and the page
}

TEST_F(PMHTTPManagerTest, AnErrorStatusDeliversItsBody)
{
    service->script("/broken", 500, "<html>down</html>", {}, "text/html");
    run(operationFor("broken"));
    ASSERT_EQ(delegate->count(), 1u);
    ASSERT_TRUE(delegate->results[0].ok());
    EXPECT_EQ(text(delegate->results[0].value()), "<html>down</html>");
}

TEST_F(PMHTTPManagerTest, CancelledBeforeStartSendsNothingAndTellsNobody)
{
    auto operation = operationFor("ws/sdk/ios/v1/test1.php");
    operation->cancel();
    run(operation);
    EXPECT_EQ(operation->networkThread(), nullptr);
    EXPECT_EQ(delegate->count(), 0u);
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(PMHTTPManagerTest, ARefusedPortGivesOneError)
{
    testing_support::RefusingLoopbackPort refusing;
    auto operation =
        PMHTTPManager::requestWithURL("http://127.0.0.1:" + std::to_string(refusing.port()) + "/x", delegate);
    run(operation);
    ASSERT_EQ(delegate->count(), 1u);
    EXPECT_FALSE(delegate->results[0].ok());
    EXPECT_TRUE(operation->isFailed());
}

TEST_F(PMHTTPManagerTest, AnEmptyURLStillAnswersWithAnError)
{
    auto operation = PMHTTPManager::requestWithURL("", delegate);
    run(operation);
    ASSERT_EQ(delegate->count(), 1u);
    EXPECT_FALSE(delegate->results[0].ok());
    EXPECT_TRUE(operation->isFailed());
}

TEST_F(PMHTTPManagerTest, ABodyPastTheBoundStopsWithAnError)
{
    service->script("/huge", 200, {}, "huge");
    for (const bool async : {true, false}) {
        auto operation = operationFor("huge");
        operation->setAsync(async);
        run(operation);
    }
    ASSERT_EQ(delegate->count(), 2u);
    for (const auto& result : delegate->results) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain, kPMErrorDomain);
        EXPECT_EQ(result.error().code, kPMErrorBodyTooLarge);
    }
}

}  // namespace
