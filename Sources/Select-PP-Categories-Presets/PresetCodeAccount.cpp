#include "Select-PP-Categories-Presets/PresetCodeAccount.h"

#include "foundation/Settings.h"

PresetCodeAccount PresetCodeAccount::fromSettings()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    return {settings.string(kRootSetting), settings.string(kUserSetting), settings.string(kPasswordSetting)};
}
