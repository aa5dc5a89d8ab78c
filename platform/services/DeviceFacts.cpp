#include "services/DeviceFacts.h"

#include "foundation/FileManager.h"
#include "foundation/HexDigit.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/UUID.h"
#include "uikit/Device.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <sys/utsname.h>

namespace svc {

namespace {

bool isUniqueIdentifier(std::string_view text)
{
    return text.size() == DeviceFacts::kUniqueIdentifierLength && std::all_of(text.begin(), text.end(), [](char c) {
               return fnd::hexDigitValue(c) >= 0 && !(c >= 'A' && c <= 'F');
           });
}

std::string newUniqueIdentifier()
{
    std::array<uint8_t, DeviceFacts::kUniqueIdentifierLength / 2> bytes;
    fnd::fillRandomBytes(bytes.data(), bytes.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace

std::string DeviceFacts::machine()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    if (settings.has(kMachineSetting))
        return settings.string(kMachineSetting);
    struct utsname name;
    if (uname(&name) != 0) {
        fnd::log("device facts: uname failed; the machine is unknown");
        return {};
    }
    return name.machine;
}

std::string DeviceFacts::systemVersion()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    if (settings.has(kSystemVersionSetting))
        return settings.string(kSystemVersionSetting);
    return ui::Device::currentDevice().systemVersion();
}

std::string DeviceFacts::uniqueIdentifier()
{
    // Two first callers at once would otherwise make two ids.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), kUniqueIdentifierFileName);
    if (fnd::FileManager::fileExists(path)) {
        auto text = fnd::FileManager::readTextFile(path);
        if (text && isUniqueIdentifier(*text))
            return *text;
        fnd::log("device facts: " + path + " does not hold a device id; making a new one");
    }
    std::string id = newUniqueIdentifier();
    if (auto written = fnd::FileManager::writeFileAtomically(path, id); !written)
        fnd::log("device facts: the device id could not be kept: " + written.error().localizedDescription());
    return id;
}

}  // namespace svc
