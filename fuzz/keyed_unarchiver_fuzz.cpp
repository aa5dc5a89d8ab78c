// Feeds arbitrary bytes to the keyed unarchiver, asking for the classes the
// editor archives. Beyond "no crash, no undefined behaviour": a damaged
// archive is an error, and what unarchives and archives again unarchives.

#include "ArchiveFuzzClasses.h"
#include "FuzzSupport.h"

#include <cstdint>

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzzing::FuzzManager;
    using fuzzing::FuzzPreset;
    const std::span<const uint8_t> bytes(data, size);
    auto manager = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<FuzzManager>(bytes);
    if (manager) {
        check(*manager != nullptr, "success gives an object");
        if (auto again = fnd::KeyedArchiver::archivedDataWithRootObject(**manager))
            check(fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<FuzzManager>(*again).ok(),
                  "what unarchived, archived again, unarchives");
    }
    auto presets = fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<FuzzPreset>(bytes);
    if (presets)
        for (const auto& preset : *presets)
            check(preset != nullptr, "every preset of a whole array is there");
    return 0;
}
