#include "Select-PP-Categories-Presets/PresetCodeAccount.h"

#include "foundation/Settings.h"

PresetCodeAccount PresetCodeAccount::fromSettings()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    return {settings.string(kRootSetting), settings.string(kUserSetting), settings.string(kPasswordSetting)};
}

std::string PresetCodeAccount::notConfiguredMessage()
{
    const std::string file = fnd::Settings::filePath();
    const std::string root(kRootSetting), user(kUserSetting), password(kPasswordSetting);
    return "Sharing and loading presets as codes needs an FTP account. Set " + root +
        " (an ftp:// address ending in \"/\"), " + user + " and " + password + " in " + file + ", then try again.";
}
