#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "PostProcess/PostProcess.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

namespace {

std::string libraryFile(std::string_view name)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name);
}

// A file that is there but cannot be read goes aside before anything is
// saved in its place: what it holds may still be recovered by hand.
void setAsideUnreadable(const std::string& path, const fnd::Error& error)
{
    const std::string aside = path + std::string(kUnreadableFileSuffix);
    if (fnd::FileManager::fileExists(aside))
        if (auto removed = fnd::FileManager::removeItem(aside); !removed)
            fnd::log("Presets: " + removed.error().localizedDescription());
    if (auto moved = fnd::FileManager::moveItem(path, aside); !moved) {
        fnd::log("Presets: " + error.localizedDescription() +
                 "; it could not be set aside: " + moved.error().localizedDescription());
        return;
    }
    fnd::log("Presets: " + error.localizedDescription() + "; kept as \"" + aside + "\", starting empty");
}

// The archive at `path` read by `read`, or nothing when the file is missing
// or unreadable (then set aside).
template <class T, class Read>
std::optional<T> readArchive(const std::string& path, Read read)
{
    if (!fnd::FileManager::fileExists(path))
        return std::nullopt;
    auto loaded = read(path);
    if (!loaded) {
        setAsideUnreadable(path, loaded.error());
        return std::nullopt;
    }
    return std::move(*loaded);
}

void logWriteFailure(const fnd::Result<void>& written)
{
    if (!written)
        fnd::log("Presets: not saved: " + written.error().localizedDescription());
}

std::optional<unsigned> historyKey(std::string_view text)
{
    unsigned key = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
    // Only the form this program writes, so that "1" and "01" cannot both
    // claim one key.
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(key) != text)
        return std::nullopt;
    return key;
}

std::shared_ptr<CustomPresetsManager>& sharedSlot()
{
    static std::shared_ptr<CustomPresetsManager> shared;
    return shared;
}

}  // namespace

CustomPresetsManager& CustomPresetsManager::sharedCustomPresetsManager()
{
    auto& shared = sharedSlot();
    if (!shared)
        shared = loadSavedState();
    return *shared;
}

void CustomPresetsManager::resetSharedForTesting() { sharedSlot().reset(); }

std::shared_ptr<CustomPresetsManager> CustomPresetsManager::loadSavedState()
{
    auto loaded = readArchive<std::shared_ptr<CustomPresetsManager>>(
        libraryFile(kCustomPresetsManagerStateFileName),
        fnd::KeyedUnarchiver::unarchiveObjectOfClassWithFile<CustomPresetsManager>);
    return loaded ? std::move(*loaded) : std::make_shared<CustomPresetsManager>();
}

CustomPresetsManager::CustomPresetsManager(History history, unsigned maxIndexKeyOfUsedEffect)
    : _currentPPDictionary(std::move(history)), _maxIndexKeyOfUsedEffect(maxIndexKeyOfUsedEffect)
{
}

// ---- the preset list ---------------------------------------------------------

const CustomPresetsManager::Presets& CustomPresetsManager::presets() { return loadedPresets(); }

CustomPresetsManager::Presets& CustomPresetsManager::loadedPresets()
{
    if (!_presets)
        _presets = readArchive<Presets>(libraryFile(kCustomPresetsFileName),
                                        fnd::KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<CustomPreset>)
                       .value_or(Presets{});
    return *_presets;
}

void CustomPresetsManager::savePresets()
{
    logWriteFailure(fnd::KeyedArchiver::archiveRootObjectArray(presets(), libraryFile(kCustomPresetsFileName)));
}

size_t CustomPresetsManager::presetsCount() { return presets().size(); }

std::shared_ptr<CustomPreset> CustomPresetsManager::presetWithIndex(size_t index)
{
    return index < presets().size() ? presets()[index] : nullptr;
}

size_t CustomPresetsManager::indexOfPreset(const std::shared_ptr<CustomPreset>& preset)
{
    const auto found = std::find(presets().begin(), presets().end(), preset);
    return found == presets().end() ? kNotFound : size_t(found - presets().begin());
}

std::shared_ptr<CustomPreset> CustomPresetsManager::presetWithName(std::string_view name)
{
    for (const auto& preset : presets())
        if (*preset->name() == name)
            return preset;
    return nullptr;
}

void CustomPresetsManager::addPreset(std::shared_ptr<CustomPreset> preset)
{
    if (!preset || indexOfPreset(preset) != kNotFound)
        return;
    loadedPresets().push_back(std::move(preset));
    savePresets();
}

void CustomPresetsManager::deletePreset(const std::shared_ptr<CustomPreset>& preset)
{
    if (!preset)
        return;
    const std::shared_ptr<CustomPreset> keptUntilDone = preset;  // the caller's may be the listed one
    std::erase(loadedPresets(), keptUntilDone);
    keptUntilDone->setPreviewImage(nullptr);
    savePresets();
}

bool CustomPresetsManager::movePresetAtIndex(size_t from, size_t to)
{
    if (from >= presetsCount() || to >= presetsCount())
        return false;
    Presets& list = loadedPresets();
    std::shared_ptr<CustomPreset> moved = std::move(list[from]);
    list.erase(list.begin() + std::ptrdiff_t(from));
    list.insert(list.begin() + std::ptrdiff_t(to), std::move(moved));
    savePresets();
    return true;
}

