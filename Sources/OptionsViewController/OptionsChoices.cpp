#include "OptionsViewController/OptionsChoices.h"

#include "OptionsViewController/OptionsKeys.h"

#include "foundation/UserDefaults.h"

#include <algorithm>

ResolutionRange resolutionRangeForPlatform(int platformCode)
{
    switch (platformCode) {
    case 1:  // the first iPods and iPhones
    case 2:
    case 5:
    case 6: return {4, 3};
    case 3:
    case 7: return {5, 4};
    case 9: return {7, 4};  // any iPad 2
    default: return {6, 4};
    }
}

unsigned storedPreviewQuality(const fnd::UserDefaults& defaults)
{
    const fnd::Value stored = defaults.objectForKey(OptionsViewControllerPreviewOptionQualityKey);
    if (!stored.isNumber())
        return 0;
    const int64_t quality = stored.integerValue();
    return quality == 0 || quality == 1 ? unsigned(quality) : 2;
}

unsigned storedResolutionIndex(const fnd::UserDefaults& defaults, ResolutionRange range)
{
    const fnd::Value stored = defaults.objectForKey(OptionsViewControllerResolutionKey);
    if (!stored.isNumber())
        return range.defaultIndex;
    return unsigned(std::clamp<int64_t>(stored.integerValue(), 0, range.highestIndex));
}
