#include "PostcardOrderTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "postcard/json/PC_JSONDecoder.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCCurrencyFormatter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace postcard_test;
using testing_support::PostcardFakeService;
using Paths = std::vector<std::string>;

namespace {

constexpr const char* kPhotoFailed = "Your photo could not be uploaded. Please try again.";
constexpr const char* kAvatarFailed = "Your avatar could not be uploaded. Please try again.";
constexpr const char* kDefaultReason = "An error has occurred. Please try again.";

struct Script {
    std::string path;
    std::string json;        // a reply, or
    std::string fault = "";  // a fault
};

struct OrderCase {
    std::string name;
    bool photoUploaded = true;
    bool profilePhoto = false;
    bool verification = true;
    std::optional<std::string> billing;  // the /billing/info reply; the fake's own when none
    std::vector<Script> scripts;
    Paths paths;
    int code = 0;  // 0: the postcard went through
    std::string title = "";
    std::string reason = "";
};

using PostcardOrder = PostcardOrderTest;

// The JSON text of a field as a tree, so that key order does not count.
fnd::Value tree(const std::string& json)
{
    return PC_JSONDecoder::decoder()
        ->objectWithUTF8String(json.data(), json.size())
        .value_or(fnd::Value("undecodable"));
}

TEST_F(PostcardOrder, EachStepGoesOnOrFailsWithItsError)
{
    const OrderCase cases[] = {
        {"photo uploaded, no profile photo, nothing to buy", true, false, true, {}, {}, {"/postcard"}},
        {"first upload fails, second succeeds",
         false,
         false,
         true,
         {},
         {{"/photo", R"({"result": "error"})"}},
         {"/photo", "/photo", "/postcard"}},
        {"both uploads fail",
         false,
         false,
         true,
         {},
         {{"/photo", R"({"result": "error"})"}, {"/photo", R"({"result": "ok"})"}},
         {"/photo", "/photo"},
         100,
         "We're Sorry",
         kPhotoFailed},
        {"profile photo uploads fail twice",
         true,
         true,
         true,
         {},
         {{"/photo", "", "reset"}, {"/photo", R"({"result": "error"})"}},
         {"/photo", "/photo"},
         101,
         "We're Sorry",
         kAvatarFailed},
        {"profile photo uploaded on the second attempt",
         true,
         true,
         true,
         {},
         {{"/photo", R"({"result": "error"})"}},
         {"/photo", "/photo", "/postcard"}},
        {"payment refused with a message",
         true,
         false,
         true,
         kNeedsCredits,
         {{"/billing/process", R"({"result": "error", "message": "Card declined"})"}},
         {"/billing/process"},
         101,
         "Correction(s) Needed",
         "Card declined"},
        {"payment refused without a message",
         true,
         false,
         true,
         kNeedsCredits,
         {{"/billing/process", R"({"result": "error"})"}},
         {"/billing/process"},
         101,
         "We're Sorry",
         kDefaultReason},
        {"payment request fails",
         true,
         false,
         true,
         kNeedsCredits,
         {{"/billing/process", "", "reset"}},
         {"/billing/process"},
         101,
         "We're Sorry",
         kDefaultReason},
        {"payment accepted", true, false, true, kNeedsCredits, {}, {"/billing/process", "/postcard"}},
        {"credits needed is a list",
         true,
         false,
         true,
         R"({"result": "ok", "credits_needed_to_buy": [0]})",
         {},
         {"/billing/process", "/postcard"}},
        {"credits needed is an object",
         true,
         false,
         true,
         R"({"result": "ok", "credits_needed_to_buy": {"n": 0}})",
         {},
         {"/billing/process", "/postcard"}},
        {"credits needed is numeric text",
         true,
         false,
         true,
         R"({"result": "ok", "credits_needed_to_buy": "0"})",
         {},
         {"/postcard"}},
        {"postcard refused with a message",
         true,
         false,
         true,
         {},
         {{"/postcard", R"({"result": "error", "message": "Bad address"})"}},
         {"/postcard"},
         102,
         "Correction(s) Needed",
         "Bad address"},
        {"postcard request reset after it was sent",
         true,
         false,
         true,
         {},
         {{"/postcard", "", "reset"}},
         {"/postcard"},
         kPCOrderMayHaveBeenPlacedError,
         "Order Not Confirmed",
         "Your order was sent, but its confirmation did not arrive, so it may have been placed. Please check your "
         "e-mail for the order's confirmation before you order this card again."},
        {"no verification stored", false, false, false, {}, {}, {}, 100, "We're Sorry", kPhotoFailed},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.photoUploaded)
            uploadPhotoFirst();
        if (c.profilePhoto)
            selectProfilePhotoFirst();
        fetchBilling(c.billing);
        screen->card = testCard();
        for (const Script& script : c.scripts) {
            if (script.fault.empty())
                service->enqueueJSON(script.path, script.json);
            else
                service->enqueueFault(script.path, script.fault);
        }
        if (!c.verification)
            session->updateVerification(std::nullopt);
        EXPECT_EQ(runOrder(), c.paths);
        if (c.code == 0) {
            EXPECT_EQ(screen->processed, 1);
            EXPECT_TRUE(screen->errors.empty());
        } else {
            ASSERT_EQ(screen->errors.size(), 1u);
            EXPECT_EQ(screen->processed, 0);
            const fnd::Error& error = screen->errors[0];
            EXPECT_EQ(error.domain, kPCOrderErrorDomain);
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.localizedDescription(), c.title);
            EXPECT_EQ(error.userInfo[fnd::Error::kLocalizedFailureReasonKey].string(), c.reason);
        }
        TearDown();
    }
}

