#include "ShareManager/ServiceSetup.h"

#include "uikit/AlertView.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& keys)
{
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            text += i + 1 == keys.size() ? " and " : ", ";
        text += keys[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> ServiceSetup::missingKeys() const
{
    const fnd::Settings& settings = fnd::Settings::shared();
    std::vector<std::string> missing;
    for (std::string_view key : requiredKeys)
        if (settings.string(key).empty())
            missing.emplace_back(key);
    return missing;
}

std::vector<fnd::Error> ServiceSetup::malformedKeys() const
{
    const fnd::Settings& settings = fnd::Settings::shared();
    std::vector<fnd::Error> malformed;
    for (const ServiceAddressKey& address : addressKeys) {
        const fnd::Result<std::string> value =
            address.schemes.empty() ? settings.host(address.key) : settings.url(address.key, address.schemes);
        if (!value)
            malformed.push_back(value.error());
    }
    return malformed;
}

std::string ServiceSetup::alertTitle() const { return std::string(service) + " is not set up"; }

std::string ServiceSetup::alertMessage(const std::vector<std::string>& missing) const
{
    // The path on a line of its own: it is one long word, and a reader looks
    // for it.
    return "Set " + listed(missing) + " in the settings file\n" + fnd::Settings::filePath() + "\n" +
        (needsRestart ? "then start the editor again." : "then try again.");
}

std::string ServiceSetup::alertMessage(const std::vector<fnd::Error>& malformed) const
{
    std::string text;
    for (const fnd::Error& error : malformed)
        text += error.userInfo[fnd::Settings::kErrorKeyKey].string() + " " +
            error.userInfo[fnd::Settings::kErrorProblemKey].string() + ".\n";
    // Every address is read at its use: a correction counts at the next press.
    return text + "Correct " + (malformed.size() == 1 ? "it" : "them") + " in the settings file\n" +
        fnd::Settings::filePath() + "\nthen try again.";
}

bool requireServiceSetup(const ServiceSetup& setup)
{
    if (const std::vector<std::string> missing = setup.missingKeys(); !missing.empty()) {
        fnd::log(setup.alertTitle() + ": " + listed(missing) + (missing.size() == 1 ? " is" : " are") + " not set in " +
                 fnd::Settings::filePath());
        ui::AlertView::create(setup.alertTitle(), setup.alertMessage(missing), {}, "OK")->show();
        return false;
    }
    const std::vector<fnd::Error> malformed = setup.malformedKeys();
    if (malformed.empty())
        return true;
    for (const fnd::Error& error : malformed)
        fnd::log(setup.alertTitle() + ": " + error.localizedDescription());
    ui::AlertView::create(setup.alertTitle(), setup.alertMessage(malformed), {}, "OK")->show();
    return false;
}