std::string CustomPresetsManager::generateNameForNewPreset()
{
    std::set<std::string, std::less<>> taken;
    for (const auto& preset : presets())
        taken.insert(*preset->name());
    for (int d = 1;; ++d)
        if (std::string name = fnd::format("Preset %d", d); !taken.contains(name))
            return name;
}

// ---- the effect history -------------------------------------------------------------

fnd::Value CustomPresetsManager::entryForEffect(PostProcess& effect)
{
    fnd::Value entry = fnd::Value::dictionary({{std::string(kCustomPresetEffectNameKey), effect.get_name()}});
    if (PostProcessParameter* p1 = effect.param_1())
        entry.set(kCustomPresetParam1NumberValueKey, p1->value());
    if (PostProcessParameter* p2 = effect.param_2())
        entry.set(kCustomPresetParam2NumberValueKey, p2->value());
    if (effect.isCenterSupported()) {
        entry.set(kCustomPresetCenterEffectXValueKey, effect.effectCenter().x);
        entry.set(kCustomPresetCenterEffectYValueKey, effect.effectCenter().y);
    }
    return entry;
}

void CustomPresetsManager::storeInHistory(unsigned indexKey, std::optional<HistoryValue> value)
{
    if (value)
        _currentPPDictionary[indexKey] = std::move(*value);
    else
        _currentPPDictionary.erase(indexKey);
    _maxIndexKeyOfUsedEffect = indexKey;
    saveCurrentState();
}

void CustomPresetsManager::pushEffect(PostProcess* effect, unsigned indexKey)
{
    storeInHistory(indexKey, effect ? std::optional<HistoryValue>(entryForEffect(*effect)) : std::nullopt);
}

void CustomPresetsManager::pushPreset(std::shared_ptr<CustomPreset> preset, unsigned indexKey)
{
    storeInHistory(indexKey, preset ? std::optional<HistoryValue>(std::move(preset)) : std::nullopt);
}

void CustomPresetsManager::resetAllEffects()
{
    _currentPPDictionary.clear();
    _maxIndexKeyOfUsedEffect = 0;
}

void CustomPresetsManager::saveCurrentState()
{
    logWriteFailure(fnd::KeyedArchiver::archiveRootObject(*this, libraryFile(kCustomPresetsManagerStateFileName)));
}

std::vector<unsigned> CustomPresetsManager::sortedEffectsIdentifiers() const
{
    std::vector<unsigned> keys;
    for (const auto& [key, value] : _currentPPDictionary)
        keys.push_back(key);
    return keys;  // a std::map walks its keys in ascending order
}

std::shared_ptr<CustomPreset> CustomPresetsManager::createCustomPresetWithName(CustomPreset::Name name)
{
    fnd::Value::Array entries;
    for (const auto& [key, value] : _currentPPDictionary) {
        if (key > _maxIndexKeyOfUsedEffect)
            break;
        if (const auto* preset = std::get_if<std::shared_ptr<CustomPreset>>(&value))
            entries.insert(entries.end(), (*preset)->ppStackArray().begin(), (*preset)->ppStackArray().end());
        else
            entries.push_back(std::get<fnd::Value>(value));
    }
    if (entries.empty())
        return nullptr;
    if (!name)
        name = std::make_shared<const std::string>(generateNameForNewPreset());
    return std::make_shared<CustomPreset>(std::move(entries), std::move(name));
}

// ---- archive -------------------------------------------------------------------------

void CustomPresetsManager::encodeWithCoder(fnd::KeyedArchiver& coder) const
{
    std::map<std::string, fnd::ArchiveItem, std::less<>> items;
    for (const auto& [key, value] : _currentPPDictionary) {
        if (const auto* preset = std::get_if<std::shared_ptr<CustomPreset>>(&value))
            items.emplace(std::to_string(key), fnd::ArchiveItem(*preset));
        else
            items.emplace(std::to_string(key), fnd::ArchiveItem(std::get<fnd::Value>(value)));
    }
    coder.encodeItemDictionary(items, kCurrentPPDictionaryKey);
    coder.encodeInt(_maxIndexKeyOfUsedEffect, kMaxIndexKeyOfUsedEffectKey);
}

std::shared_ptr<CustomPresetsManager> CustomPresetsManager::initWithCoder(fnd::KeyedUnarchiver& coder)
{
    History history;
    for (auto& [text, item] : coder.decodeItemDictionaryOfClasses<CustomPreset>(kCurrentPPDictionaryKey)) {
        const std::optional<unsigned> key = historyKey(text);
        if (!key) {
            coder.failWithError("effect history key \"" + text + "\" is not a whole number");
            return nullptr;
        }
        if (item.isObject())
            history[*key] = std::static_pointer_cast<CustomPreset>(item.object);  // the only class asked for
        else if (item.value.isDictionary())
            history[*key] = std::move(item.value);
        else {
            coder.failWithError("effect history entry " + text + " is neither an entry nor a preset");
            return nullptr;
        }
    }
    const int64_t maxKey = coder.decodeInt64ForKey(kMaxIndexKeyOfUsedEffectKey);
    if (maxKey < 0 || maxKey > int64_t(std::numeric_limits<unsigned>::max())) {
        coder.failWithError("last valid effect history key " + std::to_string(maxKey) + " is out of range");
        return nullptr;
    }
    return std::make_shared<CustomPresetsManager>(std::move(history), unsigned(maxKey));
}
