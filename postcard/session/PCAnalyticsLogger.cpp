#include "postcard/session/PCAnalyticsLogger.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/UUID.h"
#include "postcard/json/PC_JSONDecoder.h"
#include "postcard/service/PCServiceSettings.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCSessionManager.h"
#include "uikit/Device.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// "Z" within a minute of GMT, else "+HHMM" / "-HHMM".
std::string zoneDesignator(int secondsFromGMT)
{
    if (std::abs(secondsFromGMT) < 60)
        return "Z";
    const int seconds = std::abs(secondsFromGMT);
    return fnd::format("%c%02d%02d", secondsFromGMT < 0 ? '-' : '+', seconds / 3600, seconds % 3600 / 60);
}

}  // namespace

std::shared_ptr<PCAnalyticsLogger> PCAnalyticsLogger::init()
{
    auto logger = std::make_shared<PCAnalyticsLogger>();
    becomeShared(logger);
    return logger;
}

PCAnalyticsLogger::PCAnalyticsLogger()
    : configManager_(PCConfigManager::sharedManager()), sessionManager_(PCSessionManager::sharedManager())
{
}

PCAnalyticsLogger::~PCAnalyticsLogger()
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kRetrySelector);
    for (const auto& model : eventModels_)
        model->cancel();
}

void PCAnalyticsLogger::startSession()
{
    if (auto logger = sharedManager())
        logger->sessionId_ = fnd::UUID::create().UUIDString();
}

void PCAnalyticsLogger::logEvent(const std::string& name, std::optional<fnd::Value> parameters)
{
    if (auto logger = sharedManager())
        logger->_sendRequestForEvent(name, parameters);
}

void PCAnalyticsLogger::setTimeZone(fnd::DateFormatter::TimeZone zone)
{
    timeZone_ = std::move(zone);
    dateFormatter_.reset();
}

std::string PCAnalyticsLogger::dateText(fnd::Date date)
{
    if (!dateFormatter_) {
        const std::string designator = zoneDesignator(timeZone_.secondsFromGMT(fnd::Date::now()));
        dateFormatter_.emplace("yyyy-MM-dd'T'HH:mm:ss'" + designator + "'", timeZone_);
    }
    return dateFormatter_->stringFromDate(date);
}

void PCAnalyticsLogger::_sendRequestForEvent(const std::string& name, const std::optional<fnd::Value>& parameters)
{
    if (!sessionId_)
        return;
    auto base = postcardAnalyticsURL();
    // A setting missing or of the wrong form is said once while it stays so,
    // not once per event or logger: each opening of the postcard client makes
    // a new logger, and a user without an analytics service meets no failure.
    static std::string reportedProblem;
    std::string problem;
    if (!base)
        problem = base.error().localizedDescription();
    else if (base->empty())
        problem = fnd::format("%s is not set in %s", kPostcardAnalyticsURLSetting, "settings.conf");
    if (!problem.empty()) {
        if (problem != std::exchange(reportedProblem, problem))
            fnd::log("Postcard analytics: " + problem + "; no event is sent");
        return;
    }
    reportedProblem.clear();
    Event event;
    auto field = [&](std::string value, const char* key) { event.fields.emplace_back(std::move(value), key); };
    field(*sessionId_, "sessionId");
    field(dateText(fnd::Date::now()), "date");
    if (auto config = configManager_.lock())
        field(config->applicationKey(), "appkey");
    if (auto session = sessionManager_.lock(); session && session->verification())
        field(*session->verification(), "verification");
    field(kPCCardApiAppVersion, "appversion");
    field(name, "name");
    const bool pad = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    field(pad ? "iPad" : "iPhone", "dt");
    if (parameters && parameters->isDictionary())
        if (auto text = PC_JSONDecoder::stringFromObject(*parameters))
            field(*text, "parameters");
    // While the service does not answer, a new event waits its turn.
    if (retryDelay_ > 0)
        wait(std::move(event));
    else
        send(std::move(event));
}

void PCAnalyticsLogger::send(Event event)
{
    auto base = postcardAnalyticsURL();
    if (!base || base->empty())
        return;
    ++event.attempts;
    auto model = std::make_shared<PCAPIModel>();
    eventModels_.push_back(model);
    model->setDelegate(weak_from_this());
    model->setRepeatedFailureLog(failureLog_);
    for (const auto& [value, name] : event.fields)
        model->queryBuilder().setParam(value, name);
    sentEvents_.emplace_back(model.get(), std::move(event));
    model->APIRequestWithURL(*base + "/create", kEventRequestType, "POST");
}

void PCAnalyticsLogger::wait(Event event)
{
    if (waiting_.size() >= kMaximumWaitingEvents)
        waiting_.pop_front();
    waiting_.push_back(std::move(event));
}

void PCAnalyticsLogger::scheduleRetry()
{
    if (retryScheduled_ || waiting_.empty())
        return;
    retryScheduled_ = true;
    fnd::RunLoop::main().performAfterDelay(
        retryDelay_, weak_from_this(), [](PCAnalyticsLogger& logger) { logger.retryWaitingEvent(); }, kRetrySelector);
}

void PCAnalyticsLogger::retryWaitingEvent()
{
    retryScheduled_ = false;
    if (waiting_.empty())
        return;
    Event event = std::move(waiting_.front());
    waiting_.pop_front();
    send(std::move(event));
}

std::optional<PCAnalyticsLogger::Event> PCAnalyticsLogger::forget(PCAPIModel& model)
{
    std::erase_if(eventModels_, [&](const auto& running) { return running.get() == &model; });
    const auto sent =
        std::find_if(sentEvents_.begin(), sentEvents_.end(), [&](const auto& entry) { return entry.first == &model; });
    if (sent == sentEvents_.end())
        return std::nullopt;
    Event event = std::move(sent->second);
    sentEvents_.erase(sent);
    return event;
}

void PCAnalyticsLogger::APIModelDidFinish(PCAPIModel& model, int)
{
    forget(model);
    // The service answers again: what waited goes now.
    retryDelay_ = 0;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kRetrySelector);
    retryScheduled_ = false;
    std::deque<Event> waiting = std::exchange(waiting_, {});
    for (Event& event : waiting)
        send(std::move(event));
}

void PCAnalyticsLogger::APIModelDidFinish(PCAPIModel& model, int, const std::optional<fnd::Error>& error)
{
    std::optional<Event> event = forget(model);
    // A reply that does not decode still reached the service.
    if (!error || !event)
        return;
    if (event->attempts < kMaximumAttempts)
        waiting_.push_front(std::move(*event));
    if (!retryScheduled_)
        retryDelay_ = retryDelay_ > 0 ? std::min(retryDelay_ * 2, kLongestRetryDelay) : kFirstRetryDelay;
    scheduleRetry();
}
