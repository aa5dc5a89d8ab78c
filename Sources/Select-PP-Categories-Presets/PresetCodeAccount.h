#pragma once

#include <string>
#include <string_view>

// The FTP account that holds preset codes, from the settings file; no real
// account is committed, so an unconfigured install fails its transfers.
struct PresetCodeAccount {
    static constexpr std::string_view kRootSetting = "preset_ftp_root";  // an ftp:// URL ending in "/"
    static constexpr std::string_view kUserSetting = "preset_ftp_user";
    static constexpr std::string_view kPasswordSetting = "preset_ftp_password";

    static PresetCodeAccount fromSettings();

    std::string root, user, password;
};
