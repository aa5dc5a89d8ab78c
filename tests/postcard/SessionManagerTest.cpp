#include "PostcardSessionTestSupport.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using postcard_test::PostcardSessionTest;
using testing_support::PostcardFakeService;

namespace {

class SessionManager : public PostcardSessionTest {
protected:
    size_t accountRequests() const { return service->requestsTo("/account_info").size(); }

    std::vector<std::string> countryNames() const
    {
        std::vector<std::string> names;
        for (const fnd::Value& country : session->countries().arrayValue())
            names.push_back(country["name"].string());
        return names;
    }
};

TEST_F(SessionManager, VerificationAndSignInLiveInTheDefaultsAndEveryChangeIsAnnounced)
{
    int notes = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        std::string(PCSessionManagerDidChangeCardApiAuthorizationNotification), nullptr,
        [&](const fnd::Notification&) { ++notes; });

    session->updateVerification("v-stored");
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(PCSessionManager::kVerificationDefaultsKey).string(),
              "v-stored");
    EXPECT_EQ(PCSessionManager::init()->verification(), "v-stored");
    session->updateVerification(std::nullopt);
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(PCSessionManager::kVerificationDefaultsKey).isNull());
    EXPECT_FALSE(session->verification());

    session->updateCardApiAuthentication(true);
    session->updateCardApiAuthentication(true);
    EXPECT_EQ(notes, 2);
    // Written through: a process that starts afresh reads it back.
    fnd::UserDefaults::resetStandardForTesting();
    EXPECT_TRUE(session->loggedIntoCardApi());
    session->updateCardApiAuthentication(false);
    EXPECT_EQ(notes, 3);
    EXPECT_FALSE(session->loggedIntoCardApi());

    // A stored value that is no usable verification counts as none.
    fnd::UserDefaults::standard().setObject(fnd::Value(""), PCSessionManager::kVerificationDefaultsKey);
    EXPECT_FALSE(PCSessionManager::init()->verification());
}

TEST_F(SessionManager, AccountInfoNeedsAVerificationAndASignIn)
{
    session->retrieveAccountInfo();
    session->updateVerification("v1");
    session->retrieveAccountInfo();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_EQ(accountRequests(), 0u);

    session->updateCardApiAuthentication(true);
    session->retrieveAccountInfo();
    ASSERT_TRUE(waitFor([&] { return session->name().has_value(); })) << service->log();
    EXPECT_EQ(service->requestsTo("/account_info").at(0).form.at("verification"), "v1");
    EXPECT_EQ(session->name(), "Ann Example");
    EXPECT_EQ(session->postalCode(), "60601");
    // Once per manager.
    session->retrieveAccountInfo();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_EQ(accountRequests(), 1u);
}

struct NameCase {
    const char* reply;
    std::optional<std::string> name;
};

TEST_F(SessionManager, TheNameIsTheFirstOfDisplayNameNameFirstAndLast)
{
    const NameCase cases[] = {
        {R"({"displayname": "D", "name": "N", "firstname": "F", "lastname": "L"})", "D"},
        {R"({"name": "N", "firstname": "F", "lastname": "L"})", "N"},
        {R"({"firstname": "F", "lastname": "L"})", "F L"},
        {R"({"firstname": "F"})", "F"},
        {R"({"lastname": "L"})", "L"},
        {R"({"displayname": 7, "lastname": "L"})", "L"},
        {R"({"result": "ok", "postalcode": "99999"})", std::nullopt},
    };
    session->updateVerification("v1");
    session->updateCardApiAuthentication(true);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.reply);
        auto manager = PCSessionManager::init();
        const size_t before = accountRequests();
        service->enqueueJSON("/account_info", c.reply);
        manager->retrieveAccountInfo();
        ASSERT_TRUE(waitFor([&] { return !manager->isRetrievingAccountInfo(); })) << service->log();
        // Once the reply is in, the manager does not ask again.
        manager->retrieveAccountInfo();
        EXPECT_FALSE(manager->isRetrievingAccountInfo());
        EXPECT_EQ(accountRequests(), before + 1);
        EXPECT_EQ(manager->name(), c.name);
    }
}

TEST_F(SessionManager, AfterAFailedAccountRequestTheNextCallAsksAgain)
{
    session->updateVerification("v1");
    session->updateCardApiAuthentication(true);
    service->enqueueFault("/account_info", "reset");
    ASSERT_TRUE(waitFor([&] {
        session->retrieveAccountInfo();
        return accountRequests() >= 2;
    })) << service->log();
    ASSERT_TRUE(waitFor([&] { return session->name().has_value(); }));
    EXPECT_EQ(session->name(), "Ann Example");
}

TEST_F(SessionManager, CountriesAreTheBuiltInEntryThenTheBundledListThenTheServicesOnce)
{
    testing_support::PostcardFakeService::Reply held;
    held.fault = "hold";
    held.body = R"({"result": "ok", "countries": [{"name": "United States", "timing": "3 days"},
        {"name": "Canada", "timing": "6 days"}, {"name": "Japan", "timing": "9 days"}]})";
    service->enqueue("/countries", held);
    const size_t before = service->requestsTo("/countries").size();
    auto manager = PCSessionManager::init();
    EXPECT_EQ(manager->countries(),
              fnd::Value::array({fnd::Value::dictionary({{"name", "United States"}, {"timing", "2-5 days"}})}));
    ASSERT_TRUE(waitFor([&] { return manager->countries().count() == 4; }));
    EXPECT_EQ(manager->countries()[0]["name"].string(), "United States");
    EXPECT_EQ(manager->countries()[0]["timing"].string(), "2-5 days");
    EXPECT_EQ(manager->countries()[3]["name"].string(), "Australia");
    service->releaseAll();
    ASSERT_TRUE(waitFor([&] { return manager->countries().count() == 3; })) << service->log();
    EXPECT_EQ(manager->countries()[2]["name"].string(), "Japan");
    manager->_retrieveCountries();
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_EQ(service->requestsTo("/countries").size(), before + 1);

    service->enqueueJSON("/countries", R"({"countries": [{"name": "A", "timing": "1 day"}, "junk", {"name": 5},
        {"timing": "2 days"}, {"name": "B"}, [1]]})");
    auto second = PCSessionManager::init();
    ASSERT_TRUE(waitFor([&] { return second->countries().count() == 2; })) << service->log();
    EXPECT_EQ(second->countries()[0]["name"].string(), "A");
    EXPECT_EQ(second->countries()[1]["name"].string(), "B");
}

}  // namespace
