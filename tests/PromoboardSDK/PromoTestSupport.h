#pragma once

#include "PromoboardSDK/PMSDKConfig.h"
#include "PromoboardSDK/PMSDKSharedUDID.h"
#include "PromoboardSDK/PMStringUtils.h"

#include "support/TestHome.h"
#include "support/TestSettings.h"

#include "uikit/Device.h"

#include "foundation/Paths.h"

#include <string>

namespace promo_test {

// Plays a phone for the test's scope; the pad comes back after.
class PhoneIdiom {
public:
    PhoneIdiom() { ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone); }
    ~PhoneIdiom() { ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad); }
};

// A fresh start for the promotion client's class-wide state: its own slot
// folder (so that no earlier test's slots are seen), the given extra
// settings, nothing kept from earlier identifiers, scrambler tables or styles.
inline void freshClientState(const std::string& extraSettings = {})
{
    testing_support::useSettings("pasteboard_folder = " + testing_support::makeTempFolder("slots") + "\n" +
                                 extraSettings);
    PMSDKSharedUDID::resetForTesting();
    PMStringUtils::resetScramblerForTesting();
    PMSDKConfig::sharedInstance().resetForTesting();
}

// The defaults file of one application playing on this device.
inline std::string applicationDefaultsPath(const std::string& name)
{
    return fnd::Paths::appendingPathComponent(testing_support::makeTempFolder(name), "defaults.plist");
}

}  // namespace promo_test
