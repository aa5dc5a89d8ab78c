#pragma once

#include "foundation/DateFormatter.h"
#include "foundation/Value.h"
#include "postcard/service/PCAPIModel.h"
#include "postcard/session/PCSharedManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PCConfigManager;
class PCSessionManager;

// Usage events of the postcard client: each one a fire-and-forget form POST
// to "/create" at `postcard_analytics_url`, with this run's session id, the
// local time, the event's name and its parameters. Nothing is sent before
// startSession, nor without the setting. Main thread.
class PCAnalyticsLogger : public PCSharedManager<PCAnalyticsLogger>,
                          public PCAPIModelDelegate,
                          public std::enable_shared_from_this<PCAnalyticsLogger> {
public:
    static constexpr int kEventRequestType = 21;

    // A new logger, which becomes the shared one; it reads the shared
    // configuration and session managers of the moment.
    static std::shared_ptr<PCAnalyticsLogger> init();

    // The shared logger's session id becomes a new UUID.
    static void startSession();
    // Handed to the shared logger; dropped when there is none.
    static void logEvent(const std::string& name, std::optional<fnd::Value> parameters = std::nullopt);

    const std::optional<std::string>& sessionId() const { return sessionId_; }
    void setSessionId(std::optional<std::string> sessionId) { sessionId_ = std::move(sessionId); }
    const std::vector<std::shared_ptr<PCAPIModel>>& eventModels() const { return eventModels_; }
    void setEventModels(std::vector<std::shared_ptr<PCAPIModel>> models) { eventModels_ = std::move(models); }

    // The zone the dates are written in (the device's by default); the
    // designator is fixed when the formatter is made, at the first event
    // after this.
    void setTimeZone(fnd::DateFormatter::TimeZone zone);
    // The "date" field for the moment.
    std::string dateText(fnd::Date date);

    void _sendRequestForEvent(const std::string& name, const std::optional<fnd::Value>& parameters);

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCAnalyticsLogger();
    ~PCAnalyticsLogger() override;

private:
    void forget(PCAPIModel& model);

    std::optional<std::string> sessionId_;
    std::vector<std::shared_ptr<PCAPIModel>> eventModels_;
    fnd::DateFormatter::TimeZone timeZone_ = fnd::DateFormatter::TimeZone::local();
    std::optional<fnd::DateFormatter> dateFormatter_;
    std::weak_ptr<PCConfigManager> configManager_;
    std::weak_ptr<PCSessionManager> sessionManager_;
    bool reportedMissingURL_ = false;
};
