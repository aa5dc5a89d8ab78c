#include "ImageEditorViewController/Canvas/FastSubimageImageHolder.h"

#include <cmath>

FastSubimageImageHolder::FastSubimageImageHolder(gfx::Size tileSize) : tileSize_(tileSize) {}

void FastSubimageImageHolder::setImage(gfx::ImageRef image)
{
    image_ = std::move(image);
    imageSize_ = image_ ? gfx::Size{gfx::Float(image_->pixelWidth()), gfx::Float(image_->pixelHeight())} : gfx::Size{};
    rebuild();
}

void FastSubimageImageHolder::rebuild()
{
    tiles_.clear();
    if (!image_ || !(tileSize_.width >= 1 && tileSize_.height >= 1))
        return;
    const int rows = int(std::ceil(imageSize_.height / tileSize_.height));
    const int columns = int(std::ceil(imageSize_.width / tileSize_.width));
    tiles_.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        tiles_[size_t(i)].reserve(size_t(columns));
        for (int j = 0; j < columns; ++j) {
            // cropped() cuts to the picture, so the last row and column are smaller.
            const gfx::Rect part(j * tileSize_.width, i * tileSize_.height, tileSize_.width, tileSize_.height);
            tiles_[size_t(i)].push_back(image_->cropped(part));
        }
    }
}

gfx::ImageRef FastSubimageImageHolder::create_subimage_in_rect(const gfx::Rect& rect) const
{
    const gfx::Float midX = rect.midX(), midY = rect.midY();
    if (!(midX >= 0 && midY >= 0 && midX < imageSize_.width && midY < imageSize_.height))
        return nullptr;
    const int column = int(midX / tileSize_.width), row = int(midY / tileSize_.height);
    if (size_t(row) >= tiles_.size() || size_t(column) >= tiles_[size_t(row)].size())
        return nullptr;
    const gfx::ImageRef& tile = tiles_[size_t(row)][size_t(column)];
    if (!tile)
        return nullptr;
    const gfx::Rect inTile = rect.offsetBy(-column * tileSize_.width, -row * tileSize_.height);
    return tile->cropped(inTile);
}
