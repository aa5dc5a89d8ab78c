#include "Select-PP-Categories-Presets/CustomPreset.h"

#include "Controls/StringWithUUID.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include <cerrno>
#include <utility>

namespace {

std::string previewPath(std::string_view name)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name);
}

bool isMissing(const fnd::Error& error)
{
    return error.userInfo[fnd::FileManager::kPOSIXErrorKey].integerValue() == ENOENT;
}

// Removes a preview file of the Library folder. True when it is gone:
// removed, already missing, or not a regular file (never ours, so left
// alone and not counted as a preview).
bool removePreviewFile(const std::string& name)
{
    const std::string path = previewPath(name);
    auto attributes = fnd::FileManager::attributesOfItem(path);
    if (!attributes) {
        if (isMissing(attributes.error()))
            return true;
        fnd::log("Preset preview: " + attributes.error().localizedDescription());
        return false;
    }
    if (attributes->type != fnd::FileType::Regular) {
        fnd::log("Preset preview: \"" + path + "\" is not a regular file; left alone");
        return true;
    }
    if (auto removed = fnd::FileManager::removeItem(path); !removed) {
        fnd::log("Preset preview: the old picture stays: " + removed.error().localizedDescription());
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<CustomPreset> CustomPreset::initWithPPStackArray(fnd::Value::Array ppStackArray, std::string_view name)
{
    return std::make_shared<CustomPreset>(std::move(ppStackArray), std::make_shared<const std::string>(name));
}

CustomPreset::CustomPreset(fnd::Value::Array ppStackArray, Name name, std::optional<std::string> previewImageName)
    : _ppStackArray(std::move(ppStackArray)), _name(name ? std::move(name) : std::make_shared<const std::string>())
{
    if (previewImageName && !isPlainFileName(*previewImageName))
        fnd::log("Preset \"" + *_name + "\": preview name \"" + *previewImageName +
                 "\" is not a plain file name; taken as no preview");
    else
        _previewImageName = std::move(previewImageName);
}

void CustomPreset::setName(Name name)
{
    if (!name || name == _name)
        return;
    _name = std::move(name);
    fnd::NotificationCenter::defaultCenter().post(std::string(kCustomPresetNameDidChangeNotification), this);
}

bool CustomPreset::isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
        name.find('\0') == std::string_view::npos;
}

gfx::ImageRef CustomPreset::previewImage()
{
    if (!_previewImageName)
        return nullptr;
    auto image = gfx::Image::decodeFile(previewPath(*_previewImageName));
    if (!image) {
        fnd::log("Preset preview of \"" + *_name + "\" forgotten: " + image.error().localizedDescription());
        _previewImageName.reset();
        return nullptr;
    }
    return *image;
}

bool CustomPreset::setPreviewImage(const gfx::ImageRef& image)
{
    if (!image) {
        if (_previewImageName && !removePreviewFile(*_previewImageName))
            return false;
        _previewImageName.reset();
        return true;
    }
    auto jpeg = gfx::encodeJPEG(*image->uprightBitmap(), kPreviewJPEGQuality);
    if (!jpeg) {
        fnd::log("Preset preview of \"" + *_name + "\" not stored: " + jpeg.error().localizedDescription());
        return false;
    }
    std::string newName = stringWithUUID() + ".jpg";
    if (auto written = fnd::FileManager::writeFileAtomically(previewPath(newName), *jpeg); !written) {
        fnd::log("Preset preview of \"" + *_name + "\" not stored: " + written.error().localizedDescription());
        return false;
    }
    // Only once the new picture is safe does the old one go; if it cannot,
    // the preset keeps its old picture rather than two files.
    if (_previewImageName && !removePreviewFile(*_previewImageName)) {
        if (auto removed = fnd::FileManager::removeItem(previewPath(newName)); !removed)
            fnd::log("Preset preview: " + removed.error().localizedDescription());
        return false;
    }
    _previewImageName = std::move(newName);
    fnd::NotificationCenter::defaultCenter().post(std::string(kCustomPresetImageDidChangeNotification), this);
    return true;
}

void CustomPreset::encodeWithCoder(fnd::KeyedArchiver& coder) const
{
    coder.encodeValue(fnd::Value(_ppStackArray), kPPStackArrayKey);
    coder.encodeString(*_name, kNameKey);
    if (_previewImageName)
        coder.encodeString(*_previewImageName, kPreviewImageNameKey);
}

std::shared_ptr<CustomPreset> CustomPreset::initWithCoder(fnd::KeyedUnarchiver& coder)
{
    auto name = coder.decodeStringForKey(kNameKey);
    if (!name) {
        coder.failWithError("a preset without a name");
        return nullptr;
    }
    const fnd::Value stack = coder.decodeValueForKey(kPPStackArrayKey);
    if (!stack.isArray()) {
        coder.failWithError("preset \"" + *name + "\" has no list of effects");
        return nullptr;
    }
    for (const fnd::Value& entry : stack.arrayValue())
        if (!entry.isDictionary()) {
            coder.failWithError("preset \"" + *name + "\" has an entry that is not a dictionary");
            return nullptr;
        }
    return std::make_shared<CustomPreset>(stack.arrayValue(), std::make_shared<const std::string>(std::move(*name)),
                                          coder.decodeStringForKey(kPreviewImageNameKey));
}
