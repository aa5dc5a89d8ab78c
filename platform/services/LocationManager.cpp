#include "services/LocationManager.h"

#include "foundation/WeakSelf.h"

namespace svc {

namespace {

// The provider reports a position without an error radius; it is as good as
// the coarsest accuracy the editor asks for.
constexpr double kReportedAccuracy = kLocationAccuracyKilometer;

fnd::Error locationError(int code)
{
    return fnd::Error::make(std::string(kLocationErrorDomain), code,
                            code == kLocationErrorDenied ? "The use of the location was not allowed."
                                                         : "The location is unknown.");
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() { return create(PositionProvider::defaultProvider()); }

std::shared_ptr<LocationManager> LocationManager::create(std::shared_ptr<PositionProvider> provider)
{
    return std::shared_ptr<LocationManager>(new LocationManager(std::move(provider)));
}

void LocationManager::startUpdatingLocation()
{
    updating_ = true;
    const uint64_t request = ++request_;
    provider_->request([weak = fnd::weakOf(this), request](const PositionProvider::Answer& answer) {
        auto self = weak.lock();
        if (self && self->updating_ && self->request_ == request)
            self->deliver(answer);
    });
}

void LocationManager::stopUpdatingLocation()
{
    updating_ = false;
    ++request_;
}

void LocationManager::deliver(const PositionProvider::Answer& answer)
{
    // Held for the calls: a delegate may drop its last reference to us.
    auto keepAlive = shared_from_this();
    auto delegate = delegate_.lock();
    switch (answer.outcome) {
    case PositionProvider::Outcome::Position: {
        status_ = AuthorizationStatus::Authorized;
        const std::optional<Location> old = location_;
        location_ = Location{answer.coordinate, kReportedAccuracy, fnd::Date::now()};
        if (delegate)
            delegate->locationManager(*this, *location_, old);
        break;
    }
    case PositionProvider::Outcome::Unknown:
        status_ = AuthorizationStatus::Authorized;
        if (delegate)
            delegate->locationManager(*this, locationError(kLocationErrorLocationUnknown));
        break;
    case PositionProvider::Outcome::Denied:
        status_ = AuthorizationStatus::Denied;
        if (delegate)
            delegate->locationManager(*this, AuthorizationStatus::Denied);
        // The delegate may have stopped updates on hearing the change.
        if (delegate && updating_)
            delegate->locationManager(*this, locationError(kLocationErrorDenied));
        break;
    }
}

}  // namespace svc
