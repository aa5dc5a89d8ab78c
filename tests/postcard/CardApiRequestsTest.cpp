#include "PostcardServiceTestSupport.h"

#include "support/LogCapture.h"

#include "postcard/session/PCCardApiModel.h"
#include "services/DeviceFacts.h"

#include <gtest/gtest.h>

#include <functional>

using fnd::Value;
using postcard_test::PostcardServiceTest;
using Fields = std::map<std::string, std::string>;

namespace {

constexpr const char* kVerification = "V-s3cret-verification";
constexpr const char* kPassword = "pa55-w0rd";

const Value kAddress = Value::dictionary({{"name", "Ann Lee"},
                                          {"street1", "1 Main St"},
                                          {"street2", "Flat 2"},
                                          {"city", "Springfield"},
                                          {"state", "IL"},
                                          {"postalcode", "62701"},
                                          {"country", "US"}});
const Value kOrder = Value::dictionary(
    {{"items",
      Value::array({Value::dictionary({{"product_id", 3}, {"international_count", 0}, {"total_count", 1}})})}});
const Value kCard =
    Value::dictionary({{"ccnum", "4111111111111111"}, {"expiry", "1229"}, {"cvv", "123"}, {"zip", "62701"}});
const char* kOrderJSON = "{\"items\":[{\"international_count\":0,\"product_id\":3,\"total_count\":1}]}";

Fields addressFields()
{
    return {{"name", "Ann Lee"}, {"street1", "1 Main St"}, {"city", "Springfield"},
            {"state", "IL"},     {"postalcode", "62701"},  {"country", "US"}};
}

Fields merged(Fields a, const Fields& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

struct RequestCase {
    int type;
    std::function<void(PCCardApiModel&)> send;
    std::string path;
    std::string method;
    Fields own;
    bool common;
    bool withVerification;
};

class CardApiRequests : public PostcardServiceTest {};

TEST_F(CardApiRequests, EveryTypeSendsItsPathMethodAndFields)
{
    const fnd::Data jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::string jpegFile = "photo.jpg;image/jpg;4";
    const std::optional<std::string> v = kVerification;
    const std::vector<RequestCase> cases = {
        {0,
         [&](auto& m) { m.retrieveHelloForVerification(std::nullopt); },
         "/hello",
         "POST",
         {{"osversion", svc::DeviceFacts::systemVersion()}},
         true,
         false},
        {1,
         [&](auto& m) { m.retrieveAccountExistsForEmail("ann@example.test", v); },
         "/account",
         "POST",
         {{"email", "ann@example.test"}, {"action", "exists"}},
         true,
         true},
        {2,
         [&](auto& m) {
             m.authenticateUser(Value::dictionary({{"email", "ann@example.test"}, {"password", kPassword}}), v);
         },
         "/account",
         "POST",
         {{"email", "ann@example.test"}, {"password", kPassword}, {"action", "login"}},
         true,
         true},
        {3, [&](auto& m) { m.createUserWithEmail("ann@example.test", kAddress, std::nullopt); }, "/account", "POST",
         merged(addressFields(), {{"email", "ann@example.test"}, {"action", "create"}}), true, false},
        {4, [&](auto& m) { m.retrieveAccountInfo(v); }, "/account_info", "POST", {}, true, true},
        {5,
         [&](auto& m) { m.forgotPasswordWithEmail("ann@example.test"); },
         "/forgotpassword",
         "POST",
         {{"email", "ann@example.test"}, {"output", "JSON"}},
         false,
         false},
        {6, [&](auto& m) { m.retrieveRecentAddresses(v); }, "/recents", "POST", {}, true, true},
        {7,
         [&](auto& m) {
             m.verifyAddress(Value::dictionary({{"street", "1 Main St"}, {"postalcode", "62701"}}), v);
         },
         "/verify_address",
         "POST",
         {{"street1", "1 Main St"}, {"postalcode", "62701"}},
         true,
         true},
        {10, [&](auto& m) { m.billingInfo(kOrder, v); }, "/billing/info", "POST", {{"order", kOrderJSON}}, true, true},
        {11, [&](auto& m) { m.sendPhoto(jpeg, v, false); }, "/photo", "POST", {}, true, true},
        {12, [&](auto& m) { m.sendPhoto(jpeg, v, true); }, "/photo", "POST", {}, true, true},
        {13,
         [&](auto& m) { m.processOrder(2, "1.98", kCard, v); },
         "/order_cc",
         "POST",
         {{"amount", "1.98"},
          {"credits", "2"},
          {"ccnum", "4111111111111111"},
          {"expiry", "1229"},
          {"cvv", "123"},
          {"zip", "62701"}},
         true,
         true},
        {14,
         [&](auto& m) { m.billingProcess(kOrder, "1.98", Value(), v); },
         "/billing/process",
         "POST",
         {{"mode", "live"}, {"action", "process"}, {"total_confirm", "1.98"}, {"order", kOrderJSON}},
         true,
         true},
        {15,
         [&](auto& m) {
             m.sendPostcard(Value::dictionary({{"count", 1},
                                               {"message", "Hi!"},
                                               {"ref", "r1"},
                                               {"ref_url", "u"},
                                               {"profile_photo_url", "https://p.test/a.jpg"}}),
                            Value::array({Value::dictionary({{"id", "c1"}})}), v);
         },
         "/postcard",
         "POST",
         {{"count", "1"},
          {"message", "Hi!"},
          {"ref", "r1"},
          {"profile_photo_url", "https://p.test/a.jpg"},
          {"recipient1_addressbook_id", "c1"}},
         true,
         true},
        {16,
         [&](auto& m) { m.readAddressBook(v); },
         "/addressbook/read",
         "POST",
         {{"orderby", "date"}, {"ordersort", "DESC"}},
         true,
         true},
        {17, [&](auto& m) { m.createAddressBookContact(kAddress, true, v); }, "/addressbook/create", "POST",
         merged(addressFields(), {{"verified", "1"}}), true, true},
        {18,
         [&](auto& m) { m.deleteAddressBookContact("c9", v); },
         "/addressbook/delete",
         "POST",
         {{"id", "c9"}},
         true,
         true},
        {19, [&](auto& m) { m.updateAddressBookContact("c9", kAddress, false, v); }, "/addressbook/update", "POST",
         merged(addressFields(), {{"id", "c9"}, {"verified", "0"}}), true, true},
        {20, [&](auto& m) { m.retrieveCountries(); }, "/countries", "GET", {}, false, false},
    };
    const Fields common = {
        {"appversion", "1.1.2"},   {"type", "iPhone"}, {"uid", svc::DeviceFacts::uniqueIdentifier()},
        {"app", "library_iphone"}, {"output", "JSON"}, {"appkey", postcard_test::kTestApplicationKey},
        {"product_id", "3"}};
    testing_support::LogCapture log;
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        auto model = makeModel<PCCardApiModel>();
        const size_t before = service->requests().size();
        c.send(*model);
        ASSERT_TRUE(waitForResults(delegate->results.size() + 1)) << service->log();
        EXPECT_EQ(delegate->results.back().requestType, c.type);
        EXPECT_FALSE(delegate->results.back().failed);
        const auto requests = service->requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.path);
        Fields expected = c.own;
        if (c.common)
            expected = merged(merged(expected, common),
                              c.withVerification ? Fields{{"verification", kVerification}} : Fields{});
        EXPECT_EQ(request.fields(), expected);
        if (c.type == 11 || c.type == 12) {
            EXPECT_EQ(request.files, (Fields{{"photo", jpegFile}}));
        }
    }
    // Nothing a request carries reaches the log.
    for (const char* secret : {kVerification, kPassword, postcard_test::kTestApplicationKey})
        EXPECT_FALSE(log.contains(secret)) << secret;
    EXPECT_FALSE(log.contains(svc::DeviceFacts::uniqueIdentifier()));
    EXPECT_FALSE(log.contains("ann@example.test"));
}

