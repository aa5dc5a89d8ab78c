#include "TwitterPopupTestSupport.h"

#include "support/RealTimeWait.h"

#include <algorithm>

namespace twitter_popup_test {

bool RecordingPopupDelegates::hasHeard(const std::string& message) const
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

void RecordingPopupDelegates::heard(const std::string& message)
{
    messages.push_back(message);
    if (onMessage)
        onMessage(message);
}

void TwitterPopupTest::SetUp()
{
    service = testing_support::TwitterFakeService::start();
    oAuth = std::make_shared<OAuth>(testing_support::TwitterFakeService::kConsumerKey,
                                    testing_support::TwitterFakeService::kConsumerSecret);
}

void TwitterPopupTest::showPopup(std::shared_ptr<TwitterLoginPopup> custom)
{
    popup = custom ? std::move(custom) : std::make_shared<TwitterLoginPopup>();
    popup->setOAuth(oAuth);
    popup->setDelegate(delegates);
    popup->setUiDelegate(delegates);
    navigation = std::make_shared<ui::NavigationController>(popup);
    show(navigation);
}

bool TwitterPopupTest::waitFor(const std::function<bool()>& condition, double seconds)
{
    return testing_support::waitInRealTime(driver, condition, seconds);
}

}  // namespace twitter_popup_test
