#pragma once

#include "ShareManager/ServiceSetup.h"

// What each outside service of the share manager needs in the settings file
// before its controls do anything (docs/settings.md says the same, in each
// group's "Required" paragraph; its test checks that).
namespace service_setups {

const ServiceSetup& flickr();
const ServiceSetup& tumblr();
// The share, the like panel's message, preset codes and the photo import.
const ServiceSetup& facebook();
// The sign-in and the messages.
const ServiceSetup& twitter();
// A photo upload: the sign-in's keys and the image host's.
const ServiceSetup& twitterPhoto();
const ServiceSetup& postcard();
const ServiceSetup& mail();
// The product's page the like panel's "Rate in the App Store" opens.
const ServiceSetup& storePage();

}  // namespace service_setups
