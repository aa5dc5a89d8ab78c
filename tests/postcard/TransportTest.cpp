#include "PostcardServiceTestSupport.h"

#include "postcard/service/PCIndexedDownloadOperation.h"
#include "postcard/session/PCCardApiModel.h"

#include <gtest/gtest.h>

using postcard_test::PostcardServiceTest;

namespace {

class PostcardTransport : public PostcardServiceTest {
protected:
    std::string url(const std::string& path) const { return "https://" + service->host() + path; }

    // A reply large enough that its decode takes a while.
    void enqueueLargeReply(const std::string& path)
    {
        std::string body = "{\"result\": \"ok\", \"items\": [";
        for (int i = 0; i < 150000; ++i)
            body += (i ? "," : "") + std::string("{\"id\": \"c") + std::to_string(i) + "\", \"n\": 1.5}";
        service->enqueueJSON(path, body + "]}");
    }
};

TEST_F(PostcardTransport, AGetWithoutParametersHasNoQueryAndMultipartGoesOutByteForByte)
{
    auto countries = makeModel<PCCardApiModel>();
    countries->retrieveCountries();
    ASSERT_TRUE(waitForResults(1)) << service->log();
    const auto get = service->requestsTo("/countries").at(0);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/countries");
    EXPECT_TRUE(get.body.empty());

    const fnd::Data jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, '-', '-', 0xFF, 0xD9};
    auto upload = makeModel();
    upload->queryBuilder().setParam("1.1.2", "appversion");
    upload->queryBuilder().setParam(jpeg, "photo");
    upload->APIMultipartRequestWithURL(url("/photo"), 11);
    ASSERT_TRUE(waitForResults(2)) << service->log();
    std::string expected =
        "--0xDcDpOqYxC\r\nContent-Disposition: form-data; name=\"appversion\"\r\n\r\n1.1.2\r\n--0xDcDpOqYxC\r\n"
        "Content-Disposition: form-data; name=\"photo\"; filename=\"photo.jpg\"\r\nContent-Type: image/jpg\r\n\r\n";
    expected.append(jpeg.begin(), jpeg.end());
    expected += "\r\n--0xDcDpOqYxC--\r\n";
    const auto post = service->requestsTo("/photo").at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, expected);
    EXPECT_EQ(post.header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(post.header("Content-Type"), "multipart/form-data; boundary=0xDcDpOqYxC");
    EXPECT_EQ(post.parts.at("appversion"), "1.1.2");
}

TEST_F(PostcardTransport, TenTransfersAtOnceTheEleventhWaitsForAFreeSlot)
{
    for (int i = 0; i < 11; ++i)
        service->enqueueFault("/account_info", "hold");
    std::vector<std::shared_ptr<PCCardApiModel>> models;
    for (int i = 0; i < 11; ++i) {
        models.push_back(makeModel<PCCardApiModel>());
        models.back()->retrieveAccountInfo(std::string("v1"));
    }
    ASSERT_TRUE(waitForRequests(10)) << service->log();
    fnd::RunLoop::main().runFor(0.5);
    EXPECT_EQ(service->requests().size(), 10u);
    service->releaseOne();
    ASSERT_TRUE(waitForRequests(11)) << service->log();
    service->releaseAll();
    ASSERT_TRUE(waitForResults(11));
    for (const auto& result : delegate->results) {
        EXPECT_FALSE(result.failed);
        EXPECT_TRUE(result.onMainThread);
    }
}

TEST_F(PostcardTransport, CancellingBetweenTransferAndDecodeDeliversNothing)
{
    enqueueLargeReply("/addressbook/read");
    auto model = makeModel<PCCardApiModel>();
    model->readAddressBook(std::string("v1"));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return model->parsingOperation() != nullptr; }, 20));
    auto parsing = model->parsingOperation();
    model->cancel();
    EXPECT_EQ(model->networkOperation(), nullptr);
    parsing->waitUntilFinished();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_TRUE(delegate->results.empty());
}

TEST_F(PostcardTransport, FreeingAModelMidDecodeIsClean)
{
    enqueueLargeReply("/addressbook/read");
    auto model = makeModel<PCCardApiModel>();
    model->readAddressBook(std::string("v1"));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return model->parsingOperation() != nullptr; }, 20));
    std::weak_ptr<PCParsingOperation> parsing = model->parsingOperation();
    model.reset();
    if (auto running = parsing.lock())
        running->waitUntilFinished();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_TRUE(delegate->results.empty());
}

TEST_F(PostcardTransport, AnIndexedDownloadCarriesItsRow)
{
    auto operation = PCIndexedDownloadOperation::indexedDownloadOperationWithURLString(url("/countries"), {},
                                                                                       ui::IndexPath::forRow(3, 1));
    EXPECT_EQ(operation->indexPath(), ui::IndexPath::forRow(3, 1));
    operation->beginOperation();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return operation->isFinished(); }, 20));
    EXPECT_FALSE(operation->responseData().empty());
}

}  // namespace

namespace {

TEST_F(PostcardTransport, CancellingATransferInFlightFreesItsSlotAndDeliversNothing)
{
    service->enqueueFault("/account_info", "hold");
    auto model = makeModel<PCCardApiModel>();
    model->retrieveAccountInfo(std::string("v1"));
    ASSERT_TRUE(waitForRequests(1)) << service->log();
    auto operation = model->networkOperation();
    model->cancel();
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(operation->isFinished());
    service->releaseAll();
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_TRUE(delegate->results.empty());
}

}  // namespace