TEST_F(PostcardOrder, APaymentMadeIsNotAskedForAgain)
{
    uploadPhotoFirst();
    fetchBilling(kNeedsCredits);
    service->enqueueFault("/postcard", "reset");
    EXPECT_EQ(runOrder(), (Paths{"/billing/process", "/postcard"}));
    ASSERT_EQ(screen->errors.size(), 1u);
    screen->errors.clear();
    EXPECT_EQ(runOrder(), (Paths{"/postcard"}));
    EXPECT_EQ(screen->processed, 1);
}

TEST_F(PostcardOrder, RequestsCarryTheOrderTheCardAndThePostcard)
{
    order->setRecipients(fnd::Value::array(
        {recipient("United States"), recipient("UNITED STATES"), recipient(""), recipient("Canada")}));
    EXPECT_EQ(order->numberOfRecipients(), 4u);
    EXPECT_TRUE(order->recipientAtIndex(4).isNull());
    const fnd::Value expectedOrder = tree(R"({"items":[{"product_id":3,"international_count":1,"total_count":4}]})");
    selectProfilePhotoFirst();
    uploadPhotoFirst();
    fetchBilling(kNeedsCredits);
    EXPECT_EQ(tree(service->requestsTo("/billing/info").at(0).fields().at("order")), expectedOrder);

    for (const bool withCard : {true, false}) {
        SCOPED_TRACE(withCard ? "with a card" : "without a card");
        screen->card = withCard ? testCard() : fnd::Value();
        service->enqueueJSON("/billing/process", R"({"result": "error"})");
        runOrder();
        const auto fields = service->requestsTo("/billing/process").back().fields();
        EXPECT_EQ(fields.at("mode"), "live");
        EXPECT_EQ(fields.at("action"), "process");
        EXPECT_EQ(fields.at("total_confirm"), "0.99");
        EXPECT_EQ(tree(fields.at("order")), expectedOrder);
        for (const char* key : {"ccnum", "expiry", "cvv", "zip"})
            EXPECT_EQ(fields.count(key), withCard ? 1u : 0u) << key;
        if (withCard) {
            EXPECT_EQ(fields.at("ccnum"), "4111111111111111");
        }
        screen->errors.clear();
    }

    screen->card = testCard();
    runOrder();
    ASSERT_EQ(screen->processed, 1);
    const auto fields = service->requestsTo("/postcard").at(0).fields();
    EXPECT_EQ(fields.at("count"), "4");
    EXPECT_EQ(fields.at("ref"), *photos->firstPhotoReference());
    EXPECT_EQ(fields.at("profile_photo_ref"), *avatars->avatarReferenceForSelectedIdentifier());
    EXPECT_EQ(fields.count("message"), 0u);
    EXPECT_TRUE(order->hasAvatar());
}

