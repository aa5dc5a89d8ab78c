#include "PostcardOrderTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "postcard/session/PCConfigManager.h"

#include <gtest/gtest.h>

using namespace postcard_test;
using testing_support::PostcardFakeService;

namespace {

struct OrderBadReply {
    std::string name;
    PostcardFakeService::Reply reply;
};

// A reply of the right shape for the path, but with values of the wrong kinds.
std::string wrongTypes(const std::string& path)
{
    if (path == "/photo")
        return R"({"result": "ok", "ref": 7})";
    if (path == "/billing/info")
        return R"(["ok"])";
    return R"({"result": ["ok"], "message": {"text": "no"}})";
}

using PostcardOrderBadReplies = PostcardOrderTest;

TEST_F(PostcardOrderBadReplies, EachReachesItsErrorAndNothingIsLost)
{
    const struct {
        std::string path;
        int code;  // 0: the billing notification
    } paths[] = {{"/photo", 100}, {"/billing/info", 0}, {"/billing/process", 101}, {"/postcard", 102}};
    for (const auto& p : paths) {
        const OrderBadReply bad[] = {
            {"malformed JSON", scriptedReply(R"({"result": "ok", )")},
            {"a cut body",
             scriptedReply(R"({"result": "ok", "ref": "cut-ref", "padding": "xxxxxxxxxxxxxxxx"})", "cut")},
            {"wrong types", scriptedReply(wrongTypes(p.path))},
            {"500 with HTML", scriptedReply("<html><body>Internal Server Error</body></html>", "", 500, "text/html")},
            {"a reset", scriptedReply("", "reset")},
            {"a silent server", scriptedReply("", "hold")},
        };
        for (const OrderBadReply& b : bad) {
            SCOPED_TRACE(p.path + ", " + b.name);
            SetUp();
            // A silent server is given up on after a second; the steps before
            // and the retry have the usual time-out.
            const auto silenceLimit = [&](bool on) {
                if (b.reply.fault == "hold")
                    testing_support::writeSettingsFile(service->settingsText() +
                                                       (on ? "postcard_request_timeout = 1\n" : ""));
            };
            config->setMessage("Wish you were here");
            selectProfilePhotoFirst();
            const auto selected = avatars->selectedIdentifier();
            if (p.path != "/photo") {
                uploadPhotoFirst();
                service->enqueueJSON("/photo", R"({"result": "ok", "ref": "avatar-ref"})");
            }
            int billingFailures = 0;
            auto token =
                fnd::NotificationCenter::defaultCenter().observe(PCOrderManagerDidFailRetrievingBillingInfoNotification,
                                                                 nullptr, [&](const auto&) { ++billingFailures; });
            if (p.path == "/billing/info") {
                service->enqueue(p.path, b.reply);
                silenceLimit(true);
                order->retrieveAccountOrderInformation();
                ASSERT_TRUE(waitFor([&] { return billingFailures == 1; })) << service->log();
                silenceLimit(false);
                EXPECT_TRUE(order->billingInfo().isNull());
                fetchBilling({});  // the retry
                EXPECT_TRUE(order->hasBillingInfo());
                TearDown();
                continue;
            }
            fetchBilling(kNeedsCredits);
            service->enqueue(p.path, b.reply);
            if (p.path == "/photo")
                service->enqueue(p.path, b.reply);
            screen->card = testCard();
            silenceLimit(true);
            order->beginOrderProcess();
            ASSERT_TRUE(waitFor([&] { return screen->finished(); })) << service->log();
            silenceLimit(false);
            ASSERT_EQ(screen->errors.size(), 1u);
            // A postcard request that went out without an answer the client
            // can read may have been placed; only a readable refusal was not.
            const bool unconfirmed = p.path == "/postcard" && b.name != "wrong types";
            EXPECT_EQ(screen->errors[0].code, unconfirmed ? kPCOrderMayHaveBeenPlacedError : p.code);
            EXPECT_EQ(screen->errors[0].userInfo[fnd::Error::kLocalizedFailureReasonKey].string(),
                      unconfirmed ? "Your order was sent, but its confirmation did not arrive, so it may have been "
                                    "placed. Please check your e-mail for the order's confirmation before you "
                                    "order this card again."
                          : p.code == 100 ? "Your photo could not be uploaded. Please try again."
                                          : "An error has occurred. Please try again.");
            // Everything stays for the retry, which goes through.
            EXPECT_TRUE(photos->firstFinalAsset().has_value());
            EXPECT_EQ(avatars->selectedIdentifier(), selected);
            EXPECT_EQ(config->message(), "Wish you were here");
            screen->errors.clear();
            order->beginOrderProcess();
            ASSERT_TRUE(waitFor([&] { return screen->finished(); })) << service->log();
            EXPECT_EQ(screen->processed, 1);
            EXPECT_EQ(service->requestsTo("/postcard").back().fields().at("message"), "Wish you were here");
            EXPECT_EQ(billingFailures, 0);
            TearDown();
        }
    }
}

}  // namespace
