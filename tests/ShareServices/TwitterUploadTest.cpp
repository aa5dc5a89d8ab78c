#include "ServiceTestSupport.h"

#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/TwitterFakeService.h"
#include "support/loopback/UnreachableHost.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using share_services_test::CompletionRecord;
using testing_support::TwitterFakeService;

constexpr const char* kBoundary = "0xKhTmLbOuNdArY---This_Is_ThE_BoUnDaRyy---pqo";

// A Twitter manager signed in as the fake service's user.
class TwitterUploadTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        service = TwitterFakeService::start();
        twitter = share_services_test::signedInTwitterManager();
    }

    // Uploads with a fresh record and waits for its block and its alert.
    bool uploadAndWait(CompletionRecord& record, const std::string& caption, gfx::ImageRef image = nullptr)
    {
        manager->showWaitingAlertWithProgress(true, "Uploading...");
        twitter->setCompletionBlock(record.block());
        twitter->uploadImage(image ? image : picture(32, 24), caption);
        return waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert() && !alertMessage().empty(); });
    }

    // The part of the upload body named `name`, from after its blank line to
    // before the CR LF ending it.
    static std::string part(const std::string& body, const std::string& name)
    {
        const std::string marker = "name=\"" + name + "\"";
        const size_t at = body.find(marker);
        if (at == std::string::npos)
            return "<none>";
        const size_t start = body.find("\r\n\r\n", at) + 4;
        const size_t end = body.find(std::string("\r\n--") + kBoundary, start);
        return body.substr(start, end - start);
    }

    std::unique_ptr<TwitterFakeService> service;
    std::shared_ptr<VTTwitterShareManager> twitter;
};

TEST_F(TwitterUploadTest, TheUploadCarriesTheEchoHeadersAndTheFormByteForByte)
{
    const gfx::ImageRef image = picture(32, 24);
    CompletionRecord record;
    ASSERT_TRUE(uploadAndWait(record, "Tea & cake", image)) << service->log();
    ASSERT_TRUE(record.calls()[0].success) << alertMessage();

    const auto headers = service->uploadHeaders();
    // The service checked the signature of the echo header already.
    EXPECT_EQ(headers.at("X-Auth-Service-Provider"),
              "https://127.0.0.1:" + std::to_string(service->port()) + "/1/account/verify_credentials.json");
    EXPECT_TRUE(headers.at("X-Verify-Credentials-Authorization").starts_with("OAuth "));
    EXPECT_EQ(headers.at("Content-Type"), std::string("multipart/form-data; boundary=") + kBoundary);

    const auto jpeg = gfx::encodeJPEG(*image->uprightBitmap(), 0.7f);
    ASSERT_TRUE(jpeg);
    const std::string b = std::string("--") + kBoundary + "\r\n";
    const std::string expected = b + "Content-Disposition: form-data; name=\"key\"\r\n\r\n" +
        TwitterFakeService::kImageHostKey + "\r\n" + b +
        "Content-Disposition: form-data; name=\"message\"\r\n\r\nTea & cake\r\n" + b +
        "Content-Disposition: form-data; name=\"media\"; filename=\"dummy.jpg\"\r\n"
        "Content-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
        std::string(jpeg->begin(), jpeg->end()) + "\r\n--" + kBoundary + "--\r\n";
    EXPECT_TRUE(service->uploadBody() == expected) << "the form differs from the one the image host takes";
}

TEST_F(TwitterUploadTest, WithMetadataThePhotoCarriesIt)
{
    manager->setMetadataForCurrentImage(
        fnd::Value::dictionary({{"{GPS}", fnd::Value::dictionary({{"Latitude", 48.5}, {"LatitudeRef", "N"}})}}));
    CompletionRecord record;
    ASSERT_TRUE(uploadAndWait(record, "x")) << service->log();
    const std::string media = part(service->uploadBody(), "media");
    EXPECT_TRUE(media.starts_with("\xFF\xD8")) << "a JPEG";
    EXPECT_NE(media.find("Exif"), std::string::npos) << "with its metadata block";
}

