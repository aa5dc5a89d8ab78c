#pragma once

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKSharedUDID.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "uikit/Device.h"

#include "foundation/Paths.h"
#include "foundation/URL.h"

#include <algorithm>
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
    testing_support::writeSettingsFile("pasteboard_folder = " + testing_support::makeTempFolder("slots") + "\n" +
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

// The printable ASCII characters but the blank, '"' and '\' (92), turned
// by some places.
inline std::string testAlphabet(size_t shift)
{
    std::string printable;
    for (char c = 0x21; c < 0x7F; ++c) {
        if (c != '"' && c != '\\')
            printable += c;
    }
    std::rotate(printable.begin(), printable.begin() + static_cast<long>(shift), printable.end());
    return printable;
}

// The settings lines giving the scrambler these two alphabets.
inline std::string alphabetSettings(const std::string& first, const std::string& second)
{
    return "promotion_scrambler_alphabet_1 = " + fnd::percentEncode(first) + "\n" +
        "promotion_scrambler_alphabet_2 = " + fnd::percentEncode(second) + "\n";
}

}  // namespace promo_test
