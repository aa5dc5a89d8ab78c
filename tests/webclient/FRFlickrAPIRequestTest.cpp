#include "RLHTTPTestSupport.h"

#include "webclient/FRFlickrAPIRequest.h"
#include "webclient/FRFlickrHelpers.h"
#include "webclient/FRXMLMapper.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UUID.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {
// The support's names are opened in this file's own namespace, not for the
// files compiled after it in a batch, which have a support of their own.
namespace flickr_api_request_test {

using namespace rlhttp_test;

constexpr const char* kFlickrKey = "9a0554259914a86fb9e7eb014e4e5d52";
constexpr const char* kFlickrSecret = "000005fab4534d05";
constexpr const char* kRequestTokenSecret = "RS";

// The fake Flickr service (fake_flickr.py) over HTTPS with the kit's CA.
struct FakeFlickr {
    FakeFlickr()
    {
        folder = testing_support::makeWorldReadableFolder("fake-flickr");
        process = testing_support::startPythonOnFreePort(
            testing_support::fixturePath("webclient/fake_flickr.py"),
            {folder, testing_support::testCertificatesFolder(), kFlickrKey, kFlickrSecret, kRequestTokenSecret},
            folder + "/fake.log", port);
        if (!process)
            throw std::runtime_error("cannot start the fake Flickr service");
    }
    std::string root() const { return "https://127.0.0.1:" + std::to_string(port); }
    std::string saved(const std::string& name) const
    {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }

    int port = 0;
    std::string folder;
    std::unique_ptr<testing_support::ServerProcess> process;
};

FakeFlickr& fakeFlickr()
{
    static FakeFlickr server;
    return server;
}

class FlickrRecorder : public FRFlickrAPIRequestDelegate {
public:
    void flickrAPIRequestDidCompleteWithResponse(FRFlickrAPIRequest&, const fnd::Value& rsp) override
    {
        told.push_back("complete");
        response = rsp;
    }
    void flickrAPIRequestDidFailWithError(FRFlickrAPIRequest&, const fnd::Error& failure) override
    {
        told.push_back("fail");
        error = failure;
    }
    void flickrAPIRequestImageUploadSentBytes(FRFlickrAPIRequest& request, uint64_t sent, uint64_t total) override
    {
        progress.emplace_back(sent, total);
        if (request.uploadTempFilename()) {
            struct stat status {};
            if (::stat(request.uploadTempFilename()->c_str(), &status) == 0)
                modesSeen.push_back(status.st_mode & 0777);
        }
    }
    bool respondsToFlickrAPIRequestDidObtainOAuthRequestToken() const override { return answersOAuth; }
    void flickrAPIRequestDidObtainOAuthRequestToken(FRFlickrAPIRequest&, const std::string& token,
                                                    const std::string& secret) override
    {
        told.push_back("request token " + token + " " + secret);
    }
    bool respondsToFlickrAPIRequestDidObtainOAuthAccessToken() const override { return answersOAuth; }
    void flickrAPIRequestDidObtainOAuthAccessToken(FRFlickrAPIRequest&, const std::string& token,
                                                   const std::string& secret, const std::string& fullName,
                                                   const std::string& userName, const std::string& nsid) override
    {
        told.push_back("access token " + token + " " + secret + " " + fullName + " " + userName + " " + nsid);
    }

