#include "FCURLConnectionTestSupport.h"

#include "support/LogCapture.h"

#include "network/URLErrors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace transfer_test;

class VTDownloadTest : public TransferTest {};

TEST_F(VTDownloadTest, EachDownloadEndsWithExactlyOneCallback)
{
    const std::string missingURL =
        fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kMissingPicturePath);
    const std::string resetURL =
        fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kResetPicturePath);
    const std::string heldURL = fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath);
    enum class Ends { Finished, Failed, Cancelled };
    enum class Cancel { Never, WhileRunning, AfterTheEnd };
    struct Case {
        const char* what;
        std::string url;
        Cancel cancel;
        Ends ends;
        std::string containing;  // in the data, when finished
    } cases[] = {
        {"a picture", photoURL(), Cancel::Never, Ends::Finished, text(FacebookFakeService::photoJPEG())},
        {"an error page", missingURL, Cancel::Never, Ends::Finished, "<html>"},
        {"a reset mid-body", resetURL, Cancel::Never, Ends::Failed, ""},
        {"cancelled while running", heldURL, Cancel::WhileRunning, Ends::Cancelled, ""},
        {"cancelled after finishing", photoURL(), Cancel::AfterTheEnd, Ends::Finished, ""},
        {"no address", "", Cancel::Never, Ends::Failed, ""},
        {"not an address", "http://[garbage", Cancel::Never, Ends::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome;
        auto download = VTDownload::downloadWithURL(c.url, recordDownloadInto(outcome));
        EXPECT_TRUE(download->info().isNull());
        download->start();
        EXPECT_EQ(outcome.calls, 0);  // never inside start
        if (c.cancel == Cancel::WhileRunning) {
            ASSERT_TRUE(runUntil([&] {
                return fake->heldReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath) ==
                    1;
            }));
            download->cancel();
            fake->releaseReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath);
        }
        ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; })) << fake->log();
        if (c.cancel == Cancel::AfterTheEnd)
            download->cancel();
        // Another download's end shows the loop turned past anything late.
        EXPECT_TRUE(downloadToEnd(photoURL()).data);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.cancelled, c.ends == Ends::Cancelled);
        EXPECT_EQ(outcome.error.has_value(), c.ends == Ends::Failed);
        EXPECT_EQ(outcome.data.has_value(), c.ends == Ends::Finished);
        if (outcome.data && !c.containing.empty()) {
            EXPECT_NE(text(*outcome.data).find(c.containing), std::string::npos);
        }
        if (c.url.empty() || c.url.starts_with("http://[")) {
            EXPECT_EQ(outcome.error->domain, net::kURLErrorDomain);
            EXPECT_EQ(outcome.error->code, net::kURLErrorBadURL);
        }
    }
}

TEST_F(VTDownloadTest, ACallbackThatRaisesIsNotCalledAgain)
{
    int calls = 0;
    auto download = VTDownload::downloadWithURL(
        photoURL(), [&](VTDownload&, const fnd::Data*, const std::optional<fnd::Error>&, bool) {
            ++calls;
            throw std::runtime_error("the callback failed");
        });
    testing_support::LogCapture log;  // the loop reports the raise
    download->start();
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    download->cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("the callback failed")) << log.text();
}

}  // namespace
