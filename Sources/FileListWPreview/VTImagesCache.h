#pragma once

#include "graphics/Image.h"

#include <map>
#include <optional>
#include <string>

// Images kept in memory in named groups, each image optionally tied to a
// parameter text that a lookup must match (the Documents list ties a
// thumbnail to its file's date text, so a changed file is not shown with its
// old picture). The groups survive between visits in "cache.dat" in the
// Caches folder. Main thread only.
class VTImagesCache {
public:
    static constexpr const char* kCacheFileName = "cache.dat";
    static constexpr const char* kPreviewImagesGroup = "FileListCell_PreviewImages";
    static constexpr const char* kParameterKeySuffix = "additionalParameter";
    static constexpr float kSavedJPEGQuality = 1.0f;

    static VTImagesCache& getGlobalImagesCache();

    void addImage(const gfx::ImageRef& image, const std::string& imageId, const std::string& groupId,
                  const std::optional<std::string>& additionalParameter);
    void addImage(const gfx::ImageRef& image, const std::string& imageId, const std::string& groupId);

    // Null when the group or the image is missing, or when a parameter is
    // given and the stored one is missing or differs.
    gfx::ImageRef imageWithId(const std::string& imageId, const std::string& groupId,
                              const std::optional<std::string>& additionalParameter) const;
    gfx::ImageRef getImageWithId(const std::string& imageId, const std::string& groupId) const;

    void removeImageWithId(const std::string& imageId, const std::string& groupId);
    void removeCacheGroupWithId(const std::string& groupId);
    void removeAllImages();

    static std::string cacheFilePath();
    bool cacheExists() const;
    // Writes every group atomically, images as JPEG data at full quality,
    // parameters as text under "<id>_additionalParameter". The groups in
    // memory stay as they are. A failed write is logged; nothing is lost.
    void save() const;
    // Replaces the groups in memory by the file's. A missing, damaged or
    // foreign file leaves the cache empty; an entry that does not decode is
    // left out.
    void load();

private:
    struct Group {
        std::map<std::string, gfx::ImageRef> images;
        std::map<std::string, std::string> parameters;
    };

    static std::string parameterKey(const std::string& imageId);

    std::map<std::string, Group> iImagesCache;
};
