#include "facebook/core/VTFacebookAppID.h"

#include "facebook/core/FCHostSettings.h"

std::string kFacebookAppID() { return FCHostSettings::appID().value_or(""); }
