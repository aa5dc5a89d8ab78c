#pragma once

#include <string>
#include <string_view>

// The FTP account that holds preset codes, from the settings file; no real
// account is committed, so an unconfigured install fails its transfers.
struct PresetCodeAccount {
    static constexpr std::string_view kRootSetting = "preset_ftp_root";  // an ftp:// URL ending in "/"
    static constexpr std::string_view kUserSetting = "preset_ftp_user";
    static constexpr std::string_view kPasswordSetting = "preset_ftp_password";

    static constexpr std::string_view kNotConfiguredTitle = "Preset codes are not set up";

    static PresetCodeAccount fromSettings();

    // Without a root there is no server to send a code to or fetch it from:
    // a transfer would only fail with the transfer library's own words.
    bool isConfigured() const { return !root.empty(); }
    // What to tell the user then: which settings to set, and where.
    static std::string notConfiguredMessage();

    std::string root, user, password;
};
