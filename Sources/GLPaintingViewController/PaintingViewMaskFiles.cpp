// The painting view's mask files: the raw writer, storing the mask on Done
// (JPEG copy, the raw mask of each orientation, the recent copy, the
// dimension keys) and loading a stored mask back into the texture.

#include "GLPaintingViewController/PaintingView.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "gles/FramebufferFunctions.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include <cmath>

namespace {

// The same path in the other orientation's folder: "UserMasks" exchanged for
// "UserMasksLandscape" where the path lies in the former, nothing else changed.
std::string inLandscapeFolder(const std::string& path)
{
    const std::string portrait = maskFolderPath(kUserMasksFolderName) + "/";
    if (!path.starts_with(portrait))
        return path;
    return maskFolderPath(kUserMasksLandscapeFolderName) + "/" + path.substr(portrait.size());
}

fnd::Error maskFileError(const std::string& path, const std::string& reason)
{
    return fnd::Error::make(fnd::FileManager::kErrorDomain, fnd::FileManager::ReadCorruptFileError,
                            "the mask file " + path + " " + reason);
}

// The texture's own layout of the mask from a raw file of the expected
// sides: RGBA8888 bytes whose alpha takes the red byte, so that each texel is
// premultiplied white of its coverage.
fnd::Result<std::vector<uint8_t>> readRawMask(const std::string& path, const RawMaskSides& sides)
{
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return bytes.error();
    if (uint64_t(bytes->size()) != rawMaskByteCount(sides))
        return maskFileError(path,
                             "holds " + std::to_string(bytes->size()) + " bytes, not the " +
                                 std::to_string(rawMaskByteCount(sides)) + " of a " + std::to_string(sides.width) +
                                 " x " + std::to_string(sides.height) + " mask");
    std::vector<uint8_t> texels(bytes->begin(), bytes->end());
    for (size_t i = 0; i < texels.size(); i += 4)
        texels[i + 3] = texels[i];
    return texels;
}

}  // namespace

gfx::ImageRef PaintingView::withOpaqueAlpha(const gfx::ImageRef& image)
{
    if (!image)
        return nullptr;
    // The pictures here are opaque (read-backs skip their fourth byte), so
    // their colours stand as they are under alpha 255.
    std::vector<uint8_t> pixels = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    auto opaque = gfx::Bitmap::create(image->pixelWidth(), image->pixelHeight(), gfx::AlphaInfo::PremultipliedLast,
                                      std::move(pixels));
    return opaque.ok() ? gfx::Image::make(*opaque) : nullptr;
}

fnd::Result<TexturePixels> PaintingView::bytesFromImage(const gfx::ImageRef& image)
{
    if (!image || !image->bitmap()) {
        fnd::log("Image is Null");
        return fnd::Error::make(fnd::FileManager::kErrorDomain, fnd::FileManager::WriteUnknownError,
                                "there is no image to convert");
    }
    return texturePixelsFromImage(*image);
}

namespace {

fnd::Result<PaintingView::RawMaskFormat> writeTexturePixels(const TexturePixels& pixels, const std::string& path)
{
    // The folders are made on opening; one removed since is made again
    // rather than losing the mask.
    FND_TRY(fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path)));
    FND_TRY(fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(pixels.bytes)));
    return PaintingView::RawMaskFormat{int(pixels.width), int(pixels.height), pixels.format};
}

}  // namespace

fnd::Result<PaintingView::RawMaskFormat> PaintingView::saveOriginalImage(const gfx::ImageRef& image,
                                                                         const std::string& path)
{
    return writeTexturePixels(FND_TRY(bytesFromImage(image)), path);
}

fnd::Result<TexturePixels> PaintingView::rawMaskPixels(const gfx::ImageRef& mask, const std::string& path,
                                                       gfx::Size pictureSize)
{
    TexturePixels pixels = FND_TRY(bytesFromImage(mask));
    const RawMaskSides sides = rawMaskSides(unsigned(pictureSize.width), unsigned(pictureSize.height));
    if (pixels.format != kTexture2DPixelFormat_RGBA8888 || pixels.width != sides.width ||
        pixels.height != sides.height || uint64_t(pixels.bytes.size()) != rawMaskByteCount(sides))
        return fnd::Error::make(fnd::FileManager::kErrorDomain, fnd::FileManager::WriteUnknownError,
                                "the mask for " + path + " is " + std::to_string(pixels.width) + " x " +
                                    std::to_string(pixels.height) + " of " + std::to_string(pixels.bytes.size()) +
                                    " bytes, not the " + std::to_string(rawMaskByteCount(sides)) + " of a " +
                                    std::to_string(sides.width) + " x " + std::to_string(sides.height) +
                                    " mask; it was not stored");
    return pixels;
}

fnd::Result<PaintingView::RawMaskFormat> PaintingView::saveRawMask(const gfx::ImageRef& mask, const std::string& path,
                                                                   gfx::Size pictureSize)
{
    return writeTexturePixels(FND_TRY(rawMaskPixels(mask, path, pictureSize)), path);
}

fnd::Result<PaintingView::RawMaskFormat>
PaintingView::saveRawMaskPair(const gfx::ImageRef& mask, const std::string& path, const gfx::ImageRef& companion,
                              const std::string& companionPath, gfx::Size pictureSize)
{
    // Both are checked before either is written: a refused companion after
    // a written main file would leave the two orientations' masks of
    // different pictures.
    const TexturePixels main = FND_TRY(rawMaskPixels(mask, path, pictureSize));
    const TexturePixels other =
        FND_TRY(rawMaskPixels(companion, companionPath, gfx::Size{pictureSize.height, pictureSize.width}));
    const RawMaskFormat written = FND_TRY(writeTexturePixels(main, path));
    FND_TRY(writeTexturePixels(other, companionPath));
    return written;
}