TEST_F(TwitterUploadTest, TheStatusIsTheCaptionAndTheLinkEscapedAndSignedAsSent)
{
    const struct {
        std::string caption;
        std::string status;
    } cases[] = {
        {"Tea & cake", std::string("Tea & cake ") + TwitterFakeService::kPhotoLink},
        {"", TwitterFakeService::kPhotoLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const size_t before = service->requestsTo("/1/statuses/update.json").size();
        CompletionRecord record;
        ASSERT_TRUE(uploadAndWait(record, c.caption)) << service->log();
        const auto updates = service->requestsTo("/1/statuses/update.json");
        ASSERT_EQ(updates.size(), before + 1);
        // 200: the service found the signature made over exactly this status.
        EXPECT_EQ(updates.back().status, 200);
        EXPECT_EQ(updates.back().body, "status=" + encodedURLParameterString(c.status));
        EXPECT_EQ(updates.back().oauth.at("oauth_token"), TwitterFakeService::kAccessToken);
    }
    EXPECT_EQ(service->requestsTo("/1/statuses/update.json")[0].body,
              "status=Tea%20%26%20cake%20http%3A%2F%2Fpic.kestrova.test%2Fp%2F1");
}

// Each failure is told, keeps the caption, and is logged once: the host,
// the path, the step and its cause.
TEST_F(TwitterUploadTest, OnlyAPhotoLinkAndAnAcceptedStatusAreASuccess)
{
    const std::string base = service->settings();
    const std::string certs = base.substr(0, base.find('\n') + 1);  // the network_ca_file line
    const testing_support::RefusingLoopbackPort refusing;
    const std::string refusingHost = "127.0.0.1:" + std::to_string(refusing.port());
    const std::string unreachableHost = testing_support::UnreachableHostNames::kHost;
    const std::string upload = " /2/upload.json: the photo upload: ";
    const std::string update = " /1/statuses/update.json: the status update: ";
    const std::string apiHost = "127.0.0.1:" + std::to_string(service->port());
    const struct {
        const char* what;
        std::string imageReply;  // "" for the good one
        int statusFailure;       // 0 for none
        std::string extraSettings;
        bool dropCA;
        bool success;
        std::string logged;  // "" for none: the host is the image host unless it starts the text
        std::string cause;   // how the line ends
    } cases[] = {
        {"both good", "", 0, "", false, true, "", ""},
        {"unreachable host", "", 0, "twitter_image_host = " + unreachableHost + "\n", false, false,
         unreachableHost + upload, "(NSURLErrorDomain -1003; kCFErrorDomainCFNetwork -1003)"},
        {"refused connection", "", 0, "twitter_image_host = " + refusingHost + "\n", false, false,
         refusingHost + upload, "(NSURLErrorDomain -1004; NSPOSIXErrorDomain 61)"},
        {"a reply that stops mid-body", "cut", 0, "", false, false, upload,
         "(NSURLErrorDomain -1005; kCFErrorDomainCFNetwork -1005)"},
        {"no url", "nourl", 0, "", false, false, upload, "the reply holds no photo link"},
        {"a url that is no string", "nonstring", 0, "", false, false, upload, "the reply holds no photo link"},
        {"malformed JSON", "malformed", 0, "", false, false, upload, "the reply is not JSON"},
        {"truncated JSON", "truncated", 0, "", false, false, upload, "the reply is not JSON"},
        {"8 MiB of garbage", "garbage", 0, "", false, false, upload, "(NSURLErrorDomain -1103)"},
        {"refused with a link", "404", 0, "", false, false, upload, "HTTP status 404"},
        {"failed with a link", "503", 0, "", false, false, upload, "HTTP status 503"},
        {"reset", "reset", 0, "", false, false, upload, "-1005)"},
        {"stalled past the time-out", "stall", 0, "twitter_request_timeout = 1\n", false, false, upload,
         "(NSURLErrorDomain -1001)"},
        {"trickling within the time-out", "trickle", 0, "twitter_request_timeout = 2\n", false, true, "", ""},
        {"update refused", "", 401, "", false, false, "@" + update, "HTTP status 401"},
        {"update failed", "", 500, "", false, false, "@" + update, "HTTP status 500"},
        {"another CA's certificate", "", 0, "", true, false, "@" + update,
         "(NSURLErrorDomain -1202; NSOSStatusErrorDomain -9813)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string settings = c.dropCA ? base.substr(certs.size()) : base;
        testing_support::writeSettingsFile(settings + c.extraSettings);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        if (c.extraSettings.find(unreachableHost) != std::string::npos)
            unreachable.emplace();
        if (!c.imageReply.empty())
            service->setNextImageReply(c.imageReply);
        if (c.statusFailure)
            service->failNextCall(c.statusFailure);
        const size_t updatesBefore = service->requestsTo("/1/statuses/update.json").size();
        CompletionRecord record;
        testing_support::LogCapture log;
        ASSERT_TRUE(uploadAndWait(record, "Caption of " + std::string(c.what))) << service->log();
        if (c.logged.empty()) {
            EXPECT_FALSE(log.contains("Twitter request failed: ")) << log.text();
        } else {
            // "@": the status update's host (the API host, by address); a leading " ": the image host.
            const std::string where = c.logged[0] == '@' ? apiHost + c.logged.substr(1)
                : c.logged[0] == ' '                     ? service->imageHost() + c.logged
                                                         : c.logged;
            ASSERT_EQ(log.count("Twitter request failed: "), 1u) << log.text();
            const std::string line = log.text().substr(log.text().find("Twitter request failed: "));
            const std::string ended = line.substr(0, line.find('\n'));
            EXPECT_TRUE(ended.starts_with("Twitter request failed: " + where)) << ended;
            EXPECT_TRUE(ended.ends_with(c.cause)) << ended;
        }
        for (const char* secret : {TwitterFakeService::kConsumerSecret, TwitterFakeService::kAccessTokenSecret,
                                   TwitterFakeService::kImageHostKey, "oauth_signature"})
            EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
        ASSERT_EQ(record.count(), 1u);
        EXPECT_EQ(record.calls()[0].success, c.success);
        EXPECT_FALSE(record.calls()[0].onMainThread) << "the block runs on the background queue";
        EXPECT_EQ(alertTitle(), "");
        EXPECT_EQ(alertMessage(), c.success ? "Image uploaded to Twitter" : "Can't upload. image. Try again later");
        EXPECT_EQ(twitter->failedCaption(),
                  c.success ? std::nullopt : std::optional<std::string>("Caption of " + std::string(c.what)));
        const bool reachedStatus = (c.imageReply.empty() || c.imageReply == "trickle") &&
            c.extraSettings.find("twitter_image_host") == std::string::npos;
        if (!c.dropCA) {
            EXPECT_EQ(service->requestsTo("/1/statuses/update.json").size(), updatesBefore + (reachedStatus ? 1 : 0))
                << "a status is posted only with a photo link";
        }
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(TwitterUploadTest, ARunDuringAHeldUploadChangesNeitherWhatItSendsNorWhomItTells)
{
    CompletionRecord first;
    CompletionRecord second;
    service->holdReplies();
    twitter->setImage(picture(32, 24));
    twitter->setCompletionBlock(first.block());
    twitter->uploadImage(twitter->image(), "first caption");
    ASSERT_TRUE(waitFor([&] { return service->isHoldingAReply(); })) << service->log();

    // The next run replaces the image, the blocks and the metadata.
    twitter->setImage(picture(64, 48));
    twitter->setCompletionBlock(second.block());
    twitter->setUploadBlock([](const gfx::ImageRef&, const std::string&) {});
    manager->setMetadataForCurrentImage(fnd::Value::dictionary({{"{GPS}", fnd::Value::dictionary()}}));
    service->releaseReplies();

    ASSERT_TRUE(waitFor([&] { return first.count() == 1 && !alertMessage().empty(); })) << service->log();
    EXPECT_TRUE(first.calls()[0].success);
    EXPECT_EQ(second.count(), 0u);
    const auto updates = service->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].body,
              "status=" + encodedURLParameterString(std::string("first caption ") + TwitterFakeService::kPhotoLink));
    const std::string media = part(service->uploadBody(), "media");
    const auto sent = gfx::decodeImage(std::span(reinterpret_cast<const uint8_t*>(media.data()), media.size()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value().bitmap->width(), 32) << "the first run's picture";
    EXPECT_EQ(media.find("Exif"), std::string::npos) << "without the metadata set after it started";
}

TEST_F(TwitterUploadTest, NoSecretTokenOrKeyReachesTheLog)
{
    testing_support::LogCapture log;
    CompletionRecord good;
    ASSERT_TRUE(uploadAndWait(good, "fine")) << service->log();
    service->failNextCall(401);
    CompletionRecord refused;
    ASSERT_TRUE(uploadAndWait(refused, "refused")) << service->log();
    twitter->tweetMessage("a tweet");
    ASSERT_TRUE(waitFor([&] { return service->requestsTo("/1/friendships/create.json").size() == 1; }));
    for (const char* secret : {TwitterFakeService::kConsumerSecret, TwitterFakeService::kAccessTokenSecret,
                               TwitterFakeService::kImageHostKey, "oauth_signature", "oauth_token="})
        EXPECT_FALSE(log.contains(secret)) << secret << " in:\n" << log.text();
}

}  // namespace
