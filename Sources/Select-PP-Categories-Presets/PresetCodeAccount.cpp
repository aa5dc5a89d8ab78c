#include "Select-PP-Categories-Presets/PresetCodeAccount.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"

PresetCodeAccount PresetCodeAccount::fromSettings()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    return {settings.string(kRootSetting), settings.string(kUserSetting), settings.string(kPasswordSetting)};
}

std::string PresetCodeAccount::notConfiguredMessage()
{
    const std::string file =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
    return "Sharing and loading presets as codes needs an FTP account. Set " + std::string(kRootSetting) +
        " (an ftp:// "
        "address ending in \"/\"), " +
        std::string(kUserSetting) + " and " + std::string(kPasswordSetting) + " in " + file +
        ", then start the editor again.";
}
