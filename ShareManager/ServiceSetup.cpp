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

std::string ServiceSetup::alertTitle() const { return std::string(service) + " is not set up"; }

std::string ServiceSetup::alertMessage(const std::vector<std::string>& missing) const
{
    // The path on a line of its own: it is one long word, and a reader looks
    // for it.
    return "Set " + listed(missing) + " in the settings file\n" + fnd::Settings::filePath() + "\n" +
        (needsRestart ? "then start the editor again." : "then try again.");
}

bool requireServiceSetup(const ServiceSetup& setup)
{
    const std::vector<std::string> missing = setup.missingKeys();
    if (missing.empty())
        return true;
    fnd::log(setup.alertTitle() + ": " + listed(missing) + (missing.size() == 1 ? " is" : " are") + " not set in " +
             fnd::Settings::filePath());
    ui::AlertView::create(setup.alertTitle(), setup.alertMessage(missing), {}, "OK")->show();
    return false;
}
