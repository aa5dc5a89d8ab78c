#pragma once

#include "Select-PP-Categories-Presets/CustomPreset.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class PostProcess;

// The files of the Library folder: the preset list, and the manager's own
// state (the effect history and its last valid key).
inline constexpr std::string_view kCustomPresetsFileName = "presets";
inline constexpr std::string_view kCustomPresetsManagerStateFileName = "SharedCustomPresetsManagerSavedState";
// An existing file of the two that cannot be read is renamed to its name plus
// this before anything is saved over it, replacing an older one.
inline constexpr std::string_view kUnreadableFileSuffix = ".unreadable";

// The process-wide keeper of the user's presets and of the effect history of
// the photo being edited.
//
// The history maps keys (the undo snapshot index each applied step produced)
// to what was applied there: an effect's entry, or a whole preset. Only the
// keys up to the last valid key count; undone steps stay stored above it
// until a push overwrites them. It is saved after every push. The preset list
// is read on first use and saved after each change.
//
// A file that exists but cannot be read gives an empty list or history, as
// on a fresh install, and is first renamed aside (logged), so no later save
// destroys what might be recovered. Write failures are logged; the atomic
// write keeps the previous file. Main thread only.
class CustomPresetsManager : public fnd::Archivable {
public:
    using HistoryValue = std::variant<fnd::Value, std::shared_ptr<CustomPreset>>;
    using History = std::map<unsigned, HistoryValue>;
    using Presets = std::vector<std::shared_ptr<CustomPreset>>;

    static constexpr const char* kArchiveClassName = "CustomPresetsManager";
    static constexpr std::string_view kCurrentPPDictionaryKey = "_currentPPDictionary";
    static constexpr std::string_view kMaxIndexKeyOfUsedEffectKey = "_maxIndexKeyOfUsedEffect";
    // What indexOfPreset answers for a preset not in the list.
    static constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

    // The shared manager; the first call reads the state file.
    static CustomPresetsManager& sharedCustomPresetsManager();
    // Forgets the shared manager without saving, as a restart would; the next
    // call reads the files again. References to the old one must not be used.
    static void resetSharedForTesting();

    CustomPresetsManager() = default;
    CustomPresetsManager(History history, unsigned maxIndexKeyOfUsedEffect);

    // ---- the preset list
    const Presets& presets();
    void savePresets();
    size_t presetsCount();
    // Null when the index is not below the count.
    std::shared_ptr<CustomPreset> presetWithIndex(size_t index);
    size_t indexOfPreset(const std::shared_ptr<CustomPreset>& preset);
    // The first preset whose name equals `name` exactly.
    std::shared_ptr<CustomPreset> presetWithName(std::string_view name);
    // Appends and saves; null and a preset already listed are ignored.
    void addPreset(std::shared_ptr<CustomPreset> preset);
    // Removes every occurrence of the preset, then its preview file, and saves.
    void deletePreset(const std::shared_ptr<CustomPreset>& preset);
    // NO, with nothing changed, unless both indexes are below the count;
    // otherwise moves the preset, saves, YES.
    bool movePresetAtIndex(size_t from, size_t to);
    // "Preset <d>" with the smallest d >= 1 that no preset is named exactly.
    std::string generateNameForNewPreset();

    // ---- the effect history
    History& currentPPDictionary() { return _currentPPDictionary; }
    unsigned maxIndexKeyOfUsedEffect() const { return _maxIndexKeyOfUsedEffect; }
    // Stores the effect's entry under the key (null removes the key), makes
    // it the last valid key and saves the state.
    void pushEffect(PostProcess* effect, unsigned indexKey);
    // The same with a whole preset, stored as the object itself.
    void pushPreset(std::shared_ptr<CustomPreset> preset, unsigned indexKey);
    // Drops the history, last valid key 0; the state file keeps the previous
    // state until the next push.
    void resetAllEffects();
    // Sets the last valid key (undo and redo); the state file is not written.
    void setMaxIndexKeyOfUsedEffect(unsigned key) { _maxIndexKeyOfUsedEffect = key; }
    void saveCurrentState();
    // The history's keys in ascending order; empty when there is no history.
    std::vector<unsigned> sortedEffectsIdentifiers() const;
    // A new preset of the history's entries up to the last valid key (an
    // applied preset flattened into its entries), named `name` or, when null,
    // generateNameForNewPreset(); null when there is nothing to put in it.
    // The preset is not added to the list.
    std::shared_ptr<CustomPreset> createCustomPresetWithName(CustomPreset::Name name);

    // The entry of an applied effect (kCustomPreset*Key).
    static fnd::Value entryForEffect(PostProcess& effect);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    static std::shared_ptr<CustomPresetsManager> initWithCoder(fnd::KeyedUnarchiver& coder);

private:
    static std::shared_ptr<CustomPresetsManager> loadSavedState();
    // The list, read from its file on first use.
    Presets& loadedPresets();
    void storeInHistory(unsigned indexKey, std::optional<HistoryValue> value);

    std::optional<Presets> _presets;  // read on first use
    History _currentPPDictionary;
    unsigned _maxIndexKeyOfUsedEffect = 0;
};
