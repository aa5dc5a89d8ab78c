#include "FileListWPreview/VTImagesCache.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"

#include "graphics/ImageCodec.h"

VTImagesCache& VTImagesCache::getGlobalImagesCache()
{
    static VTImagesCache cache;
    return cache;
}

std::string VTImagesCache::parameterKey(const std::string& imageId) { return imageId + "_" + kParameterKeySuffix; }

void VTImagesCache::addImage(const gfx::ImageRef& image, const std::string& imageId, const std::string& groupId,
                             const std::optional<std::string>& additionalParameter)
{
    if (!image)
        return;
    Group& group = iImagesCache[groupId];
    group.images[imageId] = image;
    if (additionalParameter)
        group.parameters[imageId] = *additionalParameter;
}

void VTImagesCache::addImage(const gfx::ImageRef& image, const std::string& imageId, const std::string& groupId)
{
    addImage(image, imageId, groupId, std::nullopt);
}

gfx::ImageRef VTImagesCache::imageWithId(const std::string& imageId, const std::string& groupId,
                                         const std::optional<std::string>& additionalParameter) const
{
    auto group = iImagesCache.find(groupId);
    if (group == iImagesCache.end())
        return nullptr;
    if (additionalParameter) {
        auto stored = group->second.parameters.find(imageId);
        if (stored == group->second.parameters.end() || stored->second != *additionalParameter)
            return nullptr;
    }
    auto image = group->second.images.find(imageId);
    return image == group->second.images.end() ? nullptr : image->second;
}

gfx::ImageRef VTImagesCache::getImageWithId(const std::string& imageId, const std::string& groupId) const
{
    return imageWithId(imageId, groupId, std::nullopt);
}

void VTImagesCache::removeImageWithId(const std::string& imageId, const std::string& groupId)
{
    auto group = iImagesCache.find(groupId);
    if (group == iImagesCache.end())
        return;
    group->second.images.erase(imageId);
    group->second.parameters.erase(imageId);
}

void VTImagesCache::removeCacheGroupWithId(const std::string& groupId) { iImagesCache.erase(groupId); }

void VTImagesCache::removeAllImages() { iImagesCache.clear(); }

std::string VTImagesCache::cacheFilePath()
{
    std::string caches = fnd::Paths::appendingPathComponent(ServiceUtils::appLibraryDir(), "Caches");
    return fnd::Paths::appendingPathComponent(caches, kCacheFileName);
}

bool VTImagesCache::cacheExists() const { return fnd::FileManager::fileExists(cacheFilePath()); }

void VTImagesCache::save() const
{
    // A converted copy is written: the groups in memory keep their images,
    // so lookups after a save still answer pictures.
    fnd::Value::Dictionary root;
    for (const auto& [groupId, group] : iImagesCache) {
        fnd::Value::Dictionary entries;
        for (const auto& [imageId, image] : group.images) {
            auto jpeg = gfx::encodeJPEG(*image->uprightBitmap(), kSavedJPEGQuality);
            if (!jpeg) {
                fnd::log("VTImagesCache: cannot encode " + imageId + ": " + jpeg.error().localizedDescription());
                continue;
            }
            entries[imageId] = fnd::Value(std::move(*jpeg));
        }
        for (const auto& [imageId, parameter] : group.parameters)
            entries[parameterKey(imageId)] = fnd::Value(parameter);
        root[groupId] = fnd::Value(std::move(entries));
    }
    const std::string path = cacheFilePath();
    fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path));
    auto written = fnd::PropertyList::writePropertyList(fnd::Value(std::move(root)), path);
    if (!written)
        fnd::log("VTImagesCache: cannot write " + path + ": " + written.error().localizedDescription());
}

void VTImagesCache::load()
{
    iImagesCache.clear();
    auto content = fnd::PropertyList::propertyListWithContentsOfFile(cacheFilePath());
    if (!content || !content->isDictionary())
        return;
    for (const auto& [groupId, groupValue] : content->dictionaryValue()) {
        if (!groupValue.isDictionary())
            continue;
        Group group;
        const std::string suffix = std::string("_") + kParameterKeySuffix;
        for (const auto& [key, value] : groupValue.dictionaryValue()) {
            if (value.isString() && fnd::hasSuffix(key, suffix))
                group.parameters[key.substr(0, key.size() - suffix.size())] = value.string();
            else if (value.isData())
                if (auto image = gfx::Image::decode(value.data()))
                    group.images[key] = *image;
        }
        iImagesCache[groupId] = std::move(group);
    }
}
