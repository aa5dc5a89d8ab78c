// The order's last request failing in each way a service fails: what the
// user reads, and the one log line that names the host, the path and the
// cause, with nothing secret in it.

#include "PostcardOrderTestSupport.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/RequestFaults.h"
#include "support/loopback/UnreachableHost.h"

#include "postcard/session/PCOrderManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace postcard_test;
using testing_support::PostcardFakeService;

namespace {

using PostcardOrderFailureLog = PostcardOrderTest;

constexpr const char* kTryAgain = "An error has occurred. Please try again.";
constexpr const char* kMayHaveBeenPlaced =
    "Your order was sent, but its confirmation did not arrive, so it may have been placed. Please check your e-mail "
    "for the order's confirmation before you order this card again.";

TEST_F(PostcardOrderFailureLog, EachFailureIsToldAndLoggedOnceWithItsHostPathAndCause)
{
    using enum testing_support::RequestFault;
    const struct {
        const char* name;
        testing_support::RequestFault fault;
        int code;
        const char* reason;
        const char* cause;  // a part of the log line's cause
    } cases[] = {
        // Nothing went out: ordering again is safe.
        {"unreachable host", Unreachable, 102, kTryAgain, "(NSURLErrorDomain -1003"},
        {"refused connection", Refused, 102, kTryAgain, "(NSURLErrorDomain -1004"},
        // The order went out and its answer was lost.
        {"a reply that stops mid-body", CutMidBody, kPCOrderMayHaveBeenPlacedError, kMayHaveBeenPlaced,
         "(NSURLErrorDomain -1005"},
        {"HTTP 500", ServerError, kPCOrderMayHaveBeenPlacedError, kMayHaveBeenPlaced,
         "HTTP status 500, the reply is not JSON"},
        {"a reply that is not JSON", Unreadable, kPCOrderMayHaveBeenPlacedError, kMayHaveBeenPlaced,
         "the reply is not JSON"},
    };
    const testing_support::RefusingLoopbackPort refusing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        uploadPhotoFirst();
        fetchBilling({});  // credits cover it: the postcard request is the only one left
        std::optional<testing_support::UnreachableHostNames> unreachable;
        std::string host = service->host();
        switch (c.fault) {
        case Unreachable:
            unreachable.emplace();
            host = testing_support::UnreachableHostNames::kHost;
            break;
        case Refused: host = "127.0.0.1:" + std::to_string(refusing.port()); break;
        case CutMidBody:
            service->enqueue("/postcard", scriptedReply(R"({"result": "ok", "padding": "xxxxxxxxxxxxxxxx"})", "cut"));
            break;
        case ServerError:
            service->enqueue("/postcard",
                             scriptedReply("<html><body>Internal Server Error</body></html>", "", 500, "text/html"));
            break;
        case Unreadable:
            service->enqueue("/postcard", scriptedReply("Thank you for your order!", "", 200, "text/plain"));
        }
        if (host != service->host())
            testing_support::writeSettingsFile(service->settingsText() + "postcard_api_host = " + host + "\n");
        const size_t ordersBefore = service->requestsTo("/postcard").size();

        testing_support::LogCapture log;
        order->beginOrderProcess();
        ASSERT_TRUE(waitFor([&] { return screen->finished(); })) << service->log();
        ASSERT_EQ(screen->errors.size(), 1u);
        EXPECT_EQ(screen->errors[0].code, c.code);
        EXPECT_EQ(screen->errors[0].userInfo[fnd::Error::kLocalizedFailureReasonKey].string(), c.reason);
        EXPECT_EQ(order->mayHaveBeenOrderedAlready(), c.code == kPCOrderMayHaveBeenPlacedError);
        const bool reached = c.fault != Unreachable && c.fault != Refused;
        EXPECT_EQ(service->requestsTo("/postcard").size(), ordersBefore + (reached ? 1 : 0));

        EXPECT_EQ(log.count("Postcard request failed: "), 1u) << log.text();
        EXPECT_TRUE(log.contains("Postcard request failed: " + host + " /postcard: ")) << log.text();
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
        for (const char* secret : {PostcardFakeService::kIssuedVerification, PostcardFakeService::kApplicationKey,
                                   PostcardFakeService::kDeviceIdentifier})
            EXPECT_FALSE(log.contains(secret)) << secret << "\n" << log.text();
        TearDown();
    }
}

}  // namespace
