#include "PostProcess/Additional/BundleImageCache.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace bundle_image_cache {

namespace {

// A file's bytes with the key that names them: the path and a fingerprint of
// the content. Reading a texture file costs a small fraction of decoding it,
// and unlike the file's inode and time stamps the content cannot match an
// older version of a file rewritten within one clock tick.
struct KeyedBytes {
    std::string key;
    fnd::Data bytes;
};

std::optional<KeyedBytes> readKeyed(const std::string& path)
{
    fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(path);
    if (!bytes) {
        fnd::log("bundle image not read: " + bytes.error().localizedDescription());
        return std::nullopt;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size());
    std::string key =
        path + '\n' + std::to_string(content.size()) + ':' + std::to_string(std::hash<std::string_view>{}(content));
    return KeyedBytes{std::move(key), std::move(bytes.value())};
}

// The picture in the bytes, as gfx::Image::fromFile makes it from the file
// (its scale 2 when the file name says "@2x").
gfx::ImageRef decodeBytes(const std::string& path, const fnd::Data& bytes)
{
    fnd::Result<gfx::DecodedImage> decoded = gfx::decodeImage(bytes);
    if (!decoded) {
        fnd::log("bundle image not decoded: " + path + ": " + decoded.error().localizedDescription());
        return nullptr;
    }
    const float scale = fnd::Paths::lastPathComponent(path).find("@2x") != std::string::npos ? 2.0f : 1.0f;
    return gfx::Image::make(decoded.value().bitmap, scale, decoded.value().orientation);
}

size_t pictureBytes(const gfx::Image& image) { return image.bitmap()->bytesPerRow() * size_t(image.pixelHeight()); }

size_t editableBytes(const ImageEditable& editable) { return size_t(editable.bytesPerRow()) * editable.height(); }

gfx::ImageRef cachedPicture(const std::string& path, const KeyedBytes& file, ResourceCache& cache)
{
    return cache.obtain<gfx::Image>(
        file.key, [&] { return decodeBytes(path, file.bytes); }, pictureBytes);
}

// Drawn at `size`, or at the picture's own size without one.
std::shared_ptr<const ImageEditable> editableAt(const std::string& path, std::optional<std::pair<int, int>> size,
                                                ResourceCache& cache)
{
    const std::optional<KeyedBytes> file = readKeyed(path);
    if (!file)
        return nullptr;
    const std::string sized = file->key + '\n' +
        (size ? std::to_string(size->first) + 'x' + std::to_string(size->second) : std::string("own"));
    return cache.obtain<ImageEditable>(
        sized,
        [&]() -> std::shared_ptr<const ImageEditable> {
            const gfx::ImageRef image = cachedPicture(path, *file, cache);
            if (!image)
                return nullptr;
            return size ? ImageEditable::create(image, size->first, size->second) : ImageEditable::create(image);
        },
        editableBytes);
}

// A named picture drawn, with the picture it was drawn from: holding that
// keeps the picture's address, which names the drawing, from being reused.
struct NamedDrawing {
    gfx::ImageRef source;
    std::unique_ptr<ImageEditable> drawing;
};

}  // namespace

gfx::ImageRef file(const std::string& path, ResourceCache& cache)
{
    const std::optional<KeyedBytes> bytes = readKeyed(path);
    if (!bytes)
        return nullptr;
    return cachedPicture(path, *bytes, cache);
}

std::shared_ptr<const ImageEditable> editable(const std::string& path, ResourceCache& cache)
{
    return editableAt(path, std::nullopt, cache);
}

std::shared_ptr<const ImageEditable> editable(const std::string& path, int width, int height, ResourceCache& cache)
{
    return editableAt(path, std::pair{width, height}, cache);
}

std::shared_ptr<const ImageEditable> named(std::string_view name, ResourceCache& cache)
{
    gfx::ImageRef image = gfx::Image::named(name);
    if (!image)
        return nullptr;
    const std::string key = std::string(name) + '\n' + std::to_string(reinterpret_cast<uintptr_t>(image.get()));
    const std::shared_ptr<const NamedDrawing> drawn = cache.obtain<NamedDrawing>(
        key,
        [&]() -> std::shared_ptr<const NamedDrawing> {
            std::unique_ptr<ImageEditable> drawing = ImageEditable::create(image);
            if (!drawing)
                return nullptr;
            return std::make_shared<const NamedDrawing>(NamedDrawing{image, std::move(drawing)});
        },
        [](const NamedDrawing& d) { return pictureBytes(*d.source) + editableBytes(*d.drawing); });
    if (!drawn)
        return nullptr;
    return std::shared_ptr<const ImageEditable>(drawn, drawn->drawing.get());
}

}  // namespace bundle_image_cache
