#pragma once

#include "services/LocationManager.h"

#include "foundation/ConditionLock.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>

// Fetches the device's position for a camera shot: the caller, on the main
// thread, waits while the run loop keeps turning in short slices, until the
// location service answers, reports an error or a refusal, or (unlike the
// platform's own wait) until kFetchTimeLimitSeconds have passed on the main
// loop's clock; then the photo is saved without a position.
class VTLocationManager : public svc::LocationManagerDelegate, public std::enable_shared_from_this<VTLocationManager> {
public:
    static constexpr double kFetchTimeLimitSeconds = 10;
    static constexpr double kWaitSliceSeconds = 0.1;
    static constexpr double kDistanceFilterMetres = 500;
    // The lock's conditions.
    static constexpr int kWaiting = 0;
    static constexpr int kAnswered = 1;

    static std::shared_ptr<VTLocationManager> sharedManager();
    // A manager of its own (the shared one is made this way).
    static std::shared_ptr<VTLocationManager> create();

    // Makes the location manager when missing, with kilometre accuracy and a
    // 500 m filter, and starts updates.
    void startStandardUpdates();
    // Waits for the location service's answer and returns the latest fix
    // (none on refusal, error or timeout).
    std::optional<svc::Location> obtainCurrentLocation();
    void stopUpdatingLocation();
    // The latest fix, without waiting.
    std::optional<svc::Location> obtainLastLocation() const;

    // The "{GPS}" group of a picture's metadata: latitude and longitude in
    // signed decimal degrees and the fix's local time of day "HH:mm:ss.SS".
    static fnd::Value gpsMetadataItemFromLocation(const svc::Location& location);

    void locationManager(svc::LocationManager& manager, const svc::Location& newLocation,
                         const std::optional<svc::Location>& oldLocation) override;
    void locationManager(svc::LocationManager& manager, const fnd::Error& error) override;
    // Any status but "authorised" ends the wait: the user will not be asked
    // again during it, and the fetch returns what there is.
    void locationManager(svc::LocationManager& manager, svc::AuthorizationStatus status) override;

private:
    VTLocationManager() = default;
    // Ends the wait; `withFix` says whether the answer was a position, so a
    // refusal or an error never hands out the fix of an earlier shot.
    void markAnswered(bool withFix);

    // The design's `locationManager`; the name is taken by the delegate messages.
    std::shared_ptr<svc::LocationManager> locationManager_;
    fnd::ConditionLock m_obtainingLocation{kWaiting, "VTLocationManager"};
    bool answerHasFix_ = false;  // under m_obtainingLocation
};
