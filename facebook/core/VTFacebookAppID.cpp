#include "facebook/VTFacebookAppID.h"

#include "facebook/FCHostSettings.h"

std::string kFacebookAppID() { return FCHostSettings::appID().value_or(""); }
