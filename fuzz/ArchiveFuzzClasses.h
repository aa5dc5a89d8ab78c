// The archived classes the keyed-unarchiver fuzz target asks for, shaped like
// the editor's own: a preset (a value stack, a name, an optional preview
// name) and a manager whose history mixes plain entries and whole presets.

#pragma once

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace fuzzing {

class FuzzPreset : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "CustomPreset";
    fnd::Value stack;
    std::string name;
    std::optional<std::string> previewImageName;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override
    {
        coder.encodeValue(stack, "_ppStackArray");
        coder.encodeString(name, "_name");
        if (previewImageName)
            coder.encodeString(*previewImageName, "_previewImageName");
    }
    static std::shared_ptr<FuzzPreset> initWithCoder(fnd::KeyedUnarchiver& coder)
    {
        auto preset = std::make_shared<FuzzPreset>();
        auto name = coder.decodeStringForKey("_name");
        if (!name)
            return nullptr;
        preset->name = *name;
        preset->stack = coder.decodeValueForKey("_ppStackArray");
        preset->previewImageName = coder.decodeStringForKey("_previewImageName");
        return preset;
    }
};

class FuzzManager : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "CustomPresetsManager";
    std::map<std::string, fnd::ArchiveItem, std::less<>> history;
    std::vector<std::shared_ptr<FuzzPreset>> presets;
    int64_t maxIndexKey = 0;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override
    {
        coder.encodeItemDictionary(history, "_currentPPDictionary");
        coder.encodeObjectArray(presets, "_presets");
        coder.encodeInt(maxIndexKey, "_maxIndexKeyOfUsedEffect");
    }
    static std::shared_ptr<FuzzManager> initWithCoder(fnd::KeyedUnarchiver& coder)
    {
        auto manager = std::make_shared<FuzzManager>();
        manager->history = coder.decodeItemDictionaryOfClasses<FuzzPreset>("_currentPPDictionary");
        manager->presets = coder.decodeObjectArrayOfClass<FuzzPreset>("_presets");
        manager->maxIndexKey = coder.decodeInt64ForKey("_maxIndexKeyOfUsedEffect");
        coder.decodeFloatForKey("_scale");
        coder.decodeBoolForKey("_enabled");
        coder.decodeDataForKey("_thumbnail");
        return manager;
    }
};

}  // namespace fuzzing
