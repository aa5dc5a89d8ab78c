#include "NetworkTestSupport.h"

#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

namespace {

using namespace network_test;

// A streamed body whose request declares a Content-Length goes out as that
// many bytes, not in chunks.
TEST(StreamDeclaredLengthTest, AStreamedBodyIsSentAsItsDeclaredLength)
{
    std::string content(200 * 1024 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 253);
    struct Case {
        const char* name;
        uint64_t declared;
        bool fails;
    };
    const Case cases[] = {
        {"all of it", content.size(), false},
        {"a prefix", 1000, false},
        {"none", 0, false},
        {"more than the stream holds", content.size() + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message =
            net::HTTPMessage::request("POST", url("http://127.0.0.1:" + std::to_string(nginx().http) + "/echo"));
        ASSERT_TRUE(message);
        message->setHeaderField("Content-Length", std::to_string(c.declared));
        auto stream = net::HTTPReadStream::create(std::move(message.value()),
                                                  fnd::InputStream::withData({content.begin(), content.end()}));
        stream->setProxy(net::ProxyEntry::direct());
        Outcome outcome = run(stream);
        if (c.fails) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, net::kKestrovaNetworkErrorDomain);
            EXPECT_NE(outcome.error->localizedDescription().find("before its Content-Length"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(outcome.ended) << (outcome.error ? outcome.error->localizedDescription() : "");
        EXPECT_EQ(outcome.status(), 200);
        EXPECT_EQ(outcome.body, content.substr(0, c.declared));
        EXPECT_EQ(outcome.bodyBytesWritten, c.declared);
    }
}

}  // namespace
