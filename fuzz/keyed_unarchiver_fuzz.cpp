// Feeds arbitrary bytes to the keyed unarchiver as the editor's own archives:
// the preset list (an array of CustomPreset) and the preset manager's state
// (CustomPresetsManager: the effect history, entries and whole presets, and
// its last valid key), read by the classes that read them from disk. Beyond
// "no crash, no undefined behaviour": a damaged archive is an error, what
// unarchives and archives again unarchives, and a restored history makes a
// preset of entries only.

#include "FuzzSupport.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using fuzzing::check;

namespace {

void checkPreset(const CustomPreset& preset)
{
    check(preset.name() != nullptr, "a preset read has a name");
    for (const fnd::Value& entry : preset.ppStackArray())
        check(entry.isDictionary(), "a preset read holds only entries");
    if (preset.previewImageName())
        check(CustomPreset::isPlainFileName(*preset.previewImageName()), "a preview name read is a plain file name");
}

void checkPresetList(std::span<const uint8_t> bytes)
{
    auto presets = fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<CustomPreset>(bytes);
    if (!presets)
        return;
    for (const auto& preset : *presets) {
        check(preset != nullptr, "every preset of a whole list is there");
        checkPreset(*preset);
    }
    const std::vector<fnd::ArchiveObject> roots(presets->begin(), presets->end());
    if (auto again = fnd::KeyedArchiver::archivedDataWithRootObjectArray(roots))
        check(fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithData<CustomPreset>(*again).ok(),
              "a preset list unarchived, archived again, unarchives");
}

void checkManagerState(std::span<const uint8_t> bytes)
{
    auto manager = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<CustomPresetsManager>(bytes);
    if (!manager)
        return;
    check(*manager != nullptr, "success gives a manager");
    CustomPresetsManager& state = **manager;
    for (const auto& [key, value] : state.currentPPDictionary()) {
        if (const auto* preset = std::get_if<std::shared_ptr<CustomPreset>>(&value)) {
            check(*preset != nullptr, "a preset in the history is there");
            checkPreset(**preset);
        } else
            check(std::get<fnd::Value>(value).isDictionary(), "a history entry read is an entry");
    }
    // What the editor makes of a restored history: a preset of its steps up
    // to the last valid key, applied presets flattened into their entries.
    if (auto preset = state.createCustomPresetWithName(std::make_shared<const std::string>("fuzz")))
        checkPreset(*preset);
    if (auto again = fnd::KeyedArchiver::archivedDataWithRootObject(state))
        check(fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<CustomPresetsManager>(*again).ok(),
              "a manager's state unarchived, archived again, unarchives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    checkPresetList(bytes);
    checkManagerState(bytes);
    return 0;
}
