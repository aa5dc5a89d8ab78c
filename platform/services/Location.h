#pragma once

#include "foundation/Date.h"

#include <string_view>

namespace svc {

// Accuracy asked of the location service, in metres.
inline constexpr double kLocationAccuracyKilometer = 1000;
// A distance filter of none: every change is reported.
inline constexpr double kDistanceFilterNone = -1;

// The error domain of the location service, and its codes.
inline constexpr std::string_view kLocationErrorDomain = "kCLErrorDomain";
inline constexpr int kLocationErrorLocationUnknown = 0;
inline constexpr int kLocationErrorDenied = 1;

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct LocationCoordinate2D {
    double latitude = 0;   // degrees, negative south of the equator
    double longitude = 0;  // degrees, negative west of Greenwich
};

// One fix of the location service.
struct Location {
    LocationCoordinate2D coordinate;
    double horizontalAccuracy = 0;  // metres
    fnd::Date timestamp;
};

}  // namespace svc
