#include "FCURLConnectionTestSupport.h"

#include "facebook/transfers/FCURLConnectionBody.h"

#include "network/URLErrors.h"

#include <gtest/gtest.h>

namespace {

using namespace transfer_test;

class FCURLConnectionBadRepliesTest : public TransferTest {};

// Both of the client's transfers keep replies in memory: what a broken or
// hostile server sends must end them soundly, and the next one must work.
TEST_F(FCURLConnectionBadRepliesTest, BadRepliesEndBothTransfersSoundly)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = "/bad.png";
    const std::string serverError = "<html>the server failed</html>";
    enum class Client { Connection, Download };
    constexpr int64_t kAnyCode = 0;
    struct Case {
        const char* what;
        FacebookFakeService::Reply reply;
        std::optional<int64_t> errorCode;  // nothing: a reply; kAnyCode: the transport's own
        bool forDownload;                  // the download has the platform's time-out only
    } cases[] = {
        {"a body cut short", {.body = std::string(50000, 'c'), .cutAfter = 20000}, kAnyCode, true},
        {"a reset mid-body", {.body = std::string(50000, 'r'), .resetAfter = 20000}, kAnyCode, true},
        {"a server error", {.status = 500, .contentType = "text/html", .body = serverError}, std::nullopt, true},
        {"a held reply", {.hold = true}, net::kURLErrorTimedOut, false},
        {"a body without end",
         {.contentType = "image/png", .endless = true},
         net::kURLErrorDataLengthExceedsMaximum,
         true},
    };
    for (Client client : {Client::Connection, Client::Download}) {
        for (const Case& c : cases) {
            if (client == Client::Download && !c.forDownload)
                continue;
            SCOPED_TRACE(std::string(client == Client::Connection ? "connection: " : "download: ") + c.what);
            fake->script(name, path, c.reply);
            Outcome outcome = client == Client::Connection ? fetch(requestFor(fake->url(name, path), 1.0))
                                                           : downloadToEnd(fake->url(name, path));
            fake->releaseReplies(name, path);
            EXPECT_EQ(outcome.calls, 1);
            if (c.errorCode) {
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->domain, net::kURLErrorDomain);
                if (*c.errorCode != kAnyCode) {
                    EXPECT_EQ(outcome.error->code, *c.errorCode) << outcome.error->localizedDescription();
                }
                EXPECT_FALSE(outcome.data);
                EXPECT_FALSE(outcome.response);
            } else {
                ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
                EXPECT_EQ(text(*outcome.data), serverError);
                if (client == Client::Connection) {
                    ASSERT_TRUE(outcome.response);
                    EXPECT_EQ(outcome.response->statusCode(), 500);
                }
            }
            // Nothing of it is kept, and the next transfer works.
            EXPECT_FALSE(FCDataDiskCache::sharedCache()->dataForURL(*fnd::URL::parse(fake->url(name, path))));
            Outcome next = client == Client::Connection ? fetch(photoURL()) : downloadToEnd(photoURL());
            ASSERT_FALSE(next.error) << next.error->localizedDescription();
            EXPECT_EQ(next.data, FacebookFakeService::photoJPEG());
        }
    }
}

}  // namespace
