#pragma once

#include "services/Location.h"

#include "foundation/Error.h"

#include <optional>

namespace svc {

class LocationManager;

// What a location manager tells its delegate, on the main thread. Every
// message is optional: a delegate that does not answer one ignores it.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // A new fix, with the one before it (none for the first).
    virtual void locationManager(LocationManager& /*manager*/, const Location& /*newLocation*/,
                                 const std::optional<Location>& /*oldLocation*/)
    {
    }
    virtual void locationManager(LocationManager& /*manager*/, const fnd::Error& /*error*/) {}
    virtual void locationManager(LocationManager& /*manager*/, AuthorizationStatus /*status*/) {}
};

}  // namespace svc
