#include "ImageEditorViewController/Editor/ImageEditorImageFile.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"

fnd::Data encoded_image_or_logged(fnd::Result<fnd::Data> encoded, std::string_view what)
{
    if (!encoded.ok()) {
        fnd::log("ImageEditor: cannot encode " + std::string(what) + ": " + encoded.error().localizedDescription());
        return {};
    }
    return std::move(*encoded);
}

bool store_image_file(std::span<const uint8_t> bytes, const std::string& path, std::string_view what)
{
    if (bytes.empty())
        return false;
    auto written = fnd::FileManager::writeFileAtomically(path, bytes);
    if (!written.ok()) {
        fnd::log("ImageEditor: cannot store " + std::string(what) + " in " + path + ": " +
                 written.error().localizedDescription());
        return false;
    }
    return true;
}

gfx::ImageRef read_image_file(const std::string& path, std::string_view what)
{
    auto decoded = gfx::Image::decodeFile(path);
    if (!decoded.ok()) {
        fnd::log("ImageEditor: no " + std::string(what) + " in " + path + ": " +
                 decoded.error().localizedDescription());
        return nullptr;
    }
    return *decoded;
}
