#include "DeviceInfo/DeviceInfo.h"

#include "services/DeviceFacts.h"
#include "uikit/Screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

struct ExactMachine {
    std::string_view machine;
    int code;
};

// Tried in this order; the substring tests come after every exact one.
constexpr std::array<ExactMachine, 10> kExactMachines{{
    {"i386", 0},
    {"iPod1,1", 1},
    {"iPod2,1", 2},
    {"iPod3,1", 3},
    {"iPod4,1", 4},
    {"iPhone1,1", 5},
    {"iPhone1,2", 6},
    {"iPhone2,1", 7},
    {"iPad1,1", 8},
    {"iPhone3,1", 11},
}};
constexpr std::string_view kIPhone4Machine = "iPhone3,1";

int platformForMachine(std::string_view machine)
{
    for (const ExactMachine& entry : kExactMachines)
        if (machine == entry.machine)
            return entry.code;
    if (machine.find("iPad2") != std::string_view::npos)
        return 9;
    if (machine.find("iPad3") != std::string_view::npos)
        return 10;
    return 12;
}

// The leading decimal digits of a version part (after spaces); 0 when there
// are none. Saturates rather than overflowing on an absurdly long part.
uint64_t partValue(std::string_view part)
{
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            break;
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), std::numeric_limits<uint32_t>::max());
    }
    return value;
}

unsigned versionIndex(std::string_view version)
{
    uint64_t weight = 10000;
    uint64_t sum = 0;
    size_t start = 0;
    while (start <= version.size()) {
        // A point right at the start of a part belongs to it, so ".5" is one
        // part (worth 0), as in the version strings the platform compared.
        size_t point = start + 1 <= version.size() ? version.find('.', start + 1) : std::string_view::npos;
        if (point == std::string_view::npos)
            point = version.size();
        sum += weight * partValue(version.substr(start, point - start));
        if (weight < 100)
            break;
        weight /= 100;
        start = point + 1;
    }
    return unsigned(std::min<uint64_t>(sum, std::numeric_limits<unsigned>::max()));
}

}  // namespace

int DeviceInfo::platform() { return platformForMachine(svc::DeviceFacts::machine()); }

unsigned DeviceInfo::currentVersionIndex() { return versionIndex(iosVersion()); }

bool DeviceInfo::hasRetinaDisplay() { return ui::Screen::mainScreen().scale() > 1; }

std::string DeviceInfo::iosVersion() { return svc::DeviceFacts::systemVersion(); }

bool IsRunningOnIPhone4() { return svc::DeviceFacts::machine() == kIPhone4Machine; }
