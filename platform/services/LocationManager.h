#pragma once

#include "services/Location.h"
#include "services/LocationManagerDelegate.h"
#include "services/PositionProvider.h"

#include <memory>
#include <optional>

namespace svc {

// The location service: after startUpdatingLocation the position provider's
// answer reaches the delegate on a later turn of the main run loop, as a fix,
// an error ("kCLErrorDomain" 0 when the position is unknown) or, when the
// user has not allowed it, the change to "denied" followed by error 1.
// Nothing arrives once updates are stopped or the manager is gone.
// Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // On the default provider (PositionProvider::defaultProvider()).
    static std::shared_ptr<LocationManager> create();
    static std::shared_ptr<LocationManager> create(std::shared_ptr<PositionProvider> provider);

    std::weak_ptr<LocationManagerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }

    // Asks the provider again; an answer to an earlier start is dropped.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }

    // The latest fix, or none.
    const std::optional<Location>& location() const { return location_; }
    AuthorizationStatus authorizationStatus() const { return status_; }

private:
    explicit LocationManager(std::shared_ptr<PositionProvider> provider) : provider_(std::move(provider)) {}
    void deliver(const PositionProvider::Answer& answer);

    std::shared_ptr<PositionProvider> provider_;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kLocationAccuracyKilometer;
    double distanceFilter_ = kDistanceFilterNone;
    bool updating_ = false;
    // Which start an answer belongs to: a stop or a new start moves it on.
    uint64_t request_ = 0;
    std::optional<Location> location_;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
};

}  // namespace svc
