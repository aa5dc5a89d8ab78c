// The caption form's Tumblr credentials check against a canned loopback
// server.

#include "ShareManager/UI/ImageServicePreUploadingViewController.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using Form = ImageServicePreUploadingViewController;

constexpr const char* kPassword = "s3cret pass&word";

std::string reply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
}

std::string useHost(int port)
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    testing_support::writeSettingsFile("tumblr_web_host = " + host + "\n");
    return host;
}

TEST(TumblrCredentialsTest, TheRepliesTextDecides)
{
    auto server = testing_support::PythonResponder::start("canned");
    ASSERT_TRUE(server);
    useHost(server->port);
    struct Case {
        const char* body;
        bool accepted;
    } cases[] = {{"Invalid credentials.", false}, {"<tumblr><user name=\"kestrel\"/></tumblr>", true}};
    testing_support::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        testing_support::writeTextFile(server->folder + "/reply_api_authenticate", reply(c.body));
        EXPECT_EQ(Form::tumblrCredentialsOkForEmail("kestrel@example.test", kPassword), c.accepted);
    }
    std::ifstream file(server->folder + "/requests");
    const std::string heads(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(heads.rfind("POST /api/authenticate HTTP/1.1\r\n", 0), 0u) << heads;
    EXPECT_EQ(heads.find(kPassword), std::string::npos);
    EXPECT_FALSE(log.contains("s3cret"));
    testing_support::writeSettingsFile("");
}

TEST(TumblrCredentialsTest, NoAnswerIsNo)
{
    testing_support::RefusingLoopbackPort refusing;
    useHost(refusing.port());
    testing_support::LogCapture log;
    EXPECT_FALSE(Form::tumblrCredentialsOkForEmail("kestrel@example.test", kPassword));
    EXPECT_TRUE(log.contains("the Tumblr credentials check got no answer"));
    EXPECT_FALSE(log.contains("s3cret"));
    testing_support::writeSettingsFile("");
}

}  // namespace