    std::vector<std::string> told;
    fnd::Value response;
    std::optional<fnd::Error> error;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    std::vector<unsigned> modesSeen;
    bool answersOAuth = true;
};

// Gives a first part of the image, then fails.
class FailingImageStream final : public fnd::InputStream {
public:
    bool open() override
    {
        status_ = Status::Open;
        return true;
    }
    ssize_t read(uint8_t* buffer, size_t maxLength) override
    {
        if (reads_++ == 0) {
            std::fill_n(buffer, std::min<size_t>(maxLength, 1000), 'i');
            return static_cast<ssize_t>(std::min<size_t>(maxLength, 1000));
        }
        status_ = Status::Error;
        error_ = fnd::Error::make("test", 5, "the disk went away");
        return -1;
    }
    bool hasBytesAvailable() const override { return status_ == Status::Open; }
    void close() override { status_ = Status::Closed; }

private:
    int reads_ = 0;
};

class FRFlickrAPIRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = fakeFlickr().root();
        testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() +
                                           "/ca.pem\n"
                                           "flickr_rest_endpoint = " +
                                           root + "/services/rest/\n" + "flickr_upload_endpoint = " + root +
                                           "/services/upload/\n" + "flickr_web_root = " + root + "\n");
        context = std::make_shared<FRFlickrAPIContext>(kFlickrKey, kFlickrSecret);
        request = std::make_shared<FRFlickrAPIRequest>(context);
        request->setDelegate(recorder);
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }

    bool runToEnd()
    {
        return runUntil([this] { return !recorder->told.empty(); });
    }
    std::vector<std::string> uploadFilesLeft() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(fnd::Paths::temporaryDirectory())) {
            if (entry.path().filename().string().starts_with(FRUploadTempFilenamePrefix))
                left.push_back(entry.path().string());
        }
        return left;
    }
    std::string writeImage(size_t size) const
    {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 31) % 256);
        const std::string path = testing_support::makeTempFolder("image") + "/photo.jpg";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::shared_ptr<FRFlickrAPIContext> context;
    std::shared_ptr<FRFlickrAPIRequest> request;
    std::shared_ptr<FlickrRecorder> recorder = std::make_shared<FlickrRecorder>();
};

TEST_F(FRFlickrAPIRequestTest, EveryReplyEndsInOneDelegateMessage)
{
    struct Case {
        const char* frob;
        std::string domain;
        int64_t code;  // 0: completed
        std::optional<std::string> reason;
    };
    const std::string library(FRFlickrAPIRequestErrorDomain);
    const Case cases[] = {
        {"good", "", 0, std::nullopt},
        {"expired", "com.flickr", 98, "Invalid auth token"},
        {"empty", library, FRFlickrAPIRequestFaultyXMLResponseError, std::nullopt},
        {"garbage", library, FRFlickrAPIRequestFaultyXMLResponseError, std::nullopt},
        {"clash", library, FRFlickrAPIRequestFaultyXMLResponseError, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frob);
        recorder->told.clear();
        testing_support::LogCapture log;
        ASSERT_TRUE(request->callAPIMethodWithGET("flickr.auth.getToken", {{"frob", c.frob}}));
        ASSERT_TRUE(runToEnd());
        settle();
        ASSERT_EQ(recorder->told.size(), 1u);
        if (c.code == 0) {
            ASSERT_EQ(recorder->told[0], "complete") << recorder->error->localizedDescription();
            EXPECT_EQ(recorder->response["stat"].string(), "ok");
            EXPECT_EQ(textContent(recorder->response["auth"]["token"]), "T");
            continue;
        }
        ASSERT_EQ(recorder->told[0], "fail");
        EXPECT_EQ(recorder->error->domain, c.domain);
        EXPECT_EQ(recorder->error->code, c.code);
        const fnd::Value* reason = recorder->error->userInfo.find(FRFailureReasonKey);
        EXPECT_EQ(reason ? std::optional<std::string>(reason->string()) : std::nullopt, c.reason);
    }
    EXPECT_TRUE(recorder->progress.empty()) << "a GET reports no upload progress";
}

TEST_F(FRFlickrAPIRequestTest, APostSendsTheSignedQueryAsAForm)
{
    ASSERT_TRUE(request->callAPIMethodWithPOST("flickr.test.echo", {{"text", "a b&c=d"}}));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(recorder->told, std::vector<std::string>{"complete"})
        << (recorder->error ? recorder->error->localizedDescription() : "");
    EXPECT_EQ(recorder->response["post"]["method"].string(), "flickr.test.echo");
    EXPECT_EQ(recorder->response["post"]["content_type"].string(), RLHTTPRequestWWWFormURLEncodedContentType);
}

