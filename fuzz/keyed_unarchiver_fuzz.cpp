// Feeds arbitrary bytes to the keyed unarchiver, asking for the classes the
// editor archives: stand-ins that use every kind of field, and the editor's
// own readers of the preset list and of the preset manager's state. Beyond
// "no crash, no undefined behaviour": a damaged archive is an error, and what
// unarchives and archives again unarchives.

#include "ArchiveFuzzClasses.h"
#include "FuzzSupport.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using fuzzing::check;

namespace {

// The root object of class T, when the bytes hold one.
template <class T>
void checkObjectRoundTrip(std::span<const uint8_t> bytes)
{
    auto object = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<T>(bytes);
    if (!object)
        return;
    check(*object != nullptr, "success gives an object");
    if (auto again = fnd::KeyedArchiver::archivedDataWithRootObject(**object))
        check(fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<T>(*again).ok(),
              "what unarchived, archived again, unarchives");
}

// The root array of objects of class T, when the bytes hold one.
template <class T>
std::vector<std::shared_ptr<T>> checkArrayRoundTrip(std::span<const uint8_t> bytes)
{
    auto objects = fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<T>(bytes);
    if (!objects)
        return {};
    for (const auto& object : *objects)
        check(object != nullptr, "every object of a whole array is there");
    const std::vector<fnd::ArchiveObject> roots(objects->begin(), objects->end());
    if (auto again = fnd::KeyedArchiver::archivedDataWithRootObjectArray(roots))
        check(fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<T>(*again).ok(),
              "an array unarchived, archived again, unarchives");
    return *objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    checkObjectRoundTrip<fuzzing::FuzzManager>(bytes);
    checkArrayRoundTrip<fuzzing::FuzzPreset>(bytes);

    checkObjectRoundTrip<CustomPresetsManager>(bytes);
    for (const auto& preset : checkArrayRoundTrip<CustomPreset>(bytes))
        if (preset->previewImageName())
            check(CustomPreset::isPlainFileName(*preset->previewImageName()),
                  "a preview name read is a plain file name");
    return 0;
}
