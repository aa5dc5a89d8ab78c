#pragma once

#include "foundation/DateFormatter.h"
#include "foundation/Value.h"
#include "network/RepeatedFailureLog.h"
#include "postcard/service/PCAPIModel.h"
#include "postcard/session/PCSharedManager.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PCConfigManager;
class PCSessionManager;

// Usage events of the postcard client: each one a form POST to "/create" at
// `postcard_analytics_url`, with this run's session id, the local time, the
// event's name and its parameters. Nothing is sent before startSession, nor
// without the setting. An event whose request got no answer is kept and
// sent again, one event at a time, after a delay that doubles with each
// failure (kFirstRetryDelay up to kLongestRetryDelay, on the main loop's
// clock); events logged meanwhile wait behind it. An event is given up after
// kMaximumAttempts requests, and at most kMaximumWaitingEvents wait (the
// oldest go first). The first failure of a kind is logged, later ones only
// when the cause changes. Main thread.
class PCAnalyticsLogger : public PCSharedManager<PCAnalyticsLogger>,
                          public PCAPIModelDelegate,
                          public std::enable_shared_from_this<PCAnalyticsLogger> {
public:
    static constexpr int kEventRequestType = 21;
    static constexpr double kFirstRetryDelay = 1;
    static constexpr double kLongestRetryDelay = 60;
    static constexpr int kMaximumAttempts = 5;
    static constexpr size_t kMaximumWaitingEvents = 20;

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
    // Events waiting for the service to answer again.
    size_t numberOfWaitingEvents() const { return waiting_.size(); }
    // The delay before the next retry; 0 while the service answers.
    double retryDelay() const { return retryDelay_; }

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCAnalyticsLogger();
    ~PCAnalyticsLogger() override;

private:
    // One event's form fields, in the order they are sent, as (value, name).
    struct Event {
        std::vector<std::pair<std::string, std::string>> fields;
        int attempts = 0;
    };
    static constexpr const char* kRetrySelector = "retryWaitingEvent";

    void send(Event event);
    void wait(Event event);
    void scheduleRetry();
    void retryWaitingEvent();
    std::optional<Event> forget(PCAPIModel& model);

    std::optional<std::string> sessionId_;
    std::vector<std::shared_ptr<PCAPIModel>> eventModels_;
    std::vector<std::pair<const PCAPIModel*, Event>> sentEvents_;  // beside eventModels_
    std::deque<Event> waiting_;
    double retryDelay_ = 0;
    bool retryScheduled_ = false;
    std::shared_ptr<net::RepeatedFailureLog> failureLog_ = std::make_shared<net::RepeatedFailureLog>("Postcard");
    fnd::DateFormatter::TimeZone timeZone_ = fnd::DateFormatter::TimeZone::local();
    std::optional<fnd::DateFormatter> dateFormatter_;
    std::weak_ptr<PCConfigManager> configManager_;
    std::weak_ptr<PCSessionManager> sessionManager_;
};