TEST_F(PostcardOrder, ThePresetMessageGoesWithThePostcard)
{
    config->setMessage("Greetings from the lake");
    uploadPhotoFirst();
    fetchBilling({});
    runOrder();
    EXPECT_EQ(service->requestsTo("/postcard").at(0).fields().at("message"), "Greetings from the lake");
    EXPECT_FALSE(order->hasAvatar());
}

TEST_F(PostcardOrder, BillingInformationAndItsFailure)
{
    fetchBilling({});
    EXPECT_TRUE(order->hasBillingInfo());
    EXPECT_TRUE(order->hasEnoughCredits());
    EXPECT_EQ(order->numberOfCredits(), 3);
    EXPECT_EQ(order->numberOfCreditsUsed(), 1);
    EXPECT_EQ(order->creditCardStringRepresentation(), "4242");
    EXPECT_EQ(order->stringRepresentationOfTotal(true), "$0.99");

    int failures = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        PCOrderManagerDidFailRetrievingBillingInfoNotification, nullptr, [&](const auto&) { ++failures; });
    service->enqueueFault("/billing/info", "reset");
    order->retrieveAccountOrderInformation();
    ASSERT_TRUE(waitFor([&] { return failures == 1; })) << service->log();
    EXPECT_TRUE(order->billingInfo().isNull());
    EXPECT_FALSE(order->hasBillingInfo());
    EXPECT_TRUE(order->hasEnoughCredits());
    EXPECT_EQ(order->creditCardStringRepresentation(), "");

    order->clearOrderProcessData();
    EXPECT_EQ(order->numberOfRecipients(), 0u);
}

TEST(PostcardCurrency, DollarsInTheUSConventions)
{
    const struct {
        double value;
        const char* withSymbol;
        const char* without;
    } cases[] = {{0.99f, "$0.99", "0.99"},
                 {1234.5, "$1,234.50", "1,234.50"},
                 {0, "$0.00", "0.00"},
                 {1234567.891, "$1,234,567.89", "1,234,567.89"},
                 {999.995, "$1,000.00", "1,000.00"},
                 {-2.5, "-$2.50", "-2.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PCCurrencyFormatter::stringFromDollars(c.value, true), c.withSymbol);
        EXPECT_EQ(PCCurrencyFormatter::stringFromDollars(c.value, false), c.without);
    }
}

TEST_F(PostcardOrder, ThePriceComesFromTheConfiguration)
{
    EXPECT_EQ(order->stringRepresentationOfPrice(true), "$0.99");
    EXPECT_EQ(order->stringRepresentationOfPrice(false), "0.99");
    config->updatePrice(1234.5);
    EXPECT_EQ(order->stringRepresentationOfPrice(true), "$1,234.50");
}

TEST_F(PostcardOrder, NoLogLineHoldsTheCardTheVerificationOrThePicture)
{
    testing_support::LogCapture capture;
    fetchBilling(kNeedsCredits);
    screen->card = testCard();
    runOrder();
    ASSERT_EQ(screen->processed, 1);
    const auto photo = *photos->firstFinalAsset();
    const std::string photoStart(photo.begin() + 20, photo.begin() + 40);
    for (const std::string& line : capture.lines()) {
        for (const char* secret : {"4111111111111111", "737", PostcardFakeService::kIssuedVerification})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find(photoStart), std::string::npos);
        EXPECT_LT(line.size(), 2000u);
    }
}

}  // namespace
