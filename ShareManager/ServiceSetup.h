#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>
#include <vector>

// What a service needs from the settings file before any of its controls may
// do anything: the name the user knows it by, and the keys without which it
// cannot work at all (a key with a usable default is not among them). The
// keys are read when the control is pressed, so a key the user adds while
// the editor runs counts at the next press, unless the service's client took
// it at the start (`needsRestart`).
// A key naming where a service is, which must have its form when set
// (required or not): no schemes, a host ("name[:port]"); else a URL of one
// of them.
struct ServiceAddressKey {
    std::string_view key;
    std::vector<std::string_view> schemes;
};

struct ServiceSetup {
    std::string_view service;
    std::vector<std::string_view> requiredKeys;
    bool needsRestart = false;
    std::vector<ServiceAddressKey> addressKeys;

    // The required keys the settings file leaves unset or empty now, in the
    // order of `requiredKeys`.
    std::vector<std::string> missingKeys() const;
    // The address keys whose value has another form now (the typed readers'
    // errors), in the order of `addressKeys`.
    std::vector<fnd::Error> malformedKeys() const;
    // "<service> is not set up".
    std::string alertTitle() const;
    // Which keys to set (`missing`), in which file (its real path), and
    // whether a press or a new start then takes them.
    std::string alertMessage(const std::vector<std::string>& missing) const;
    // Which keys to correct and what is wrong with each, in which file; an
    // address is read at each use, so the next press takes the correction.
    std::string alertMessage(const std::vector<fnd::Error>& malformed) const;
};

// The one check every service's control makes before anything else, online
// or not: true when the service's settings are there and its addresses have
// their form. Otherwise the alert above is shown at once, the log names the
// keys and the file, and the answer is false: the caller then does nothing
// more, so no request leaves for a default or a misread host, no name is
// looked up and no sign-in page opens.
bool requireServiceSetup(const ServiceSetup& setup);
