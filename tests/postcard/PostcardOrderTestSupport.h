#pragma once

#include "PostcardPhotoTestSupport.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/session/PCPhotoManager.h"

#include <optional>
#include <string>
#include <vector>

namespace postcard_test {

// The billing reply for a card on file and one credit to buy.
constexpr const char* kNeedsCredits =
    R"({"result": "ok", "have_billinginfo": true, "credits_needed_to_buy": 1, "cost_of_needed_credits": 0.99})";

// What the order screen heard.
class RecordingOrderDelegate : public PCOrderManagerDelegate {
public:
    fnd::Value creditCardInformationForCurrentOrder(PCOrderManager&) override { return card; }
    void orderManagerDidProcessOrder(PCOrderManager&) override { ++processed; }
    void orderManagerDidFail(PCOrderManager&, const fnd::Error& error) override { errors.push_back(error); }
    bool finished() const { return processed > 0 || !errors.empty(); }

    fnd::Value card;
    int processed = 0;
    std::vector<fnd::Error> errors;
};

inline fnd::Value testCard()
{
    return fnd::Value::dictionary(
        {{"ccnum", "4111111111111111"}, {"expiry", "12/29"}, {"cvv", "737"}, {"zip", "60601"}});
}

// Signed in, with the print photo's entry made (not uploaded), no profile
// photo, and an order manager for two recipients whose screen records.
class PostcardOrderTest : public PostcardSignedInTest {
protected:
    void SetUp() override
    {
        PostcardSignedInTest::SetUp();
        (void)fnd::FileManager::removeItem(PCAvatarManager::avatarsDirectory());
        fnd::UserDefaults::standard().removeObjectForKey(PCAvatarManager::kLastUsedDefaultsKey);
        photos = PCPhotoManager::initWithAssets({markedImage(1800, 1200)}, 0);
        avatars = PCAvatarManager::init();
        ASSERT_TRUE(waitFor([&] { return avatars->hasLoaded(); }));
        // Made without a verification, so that no upload is spent before the order.
        withoutVerification([&] {
            int told = 0;
            auto registration =
                photos->addObserver("photoReferences", PCKeyValueObservable::New, [&](auto, const auto&) { ++told; });
            photos->updateFinalAsset(markedImage(1800, 1200), 0);
            ASSERT_TRUE(waitFor([&] { return told > 0; }));
        });
        screen = std::make_shared<RecordingOrderDelegate>();
        order = PCOrderManager::init();
        order->setDelegate(screen);
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }

    static fnd::Value recipient(const std::string& country)
    {
        return fnd::Value::dictionary({{"name", "Ann Example"},
                                       {"street1", "1 Main St"},
                                       {"city", "Chicago"},
                                       {"state", "IL"},
                                       {"postalcode", "60601"},
                                       {"country", country}});
    }

    void withoutVerification(const std::function<void()>& work)
    {
        session->updateVerification(std::nullopt);
        work();
        session->updateVerification(testing_support::PostcardFakeService::kIssuedVerification);
    }

    void uploadPhotoFirst()
    {
        int told = 0;
        auto registration =
            photos->addObserver("photoReferences", PCKeyValueObservable::New, [&](auto, const auto&) { ++told; });
        photos->retrieveFirstReferenceIfNeeded();
        ASSERT_TRUE(waitFor([&] { return told > 0; }));
        ASSERT_TRUE(photos->firstPhotoReference());
    }

    // A profile photo selected, not uploaded.
    void selectProfilePhotoFirst()
    {
        withoutVerification([&] {
            bool added = false;
            avatars->addLocalAvatar(markedImage(250, 250), [&](auto) { added = true; });
            ASSERT_TRUE(waitFor([&] { return added; }));
        });
    }

    // The billing reply the order goes on from.
    void fetchBilling(const std::optional<std::string>& json)
    {
        if (json)
            service->enqueueJSON("/billing/info", *json);
        order->retrieveAccountOrderInformation();
        ASSERT_TRUE(waitFor([&] { return !order->billingInfo().isNull(); })) << service->log();
    }

    // Runs the order to its end; the paths it requested, in order.
    std::vector<std::string> runOrder()
    {
        const size_t before = service->requests().size();
        order->beginOrderProcess();
        EXPECT_TRUE(waitFor([&] { return screen->finished(); })) << service->log();
        std::vector<std::string> paths;
        const auto requests = service->requests();
        for (size_t i = before; i < requests.size(); ++i)
            paths.push_back(requests[i].path);
        return paths;
    }

    std::shared_ptr<PCPhotoManager> photos;
    std::shared_ptr<PCAvatarManager> avatars;
    std::shared_ptr<PCOrderManager> order;
    std::shared_ptr<RecordingOrderDelegate> screen;
};

}  // namespace postcard_test
