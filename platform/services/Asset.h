#pragma once

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <string>

namespace svc {

// The stored form of a library picture, as the assets library hands it out.
class AssetRepresentation {
public:
    AssetRepresentation(fnd::URL url, std::string filename, fnd::Value metadata)
        : url_(std::move(url)), filename_(std::move(filename)), metadata_(std::move(metadata))
    {
    }

    const fnd::URL& url() const { return url_; }
    const std::string& filename() const { return filename_; }
    // The file's image-file properties: everything a JPEG carries ("{TIFF}",
    // "{Exif}", "{GPS}", ...), the pixel size of other types.
    const fnd::Value& metadata() const { return metadata_; }

private:
    fnd::URL url_;
    std::string filename_;
    fnd::Value metadata_;
};

// One picture of the library.
class Asset {
public:
    explicit Asset(AssetRepresentation representation) : representation_(std::move(representation)) {}
    const AssetRepresentation& defaultRepresentation() const { return representation_; }

private:
    AssetRepresentation representation_;
};

}  // namespace svc
