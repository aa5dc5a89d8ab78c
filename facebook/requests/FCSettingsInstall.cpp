// The install report of FCSettings.

#include "facebook/core/FCSettings.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"

#include "services/AdvertisingIdentifier.h"
#include "services/Pasteboard.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"

#include <atomic>
#include <exception>

namespace {

constexpr double kAutoPublishDelaySeconds = 0.1;

std::atomic<bool> shouldAutoPublish{true};
// Set by the first trigger of a launch; reopened only by a failed post.
std::atomic<bool> autoPublishGuard{false};
std::atomic<unsigned> autoPublishInstallCalls{0};

void recordPing(const std::string& key)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(fnd::Date::now()), key);
    defaults.synchronize();
}

bool supportsAttribution(const std::optional<FCGraphValue>& result)
{
    const FCGraphObject* reply = result ? result->graphObject() : nullptr;
    if (!reply)
        return false;
    const FCGraphValue supports = reply->objectForKey("supports_attribution");
    return supports.plainValue() && supports.plainValue()->isNumber() && supports.plainValue()->boolValue();
}

void postInstall(const std::string& appID, const std::string& key, const std::optional<std::string>& attributionID,
                 const std::optional<std::string>& advertiserID)
{
    FCGraphObject activity;
    activity.setObject("MOBILE_APP_INSTALL", "event");
    if (attributionID)
        activity.setObject(*attributionID, "attribution");
    if (advertiserID)
        activity.setObject(*advertiserID, "advertiser_id");
    FCRequest::initForPostWithSession(nullptr, fnd::format("%@/activities", appID), activity)
        ->startWithCompletionHandler(
            [key](FCRequestConnection&, const std::optional<FCGraphValue>&, const std::optional<fnd::Error>& error) {
                try {
                    if (error) {
                        autoPublishGuard = false;  // the next trigger tries again
                        return;
                    }
                    recordPing(key);
                } catch (const std::exception& exception) {
                    fnd::log(fnd::format("Failure after install publish: %@", exception.what()));
                }
            });
}

}  // namespace

bool FCSettings::shouldAutoPublishInstall() { return shouldAutoPublish; }

void FCSettings::setShouldAutoPublishInstall(bool autoPublish) { shouldAutoPublish = autoPublish; }

void FCSettings::autoPublishInstall(const std::optional<std::string>& appID)
{
    ++autoPublishInstallCalls;
    if (!shouldAutoPublish || autoPublishGuard.exchange(true))
        return;
    fnd::RunLoop::current().performAfterDelay(kAutoPublishDelaySeconds, [appID] { publishInstall(appID); });
}

void FCSettings::publishInstall(const std::optional<std::string>& appID)
{
    try {
        const std::string identifier = appID && !appID->empty() ? *appID : FCSession::defaultAppID();
        if (identifier.empty())
            return;
        const std::string key = fnd::format(kLastAttributionPingKeyFormat, identifier);
        const fnd::Value lastPing = fnd::UserDefaults::standard().objectForKey(key);
        // Read without creating it: only the Facebook application makes it.
        std::optional<std::string> attributionID;
        if (auto pasteboard = svc::Pasteboard::pasteboardWithName(kAttributionPasteboardName, false))
            attributionID = pasteboard->string();
        const std::optional<std::string> advertiserID = svc::AdvertisingIdentifier::advertisingIdentifier();
        if ((!attributionID && !advertiserID) || !lastPing.isNull())
            return;
        FCRequest::initWithSession(nullptr, fnd::format("%@?fields=supports_attribution", identifier))
            ->startWithCompletionHandler([identifier, key, attributionID,
                                          advertiserID](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                                                        const std::optional<fnd::Error>& error) {
                try {
                    if (error)
                        return;  // tried again at the next launch
                    if (supportsAttribution(result))
                        postInstall(identifier, key, attributionID, advertiserID);
                    else
                        recordPing(key);
                } catch (const std::exception& exception) {
                    fnd::log(fnd::format("Failure during install publish: %@", exception.what()));
                }
            });
    } catch (const std::exception& exception) {
        fnd::log(fnd::format("Failure before/during install ping: %@", exception.what()));
    }
}

unsigned FCSettings::autoPublishInstallCallCountForTesting() { return autoPublishInstallCalls.load(); }

void FCSettings::resetInstallPublishingForTesting()
{
    shouldAutoPublish = true;
    autoPublishGuard = false;
}
