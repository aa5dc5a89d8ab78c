#include "postcard/session/PCAnalyticsLogger.h"

#include "foundation/Log.h"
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
    if (!base) {
        if (!reportedMissingURL_)
            fnd::log(fnd::format("Postcard analytics: %s is not set in %s; no event is sent",
                                 kPostcardAnalyticsURLSetting, "settings.conf"));
        reportedMissingURL_ = true;
        return;
    }
    auto model = std::make_shared<PCAPIModel>();
    eventModels_.push_back(model);
    model->setDelegate(weak_from_this());
    PCQueryBuilder& query = model->queryBuilder();
    query.setParam(*sessionId_, "sessionId");
    query.setParam(dateText(fnd::Date::now()), "date");
    if (auto config = configManager_.lock())
        query.setParam(config->applicationKey(), "appkey");
    if (auto session = sessionManager_.lock(); session && session->verification())
        query.setParam(*session->verification(), "verification");
    query.setParam(kPCCardApiAppVersion, "appversion");
    query.setParam(name, "name");
    const bool pad = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    query.setParam(pad ? "iPad" : "iPhone", "dt");
    if (parameters && parameters->isDictionary())
        if (auto text = PC_JSONDecoder::stringFromObject(*parameters))
            query.setParam(*text, "parameters");
    model->APIRequestWithURL(*base + "/create", kEventRequestType, "POST");
}

void PCAnalyticsLogger::forget(PCAPIModel& model)
{
    std::erase_if(eventModels_, [&](const auto& running) { return running.get() == &model; });
}

void PCAnalyticsLogger::APIModelDidFinish(PCAPIModel& model, int) { forget(model); }

void PCAnalyticsLogger::APIModelDidFinish(PCAPIModel& model, int, const std::optional<fnd::Error>&) { forget(model); }
