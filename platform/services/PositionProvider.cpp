#include "services/PositionProvider.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"

#include <cmath>
#include <mutex>

namespace svc {

namespace {

std::mutex defaultMutex;
std::shared_ptr<PositionProvider> installedDefault;

}  // namespace

std::shared_ptr<PositionProvider> PositionProvider::defaultProvider()
{
    std::lock_guard lock(defaultMutex);
    if (!installedDefault)
        installedDefault = std::make_shared<ConfiguredPositionProvider>();
    return installedDefault;
}

void PositionProvider::setDefaultProvider(std::shared_ptr<PositionProvider> provider)
{
    std::lock_guard lock(defaultMutex);
    installedDefault = std::move(provider);
}

PositionProvider::Answer ConfiguredPositionProvider::configuredAnswer()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    if (!settings.boolean(kEnabledSetting, false))
        return {Outcome::Denied, {}};
    const double nan = std::nan("");
    const double latitude = settings.real(kLatitudeSetting, nan);
    const double longitude = settings.real(kLongitudeSetting, nan);
    if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) {
        if (settings.has(kLatitudeSetting) || settings.has(kLongitudeSetting))
            fnd::log("location: location_latitude and location_longitude must be degrees within ±90 and ±180");
        return {Outcome::Unknown, {}};
    }
    return {Outcome::Position, {latitude, longitude}};
}

void ConfiguredPositionProvider::request(AnswerHandler handler)
{
    const Answer answer = configuredAnswer();
    fnd::RunLoop::main().post([handler = std::move(handler), answer] { handler(answer); });
}

void ScriptedPositionProvider::request(AnswerHandler handler)
{
    ++requests_;
    if (delaySeconds_ < 0)
        return;
    fnd::RunLoop::main().performAfterDelay(delaySeconds_,
                                           [handler = std::move(handler), answer = answer_] { handler(answer); });
}

}  // namespace svc
