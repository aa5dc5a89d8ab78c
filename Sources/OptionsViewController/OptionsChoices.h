#pragma once

#include "foundation/Value.h"

#include <array>
#include <string_view>

namespace fnd {
class UserDefaults;
}

// The choices the options offer, by index: working resolutions (longer side
// in pixels), what the editor opens at start, and preview qualities.
inline constexpr std::array<std::string_view, 8> kResolutionTitles = {"320",  "640",  "800",  "1024",
                                                                      "1600", "2048", "2592", "3072"};
inline constexpr std::array<std::string_view, 2> kStartAppTitles = {"Main Menu", "Photo Library"};
inline constexpr std::array<std::string_view, 3> kPreviewQualityTitles = {"Low", "Normal", "High"};

// The highest resolution index a device can work at, and the one offered
// until the user picks another, by the device's platform code.
struct ResolutionRange {
    unsigned highestIndex;
    unsigned defaultIndex;
};
ResolutionRange resolutionRangeForPlatform(int platformCode);

// The stored settings as indexes into the lists above. A defaults file can be
// damaged or edited by hand, so a stored value is never trusted as an index:
// a quality other than 0 or 1 reads as 2 (as the engine reads it), a
// resolution outside the device's range as the nearest bound, and anything
// that is not a number as if absent.
unsigned storedPreviewQuality(const fnd::UserDefaults& defaults);
unsigned storedResolutionIndex(const fnd::UserDefaults& defaults, ResolutionRange range);
