#pragma once

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"
#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The keys of a preset entry, one applied effect as a dictionary: the
// effect's name always; its first and second parameter values (floats) when
// it has those parameters; its centre, normalised to 0..1 of the image, when
// it supports one. The main screen reads the same keys when it renders a preset.
inline constexpr std::string_view kCustomPresetEffectNameKey = "EffectName";
inline constexpr std::string_view kCustomPresetParam1NumberValueKey = "Param1NumberValue";
inline constexpr std::string_view kCustomPresetParam2NumberValueKey = "Param2NumberValue";
inline constexpr std::string_view kCustomPresetCenterEffectXValueKey = "CenterEffectXValueKey";
inline constexpr std::string_view kCustomPresetCenterEffectYValueKey = "CenterEffectYValueKey";

// Posted with the preset as object, no user information: its name was
// replaced; a new preview picture was stored.
inline constexpr std::string_view kCustomPresetNameDidChangeNotification = "CustomPresetNameDidChangeNotification";
inline constexpr std::string_view kCustomPresetImageDidChangeNotification = "CustomPresetImageDidChangeNotification";

// A named preset: the entries of the effects it applies, in order, and a
// preview picture kept as a JPEG file of its own in the Library folder.
//
// The preview file name comes back from an archive on disk, so it is trusted
// only as a plain file name ("a.jpg", not "../a" or "."); anything else counts
// as no preview, and only a regular file is ever removed. Main thread only.
class CustomPreset : public fnd::Archivable {
public:
    // Shared, so that setName can tell the same object from an equal one.
    using Name = std::shared_ptr<const std::string>;

    static constexpr const char* kArchiveClassName = "CustomPreset";
    static constexpr std::string_view kPPStackArrayKey = "_ppStackArray";
    static constexpr std::string_view kNameKey = "_name";
    static constexpr std::string_view kPreviewImageNameKey = "_previewImageName";
    static constexpr float kPreviewJPEGQuality = 0.9f;

    // A preset of copies of the entries and of the name; no preview.
    static std::shared_ptr<CustomPreset> initWithPPStackArray(fnd::Value::Array ppStackArray, std::string_view name);
    // A preview name that is not a plain file name is dropped (logged).
    CustomPreset(fnd::Value::Array ppStackArray, Name name, std::optional<std::string> previewImageName = {});

    const fnd::Value::Array& ppStackArray() const { return _ppStackArray; }
    const Name& name() const { return _name; }
    // Takes the object itself. The same object as now changes nothing; any
    // other (an equal text too) replaces the name and posts
    // kCustomPresetNameDidChangeNotification. A null name is refused.
    void setName(Name name);

    // The file name (not path) of the preview in the Library folder, if any.
    const std::optional<std::string>& previewImageName() const { return _previewImageName; }
    // The preview read from its file; null without one. A file that cannot
    // be read as an image is forgotten (logged), so the next preview does
    // not try to replace it.
    gfx::ImageRef previewImage();
    // Stores a new preview as "<UUID>.jpg" (JPEG at 0.9): the new file is
    // written first, then the old one removed, and only then the name
    // switched and kCustomPresetImageDidChangeNotification posted (YES).
    // When the write fails, or the old file cannot be removed (the new one is
    // then removed again), the old name and file stay and the answer is NO.
    // Null removes the preview: YES when it is gone (or there was none),
    // without a notification.
    bool setPreviewImage(const gfx::ImageRef& image);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    static std::shared_ptr<CustomPreset> initWithCoder(fnd::KeyedUnarchiver& coder);

    // True for a name that stays inside its folder: no "/", not "" / "." / "..".
    static bool isPlainFileName(std::string_view name);

private:
    fnd::Value::Array _ppStackArray;
    Name _name;
    std::optional<std::string> _previewImageName;
};