TEST_F(FRFlickrAPIRequestTest, AnUploadStreamsTheMultipartBodyByteForByte)
{
    context->setAuthToken("TOKEN");
    const FRFlickrAPIContext::Arguments arguments{{"is_public", "0"}, {"title", "Sunset"}, {"description", "d"}};
    const std::string imagePath = writeImage(300 * 1024 + 5);
    const std::string image = fnd::FileManager::readTextFile(imagePath).value();
    for (const char* name : {"photo.jpg", ""}) {
        SCOPED_TRACE(name);
        recorder->told.clear();
        recorder->progress.clear();
        ASSERT_TRUE(request->uploadImageStream(fnd::InputStream::withFile(imagePath), name, "image/jpeg", arguments));
        ASSERT_TRUE(request->uploadTempFilename());
        struct stat status {};
        ASSERT_EQ(::stat(request->uploadTempFilename()->c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(recorder->told, std::vector<std::string>{"complete"})
            << (recorder->error ? recorder->error->localizedDescription() : "");
        EXPECT_EQ(textContent(recorder->response["photoid"]), "1234");
        EXPECT_TRUE(uploadFilesLeft().empty());

        const std::string fields = fakeFlickr().saved("upload.fields");
        const std::string prefix = "Content-Type: multipart/form-data; boundary=";
        ASSERT_TRUE(fields.starts_with(prefix)) << fields;
        const std::string boundary = fields.substr(prefix.size(), 36);
        EXPECT_TRUE(fnd::UUID::fromString(boundary)) << boundary;
        const std::string body = fakeFlickr().saved("upload.body");
        EXPECT_NE(fields.find("Content-Length: " + std::to_string(body.size()) + "\n"), std::string::npos) << fields;

        std::string expected;
        for (const auto& [field, value] : context->signedArgumentComponentsFromArguments(arguments, false)) {
            expected +=
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n" + value + "\r\n";
        }
        std::string filename = name;
        if (filename.empty()) {
            const std::string marker = "name=\"photo\"; filename=\"";
            filename = body.substr(body.find(marker) + marker.size(), 36);
            EXPECT_TRUE(fnd::UUID::fromString(filename)) << filename;
        }
        expected += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + filename +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n" + image + "\r\n--" + boundary + "--";
        EXPECT_TRUE(body == expected) << "the body differs from the expected multipart body";

        ASSERT_FALSE(recorder->progress.empty());
        for (const auto& [sent, total] : recorder->progress)
            EXPECT_EQ(total, body.size());
        EXPECT_EQ(recorder->progress.back().first, body.size());
        for (unsigned mode : recorder->modesSeen)
            EXPECT_EQ(mode, 0600u);
    }
}

TEST_F(FRFlickrAPIRequestTest, TheUploadFileIsGoneAtEveryEnd)
{
    context->setAuthToken("TOKEN");
    const std::string imagePath = writeImage(64 * 1024);
    const std::string library(FRFlickrAPIRequestErrorDomain);
    struct Case {
        const char* title;
        std::string domain;
        int64_t code;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"error", "com.flickr", 5, "Filetype was not recognised"},
        {"reset", library, FRFlickrAPIRequestConnectionError, "Network connection error"},
        {"silent", library, FRFlickrAPIRequestTimeoutError, "Request timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        recorder->told.clear();
        std::filesystem::remove(fakeFlickr().folder + "/upload.body");
        ManualClockScope clock;
        ASSERT_TRUE(request->uploadImageStream(fnd::InputStream::withFile(imagePath), "p.jpg", "image/jpeg",
                                               {{"title", c.title}}));
        ASSERT_TRUE(runUntil(
            [&] { return !recorder->told.empty() || std::filesystem::exists(fakeFlickr().folder + "/upload.body"); }));
        if (c.code == FRFlickrAPIRequestTimeoutError) {
            // The whole body is with the server, which stays silent.
            clock.advanceSeconds(12);
        }
        ASSERT_TRUE(runUntil([&] { return !recorder->told.empty(); }));
        ASSERT_EQ(recorder->told, std::vector<std::string>{"fail"});
        EXPECT_EQ(recorder->error->domain, c.domain);
        EXPECT_EQ(recorder->error->code, c.code);
        EXPECT_EQ(recorder->error->userInfo[FRFailureReasonKey].string(), c.reason.value_or(""));
        EXPECT_TRUE(uploadFilesLeft().empty());
        EXPECT_FALSE(request->isRunning());
    }

    {
        SCOPED_TRACE("an image stream failing mid-read");
        recorder->told.clear();
        testing_support::LogCapture log;
        ASSERT_TRUE(request->uploadImageStream(std::make_unique<FailingImageStream>(), "p.jpg", "image/jpeg", {}));
        EXPECT_TRUE(request->isRunning());
        EXPECT_FALSE(request->uploadImageStream(fnd::InputStream::withFile(imagePath), "p.jpg", "image/jpeg", {}));
        EXPECT_TRUE(recorder->told.empty()) << "told on the next turn, not inside the start";
        EXPECT_TRUE(uploadFilesLeft().empty());
        settle();
        ASSERT_EQ(recorder->told, std::vector<std::string>{"fail"});
        EXPECT_EQ(recorder->error->code, FRFlickrAPIRequestUnknownError);
        EXPECT_EQ(recorder->error->userInfo[FRFailureReasonKey].string(), "Unknown error");
        EXPECT_TRUE(log.contains("the disk went away")) << log.text();
        settle();
        EXPECT_EQ(recorder->told.size(), 1u);
    }
    {
        SCOPED_TRACE("cancel");
        recorder->told.clear();
        ASSERT_TRUE(request->uploadImageStream(fnd::InputStream::withFile(imagePath), "p.jpg", "image/jpeg",
                                               {{"title", "silent"}}));
        EXPECT_EQ(uploadFilesLeft().size(), 1u);
        request->cancel();
        EXPECT_TRUE(uploadFilesLeft().empty());
        fnd::RunLoop::current().runUntil([] { return false; }, 0.2);
        EXPECT_TRUE(recorder->told.empty());
    }
    {
        SCOPED_TRACE("no token");
        context->setAuthToken("");
        EXPECT_FALSE(request->uploadImageStream(fnd::InputStream::withFile(imagePath), "p.jpg", "image/jpeg", {}));
        EXPECT_TRUE(uploadFilesLeft().empty());
    }
}

TEST_F(FRFlickrAPIRequestTest, OAuthTokenCallsReachTheirMessages)
{
    ASSERT_TRUE(request->fetchOAuthRequestTokenWithCallbackURL(*fnd::URL::parse("kestrova://flickr/callback")));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder->told, std::vector<std::string>{"request token RT RS"});

    recorder->told.clear();
    context->setOAuthToken("RT");
    context->setOAuthTokenSecret(kRequestTokenSecret);
    ASSERT_TRUE(request->fetchOAuthAccessTokenWithRequestToken("RT", "V"));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder->told, std::vector<std::string>{"access token AT AS Full%20Name U N"});

    recorder->told.clear();
    ASSERT_TRUE(request->fetchOAuthAccessTokenWithRequestToken("RT", "lacking"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(recorder->told, std::vector<std::string>{"fail"});
    EXPECT_EQ(recorder->error->code, FRFlickrAPIRequestOAuthError);
    EXPECT_EQ(recorder->error->userInfo[FRFlickrAPIRequestOAuthErrorUserInfoKey].string(), "fullname=F");

    context->setOAuthToken("");
    context->setOAuthTokenSecret("");
    recorder->told.clear();
    recorder->answersOAuth = false;
    testing_support::LogCapture log;
    ASSERT_TRUE(request->fetchOAuthRequestTokenWithCallbackURL(*fnd::URL::parse("kestrova://flickr/callback")));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(recorder->told, std::vector<std::string>{"fail"});
    EXPECT_EQ(recorder->error->code, FRFlickrAPIRequestOAuthError);
    EXPECT_NE(recorder->error->userInfo[FRFlickrAPIRequestOAuthErrorUserInfoKey].string().find("oauth_token=RT"),
              std::string::npos);
    EXPECT_EQ(log.count("Delegate must implement"), 1u) << log.text();
}

TEST_F(FRFlickrAPIRequestTest, ASecondCallWhileOneRunsIsRefused)
{
    ASSERT_TRUE(request->callAPIMethodWithGET("flickr.auth.getToken", {{"frob", "good"}}));
    EXPECT_FALSE(request->callAPIMethodWithGET("flickr.auth.getToken", {{"frob", "expired"}}));
    EXPECT_FALSE(request->callAPIMethodWithPOST("flickr.test.echo"));
    ASSERT_TRUE(runToEnd());
    settle();
    EXPECT_EQ(recorder->told, std::vector<std::string>{"complete"});
}

}  // namespace flickr_api_request_test
}  // namespace
