#pragma once

#include <string>

// The application's Facebook identifier: the setting "facebook_app_id"
// (12 decimal digits), read on each call so that a changed settings file
// counts from the next session made; "" when unset or malformed.
std::string kFacebookAppID();