fnd::Result<PaintingView::RawMaskFormat> PaintingView::writeRawMask(const gfx::ImageRef& image, const std::string& path)
{
    const RawMaskFormat written = FND_TRY(saveRawMask(image, path, bounds().size));
    rememberMaskFormat(written, image->size());
    return written;
}

void PaintingView::rememberMaskFormat(const RawMaskFormat& written, gfx::Size imageSize)
{
    mWidth_ = written.width;
    mHeight_ = written.height;
    mFormat_ = written.format;
    mSize_ = imageSize;
}

uint64_t PaintingView::rawMaskFileLength() const
{
    return rawMaskByteCount(rawMaskSides(unsigned(bounds().size.width), unsigned(bounds().size.height)));
}

fnd::Result<void> PaintingView::saveMaskToPath(const std::string& path)
{
    const gfx::ImageRef mask = captureMask(false);
    if (!mask)
        return fnd::Error::make(fnd::FileManager::kErrorDomain, fnd::FileManager::WriteUnknownError,
                                "the mask cannot be read back for " + path);
    const fnd::Data jpeg = FND_TRY(mask->jpegRepresentation(1.0f));
    FND_TRY(fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path)));
    FND_TRY(fnd::FileManager::writeFileAtomically(path + std::string(kMaskImageCopySuffix),
                                                  std::span<const uint8_t>(jpeg)));

    // The picture's own orientation gets the mask; the other folder a copy
    // stretched to the exchanged sides, for a later picture of that shape.
    const std::string name = fnd::Paths::lastPathComponent(path);
    const std::string primary = isLandscapeDrawing_ ? inLandscapeFolder(path) : path;
    const std::string companion = fnd::Paths::appendingPathComponent(
        maskFolderPath(isLandscapeDrawing_ ? kUserMasksFolderName : kUserMasksLandscapeFolderName), name);
    const gfx::Size size = mask->size();
    const gfx::ImageRef stretched =
        withOpaqueAlpha(ServiceUtils::imageScaled(mask, float(size.height), float(size.width)));
    rememberMaskFormat(FND_TRY(saveRawMaskPair(mask, primary, stretched, companion, bounds().size)), size);

    if (history_.hasMaskStep()) {
        // Replaced by an atomic copy, never deleted first: a crash leaves the old one.
        const fnd::Data written = FND_TRY(fnd::FileManager::readFile(primary));
        FND_TRY(fnd::FileManager::createDirectory(maskFolderPath(kSystemMasksFolderName)));
        FND_TRY(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::RecentMask),
                                                      std::span<const uint8_t>(written)));
    }
    saveMaskDefaults();
    return {};
}

void PaintingView::saveMaskDefaults()
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(mWidth_, k_default_mask_width);
    defaults.setInteger(mHeight_, k_default_mask_height);
    defaults.setInteger(mFormat_, k_default_mask_pixel_format);
    defaults.setInteger(int64_t(mSize_.width), k_default_mask_size_width);
    defaults.setInteger(int64_t(mSize_.height), k_default_mask_size_height);
    defaults.synchronize();
}

void PaintingView::loadMaskDefaults()
{
    const auto& defaults = fnd::UserDefaults::standard();
    mWidth_ = int(defaults.integerForKey(k_default_mask_width));
    mHeight_ = int(defaults.integerForKey(k_default_mask_height));
    mFormat_ = int(defaults.integerForKey(k_default_mask_pixel_format));
    mSize_ = gfx::Size{gfx::Float(defaults.integerForKey(k_default_mask_size_width)),
                       gfx::Float(defaults.integerForKey(k_default_mask_size_height))};
}

bool PaintingView::loadMaskTextureFromPath(const std::string& path)
{
    if (mWidth_ == 0)
        loadMaskDefaults();
    return loadMaskFile(isLandscapeDrawing_ ? inLandscapeFolder(path) : path);
}

bool PaintingView::loadMaskFromUndoWithPath(const std::string& path) { return loadMaskFile(path); }

bool PaintingView::loadRecentMask() { return loadMaskTextureFromPath(maskFilePath(MaskFile::RecentMask)); }

bool PaintingView::loadMaskFile(const std::string& path)
{
    if (!makeCurrent())
        return false;
    mSize_ = bounds().size;
    // The recorded dimensions describe whatever was stored last, perhaps for
    // another picture; only a file of exactly this picture's mask is taken.
    const RawMaskSides sides = rawMaskSides(unsigned(mSize_.width), unsigned(mSize_.height));
    auto texels = readRawMask(path, sides);
    Texture2DRef loaded;
    if (texels) {
        loaded = Texture2D::create(texels->data(), kTexture2DPixelFormat_RGBA8888, sides.width, sides.height, mSize_);
    } else {
        fnd::log("Mask painter: the mask is left empty: " + texels.error().localizedDescription());
    }
    const auto& f = gles::fbo();
    if (!g_tex_mask_FrameBuffer)
        f.genFramebuffers(1, &g_tex_mask_FrameBuffer);
    if (!loaded) {
        // An empty mask, attached, rather than none: strokes and the next
        // store go on working, and nothing broken is ever stored.
        renderToTexture();
        refresh();
        return false;
    }
    tex_mask_ = std::move(loaded);
    glBindTexture(GL_TEXTURE_2D, tex_mask_->name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex_mask_->name(), 0);
    refresh();
    return true;
}