TEST_F(CardApiRequests, RecipientsFromTheAddressBookOrTypedIn)
{
    auto model = makeModel<PCCardApiModel>();
    // Typed in, with a first and last name instead of a name.
    Value typed = kAddress;
    typed.remove("name");
    typed.set("firstname", "Ann");
    typed.set("lastname", "Lee");
    model->sendPostcard(Value::dictionary({{"count", 2}, {"message", "Hello"}, {"ref_url", "https://r.test/x"}}),
                        Value::array({Value::dictionary({{"id", "c1"}, {"name", "Bob"}}), typed}), std::nullopt);
    ASSERT_TRUE(waitForResults(1)) << service->log();
    const Fields fields = service->requestsTo("/postcard").at(0).fields();
    EXPECT_EQ(fields.at("recipient1_addressbook_id"), "c1");
    EXPECT_EQ(fields.count("recipient1_name"), 0u);
    EXPECT_EQ(fields.at("ref_url"), "https://r.test/x");
    EXPECT_EQ(fields.count("ref"), 0u);
    const Fields second = {{"recipient2_name", "Ann Lee"},   {"recipient2_street1", "1 Main St"},
                           {"recipient2_street2", "Flat 2"}, {"recipient2_city", "Springfield"},
                           {"recipient2_state", "IL"},       {"recipient2_postalcode", "62701"},
                           {"recipient2_country", "US"}};
    for (const auto& [name, value] : second)
        EXPECT_EQ(fields.count(name) ? fields.at(name) : "<missing>", value) << name;
    EXPECT_EQ(fields.count("recipient2_addressbook_id"), 0u);
    EXPECT_EQ(fields.count("verification"), 0u);
}

TEST_F(CardApiRequests, WithoutAHostARequestFailsAtOnceNamingTheSetting)
{
    testing_support::writeSettingsFile("");
    testing_support::LogCapture log;
    auto model = makeModel<PCCardApiModel>();
    model->retrieveAccountInfo(std::string(kVerification));
    ASSERT_TRUE(waitForResults(1, 5));
    EXPECT_TRUE(delegate->results[0].failed);
    ASSERT_TRUE(delegate->results[0].error);
    EXPECT_TRUE(log.contains("postcard_api_host"));
    EXPECT_TRUE(service->requests().empty());
}

}  // namespace
