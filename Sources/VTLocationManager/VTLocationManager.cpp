#include "VTLocationManager/VTLocationManager.h"

#include "foundation/DateFormatter.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "graphics/ImageMetadata.h"

std::shared_ptr<VTLocationManager> VTLocationManager::sharedManager()
{
    static const std::shared_ptr<VTLocationManager> shared = create();
    return shared;
}

std::shared_ptr<VTLocationManager> VTLocationManager::create()
{
    return std::shared_ptr<VTLocationManager>(new VTLocationManager());
}

void VTLocationManager::startStandardUpdates()
{
    if (!locationManager_)
        locationManager_ = svc::LocationManager::create();
    locationManager_->setDelegate(weak_from_this());
    locationManager_->setDesiredAccuracy(svc::kLocationAccuracyKilometer);
    locationManager_->setDistanceFilter(kDistanceFilterMetres);
    locationManager_->startUpdatingLocation();
}

std::optional<svc::Location> VTLocationManager::obtainCurrentLocation()
{
    if (!locationManager_)
        startStandardUpdates();
    // An earlier answer is forgotten.
    m_obtainingLocation.lock();
    m_obtainingLocation.unlockWithCondition(kWaiting);
    locationManager_->startUpdatingLocation();

    fnd::RunLoop& loop = fnd::RunLoop::current();
    const double started = fnd::RunLoop::main().now();
    bool answered = m_obtainingLocation.lockWhenCondition(kAnswered, kWaitSliceSeconds);
    while (!answered) {
        if (fnd::RunLoop::main().now() - started >= kFetchTimeLimitSeconds) {
            fnd::log("location: no answer within 10 seconds; the picture goes without a position");
            return std::nullopt;
        }
        loop.runFor(kWaitSliceSeconds);
        answered = m_obtainingLocation.tryLockWhenCondition(kAnswered);
    }
    const bool withFix = answerHasFix_;
    m_obtainingLocation.unlockWithCondition(kWaiting);
    return withFix ? locationManager_->location() : std::nullopt;
}

void VTLocationManager::stopUpdatingLocation()
{
    if (locationManager_)
        locationManager_->stopUpdatingLocation();
}

std::optional<svc::Location> VTLocationManager::obtainLastLocation() const
{
    if (!locationManager_)
        return std::nullopt;
    return locationManager_->location();
}

fnd::Value VTLocationManager::gpsMetadataItemFromLocation(const svc::Location& location)
{
    const fnd::DateFormatter formatter("HH:mm:ss.SS", fnd::DateFormatter::TimeZone::local());
    fnd::Value gps = fnd::Value::dictionary();
    gps.set(gfx::kImagePropertyGPSLatitude, location.coordinate.latitude);
    gps.set(gfx::kImagePropertyGPSLongitude, location.coordinate.longitude);
    gps.set(gfx::kImagePropertyGPSTimeStamp, formatter.stringFromDate(location.timestamp));
    return gps;
}

void VTLocationManager::markAnswered(bool withFix)
{
    m_obtainingLocation.lock();
    answerHasFix_ = withFix;
    m_obtainingLocation.unlockWithCondition(kAnswered);
}

void VTLocationManager::locationManager(svc::LocationManager& /*manager*/, const svc::Location& /*newLocation*/,
                                        const std::optional<svc::Location>& /*oldLocation*/)
{
    markAnswered(true);
}

void VTLocationManager::locationManager(svc::LocationManager& /*manager*/, const fnd::Error& /*error*/)
{
    markAnswered(false);
}

void VTLocationManager::locationManager(svc::LocationManager& /*manager*/, svc::AuthorizationStatus status)
{
    if (status != svc::AuthorizationStatus::Authorized)
        markAnswered(false);
}
