#include "OAFakeService.h"

#include "webclient/OCParameterAdditions.h"
#include "webclient/OCToken.h"
#include "webclient/QJJsonParser.h"

#include <gtest/gtest.h>

#include <string>

namespace oa_end_to_end_test {

using oa_fake_service::fetch;
using oa_fake_service::OAFakeService;
using oa_fake_service::signedRequest;

fnd::Value jsonOf(const oa_fake_service::FetchRecorder& outcome)
{
    QJJsonParser parser;
    return parser.objectWithString(outcome.ticket->body().value_or("")).value_or(fnd::Value());
}

class OAEndToEnd : public testing::Test {
protected:
    std::shared_ptr<oa_fake_service::FetchRecorder> postPhoto(const OCToken& token, const std::string& fieldName,
                                                              const std::string& caption, bool prepareAfterAttach)
    {
        auto post = signedRequest(service->url("api/photo"), "POST", token);
        setParameters(*post, {OCRequestParameter("type", "photo"), OCRequestParameter(fieldName, caption)});
        post->prepare();
        attachFileWithName(*post, "data", "photo.jpg", "image/jpeg", fnd::Data{'J', 'P', 'E', 'G'});
        if (prepareAfterAttach)
            post->prepare();
        return fetch(post, false);
    }

    std::unique_ptr<OAFakeService> service = OAFakeService::start();
};

TEST_F(OAEndToEnd, SignsInReadsTheUserAndPostsAPhotoSignedOverItsFields)
{
    const OCToken access = oa_fake_service::signIn(*service);
    ASSERT_TRUE(access.isValid()) << service->log();
    EXPECT_FALSE(access.session().empty());
    EXPECT_EQ(access.duration(), 3600);
    EXPECT_TRUE(access.isRenewable());
    EXPECT_TRUE(service->requests()[2]["oauth"].contains("oauth_verifier"));

    auto user = fetch(signedRequest(service->url("api/user"), "GET", access));
    ASSERT_TRUE(user->ticket->didSucceed()) << user->ticket->body().value_or("");
    EXPECT_EQ(jsonOf(*user)["user"]["name"].string(), "tester");

    auto photo = postPhoto(access, "caption", "x y", false);
    ASSERT_TRUE(photo->ticket->didSucceed()) << photo->ticket->body().value_or("");
    const fnd::Value received = jsonOf(*photo);
    EXPECT_EQ(received["fields"],
              fnd::Value::array({fnd::Value::array({"type", "photo"}), fnd::Value::array({"caption", "x y"})}));
    EXPECT_EQ(received["files"][0]["filename"].string(), "photo.jpg");
    EXPECT_EQ(received["files"][0]["content_type"].string(), "image/jpeg");
    EXPECT_EQ(received["files"][0]["text"].string(), "JPEG");
    EXPECT_EQ(service->requests().back()["signed_fields"], fnd::Value::array({"type", "caption"}));
}

TEST_F(OAEndToEnd, CaptionsAndNamesCannotForgeFormParts)
{
    const OCToken access = oa_fake_service::signIn(*service);
    ASSERT_TRUE(access.isValid()) << service->log();

    const std::string caption = "look\r\n--" + std::string(kOCMultipartBoundary) +
        "\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\ntext";
    auto forged = postPhoto(access, "caption", caption, false);
    ASSERT_TRUE(forged->ticket->didSucceed()) << forged->ticket->body().value_or("");
    EXPECT_EQ(jsonOf(*forged)["fields"],
              fnd::Value::array({fnd::Value::array({"type", "photo"}), fnd::Value::array({"caption", caption})}));

    // A quote in a name arrives escaped, signed without the fields as any
    // body that is multipart when prepared.
    auto quoted = postPhoto(access, "cap\"tion", "x", true);
    ASSERT_TRUE(quoted->ticket->didSucceed()) << quoted->ticket->body().value_or("");
    EXPECT_EQ(jsonOf(*quoted)["fields"][1], fnd::Value::array({"cap%22tion", "x"}));
}

TEST_F(OAEndToEnd, TheServiceRefusesWhatIsNotSignedRight)
{
    // The fake's checks are real: a wrong secret, a replayed nonce.
    auto wrongSecret =
        std::make_shared<OCMutableURLRequest>(oa_fake_service::urlOf(service->oauthBase() + "request_token"),
                                              OCConsumer(oa_fake_service::kConsumerKey, "not the secret"));
    wrongSecret->setHTTPMethod("POST");
    EXPECT_EQ(fetch(wrongSecret)->ticket->body(), "oauth_problem=signature_invalid");

    auto once = signedRequest(service->oauthBase() + "request_token", "POST");
    EXPECT_TRUE(fetch(once)->ticket->didSucceed());
    auto again = fetch(once);
    EXPECT_FALSE(again->ticket->didSucceed());
    EXPECT_EQ(again->ticket->body(), "oauth_problem=nonce_used");
}

}  // namespace oa_end_to_end_test
