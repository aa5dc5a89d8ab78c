#include "FCRequestTestSupport.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/requests/FCRequestBody.h"
#include "facebook/session/FCSessionErrors.h"

#include "support/SettingsFile.h"

#include "foundation/StringFormat.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace request_wire_test {

using namespace request_test;

constexpr const char* kBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";

class FCRequestWireTest : public RequestTest {};

TEST_F(FCRequestWireTest, MeOnAnOpenSessionCarriesTheTokenAndTheClientsMarks)
{
    openActiveSession();
    const Call call = runOne(FCRequest::requestForMe());
    ASSERT_FALSE(call.error) << call.error->localizedDescription();
    EXPECT_EQ(resultValue(call)["id"], fnd::Value(FacebookFakeService::kDefaultUserID));

    const auto sent = graphRequests("/me");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    const std::vector<std::pair<std::string, std::string>> expectedQuery{
        {"migration_bundle", "fcclient:20121003"}, {"format", "json"}, {"sdk", "ios"}, {"access_token", kRequestToken}};
    EXPECT_EQ(sent[0].query, expectedQuery);
    EXPECT_EQ(sent[0].header("user-agent"), "FCiOSSDK.3.1.1");
    EXPECT_EQ(sent[0].header("content-type"), std::string("multipart/form-data; boundary=") + kBoundary);
    EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(FCRequestWireTest, APathWithAQueryContinuesIt)
{
    openActiveSession();
    ASSERT_FALSE(runOne(FCRequest::requestForGraphPath("me?fields=id")).error);
    const auto sent = graphRequests("/me");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_FALSE(sent[0].query.empty());
    EXPECT_EQ(sent[0].query[0], (std::pair<std::string, std::string>{"fields", "id"}));
    EXPECT_EQ(queryValue(sent[0], "access_token"), kRequestToken);
}

TEST_F(FCRequestWireTest, CannedRequestsWithoutAnOpenSessionSendNoToken)
{
    // Made but never opened: not the open active session.
    ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(cachedToken(0)));
    FCSession::setActiveSession(FCSession::init());
    const std::shared_ptr<FCRequest> requests[] = {FCRequest::requestForMe(),
                                                   FCRequest::requestForMyFriends(),
                                                   FCRequest::requestForGraphPath("me/albums"),
                                                   FCRequest::requestForPostStatusUpdate("hi"),
                                                   FCRequest::requestForUploadPhoto(solidImage(2, 2)),
                                                   FCRequest::requestWithGraphPath("me/feed", {}, "POST"),
                                                   FCRequest::requestForPlacesSearchAtCoordinate(1, 2, 3, 4, "")};
    for (const auto& request : requests) {
        EXPECT_FALSE(request->session()) << request->description();
        EXPECT_EQ(request->parameters().entries().front().first, "migration_bundle");
        EXPECT_EQ(FCRequest::parameterText(request->parameters().entries().front().second), "fcclient:20121003");
    }
    const Call call = runOne(FCRequest::requestForMe());
    ASSERT_TRUE(call.error);
    const auto sent = graphRequests("/me");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(queryValue(sent[0], "access_token"));
}

TEST_F(FCRequestWireTest, AGraphObjectMakesAPost)
{
    auto request = FCRequest::initWithSession(nullptr, "me/feed");
    EXPECT_EQ(request->HTTPMethod(), "GET");
    request->setGraphObject(FCGraphObject());
    EXPECT_EQ(request->HTTPMethod(), "POST");
    EXPECT_EQ(FCRequest::init()->parameters().count(), 1u);
    auto rest = FCRequest::initWithSessionRestMethod(nullptr, "auth.extendSSOAccessToken", {}, "");
    EXPECT_EQ(rest->restMethod(), "auth.extendSSOAccessToken");
    EXPECT_FALSE(rest->graphPath());
    EXPECT_EQ(rest->HTTPMethod(), "GET");
}

