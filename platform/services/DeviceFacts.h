#pragma once

#include <string>
#include <string_view>

namespace svc {

// What the editor asks about the machine it runs on. The answers are the
// real ones (the kernel's machine name, the platform's system version) unless
// the settings file overrides them, which is how the device tables are tried
// with another model's name.
class DeviceFacts {
public:
    static constexpr std::string_view kMachineSetting = "device_machine";
    static constexpr std::string_view kSystemVersionSetting = "device_system_version";
    // The device id's file, in the preferences folder.
    static constexpr std::string_view kUniqueIdentifierFileName = "device-uid";
    static constexpr size_t kUniqueIdentifierLength = 40;

    // The `machine` field of uname ("x86_64" on a PC), or the setting.
    static std::string machine();
    // `ui::Device`'s system version ("6.1"), or the setting.
    static std::string systemVersion();
    // A stable id of this user's installation: 40 lower-case hexadecimal
    // digits drawn once from the kernel's random source and kept in the
    // preferences folder. It is deliberately not derived from any machine
    // identifier, so it says nothing about the computer. A file that does
    // not hold such an id is replaced (and logged).
    static std::string uniqueIdentifier();
};

}  // namespace svc