TEST_F(FCRequestWireTest, AnUploadIsWrittenByteForByte)
{
    openActiveSession();
    const gfx::ImageRef photo = solidImage(37, 21);
    auto request = FCRequest::requestForUploadPhoto(photo);
    request->parameters().set("caption", std::string("At the lake"));
    const Call call = runOne(request);
    ASSERT_FALSE(call.error) << call.error->localizedDescription() << fake->log();
    // The service decoded the picture to the size sent.
    EXPECT_EQ(resultValue(call)["width"], fnd::Value(37));
    EXPECT_EQ(resultValue(call)["height"], fnd::Value(21));

    const auto sent = graphRequests("/me/photos");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(queryValue(sent[0], "caption"), "At the lake");
    // A POST's token travels in the body only, never in the address.
    EXPECT_FALSE(queryValue(sent[0], "access_token"));

    const std::string b = kBoundary;
    std::string expected = "--" + b + "\r\n";
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"migration_bundle", "fcclient:20121003"},
                                                          {"caption", "At the lake"},
                                                          {"format", "json"},
                                                          {"sdk", "ios"},
                                                          {"access_token", kRequestToken}})
        expected += "Content-Disposition: form-data; name=\"" + key + "\"\r\n\r\n" + value + "\r\n--" + b + "\r\n";
    expected += "Content-Disposition: form-data; name=\"picture\"; filename=\"picture\"\r\n"
                "Content-Type: image/png\r\n\r\n" +
        text(photo->pngRepresentation().value()) + "\r\n--" + b + "\r\n";
    EXPECT_EQ(text(sent[0].body), expected);
}

TEST_F(FCRequestWireTest, DataGoesAsAnUnknownContentPart)
{
    FCRequestBody body;
    FCLogger logger(FCLoggingBehaviorFCRequests);
    body.appendWithKey("blob", fnd::Data{1, 2, 0, 3}, logger);
    body.appendWithKey("count", fnd::Value(12), logger);
    const std::string b = kBoundary;
    EXPECT_EQ(text(body.data()),
              "--" + b +
                  "\r\nContent-Disposition: form-data; name=\"blob\"; filename=\"blob\"\r\n"
                  "Content-Type: content/unknown\r\n\r\n" +
                  std::string("\x01\x02\x00\x03", 4) + "\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"count\"\r\n\r\n12\r\n--" + b + "\r\n");
}

std::optional<std::string> partText(const FacebookFakeService::Request& request, const std::string& name)
{
    for (const auto& part : request.parts)
        if (part.name == name)
            return text(part.data);
    return std::nullopt;
}

TEST_F(FCRequestWireTest, TwoRequestsTravelAsOneBatch)
{
    openActiveSession();
    auto connection = FCRequestConnection::init();
    Calls calls;
    connection->addRequest(FCRequest::requestForUploadPhoto(solidImage(3, 2)), calls.handler(1), "upload");
    connection->addRequest(FCRequest::requestForUploadPhoto(solidImage(5, 4)), calls.handler(2));
    run(connection, calls, 2);
    ASSERT_EQ(calls.tags(), (std::vector<int>{1, 2}));
    for (size_t index = 0; index < 2; ++index)
        ASSERT_FALSE(calls[index].error) << calls[index].error->localizedDescription();
    EXPECT_EQ(resultValue(calls[1])["width"], fnd::Value(5));

    const auto sent = graphRequests("/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_TRUE(sent[0].query.empty());
    EXPECT_EQ(partText(sent[0], "batch_app_id"), FacebookFakeService::kAppID);
    const fnd::Value entries = batchEntries(sent[0]);
    ASSERT_EQ(entries.count(), 2u);
    EXPECT_EQ(entries[0]["name"], fnd::Value("upload"));
    EXPECT_FALSE(entries[1].contains("name"));
    EXPECT_EQ(entries[0]["method"], fnd::Value("POST"));
    const std::string relative = entries[0]["relative_url"].string();
    EXPECT_TRUE(relative.starts_with("me/photos?migration_bundle=fcclient%3A20121003&format=json&sdk=ios")) << relative;
    EXPECT_NE(relative.find(std::string("access_token=") + kRequestToken), std::string::npos);
    EXPECT_EQ(entries[0]["attached_files"], fnd::Value("file0"));
    EXPECT_EQ(entries[1]["attached_files"], fnd::Value("file1"));
    std::vector<std::string> fileParts;
    for (const auto& part : sent[0].parts)
        if (!part.filename.empty())
            fileParts.push_back(part.name + "/" + part.filename + "/" + part.type);
    EXPECT_EQ(fileParts, (std::vector<std::string>{"file0/file0/image/png", "file1/file1/image/png"}));
}

FCGraphObject statusObject()
{
    FCGraphObject object;
    object.setObject("a b", "message");
    object.setObject(fnd::Value::dictionary({{"id", "123"}}), "place");
    object.setObject(fnd::Value::array({fnd::Value::dictionary({{"id", "1"}}), fnd::Value::dictionary({{"id", 2}})}),
                     "tags");
    object.setObject(fnd::Value::dictionary({{"url", "https://x.test/a.png"}, {"width", 10}}), "image");
    return object;
}

TEST_F(FCRequestWireTest, AGraphObjectIsFlattenedIntoTheBodyOrTheFormFields)
{
    openActiveSession();
    {
        auto connection = FCRequestConnection::init();
        Calls calls;
        connection->addRequest(FCRequest::initForPostWithSession(nullptr, "me/feed", statusObject()), calls.handler());
        connection->addRequest(FCRequest::initForPostWithSession(nullptr, "me/ns:cook", statusObject()),
                               calls.handler());
        run(connection, calls, 2);
    }
    const auto batches = graphRequests("/");
    ASSERT_EQ(batches.size(), 1u);
    const fnd::Value entries = batchEntries(batches[0]);
    ASSERT_EQ(entries.count(), 2u);
    // Only an action of the application's own takes the image by value.
    EXPECT_EQ(entries[0]["body"],
              fnd::Value("image=https%3A%2F%2Fx.test%2Fa.png&message=a%20b&place=123&tags[0]=1&tags[1]=2"));
    EXPECT_EQ(entries[1]["body"],
              fnd::Value("image[url]=https%3A%2F%2Fx.test%2Fa.png&image[width]=10&message=a%20b&"
                         "place=123&tags[0]=1&tags[1]=2"));

    // One post sends the same as form fields.
    const Call call = runOne(FCRequest::initForPostWithSession(FCSession::activeSession(), "me/feed", statusObject()));
    ASSERT_FALSE(call.error) << call.error->localizedDescription();
    const auto posts = graphRequests("/me/feed");
    ASSERT_EQ(posts.size(), 1u);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& part : posts[0].parts)
        if (part.name != "migration_bundle" && part.name != "format" && part.name != "sdk" &&
            part.name != "access_token")
            fields.emplace_back(part.name, text(part.data));
    EXPECT_EQ(fields,
              (std::vector<std::pair<std::string, std::string>>{{"image", "https://x.test/a.png"},
                                                                {"message", "a b"},
                                                                {"place", "123"},
                                                                {"tags[0]", "1"},
                                                                {"tags[1]", "2"}}));
    EXPECT_EQ(resultValue(call)["message"], fnd::Value("a b"));
}

TEST_F(FCRequestWireTest, AConnectionThatCannotBeBuiltSendsNothingAndTellsEveryHandlerWhy)
{
    auto empty = FCRequestConnection::init();
    const fnd::Result<net::URLRequest> none = empty->urlRequest();
    ASSERT_FALSE(none) << "no requests built a request";
    EXPECT_EQ(none.error().code, FCErrorRequestNotBuilt);
    EXPECT_EQ(none.error().localizedDescription(),
              "FCRequestConnection: Must have at least one request or urlRequest not specified.");

    FCSession::resetForTesting();            // no default identifier either,
    testing_support::writeSettingsFile("");  // set or in the settings
    Calls calls;
    auto batch = FCRequestConnection::init();
    batch->addRequest(FCRequest::initWithSession(nullptr, "me"), calls.handler(1));
    batch->addRequest(FCRequest::initWithSession(nullptr, "me/friends"), calls.handler(2));
    batch->start();
    ASSERT_EQ(calls.tags(), (std::vector<int>{1, 2})) << "each handler hears of it once, at the start";
    for (size_t index = 0; index < calls.size(); ++index) {
        ASSERT_TRUE(calls[index].error);
        EXPECT_EQ(calls[index].error->domain, FacebookSDKDomain);
        EXPECT_EQ(calls[index].error->code, FCErrorRequestNotBuilt);
        EXPECT_EQ(calls[index].error->localizedDescription(),
                  "FCRequestConnection: At least one request in a batch must have an open "
                  "FCSession, or a default app ID must be specified.");
        EXPECT_FALSE(calls[index].result);
    }
    EXPECT_EQ(batch->state(), FCRequestConnection::Completed);
    EXPECT_TRUE(fake->requests().empty()) << "nothing was sent";
}

}  // namespace request_wire_test
}  // namespace
