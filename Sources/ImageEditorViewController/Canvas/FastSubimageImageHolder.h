#pragma once

#include "graphics/Image.h"

#include <vector>

// A picture cut into tiles of a fixed size (the last row and column may be
// smaller), so that a small part can be taken from one tile instead of the
// whole picture.
class FastSubimageImageHolder {
public:
    explicit FastSubimageImageHolder(gfx::Size tileSize);
    static FastSubimageImageHolder init_with_tile_size(gfx::Size tileSize) { return FastSubimageImageHolder(tileSize); }

    const gfx::ImageRef& image() const { return image_; }
    // Keeps the image and cuts its tiles; a null image leaves no tiles.
    void setImage(gfx::ImageRef image);

    gfx::Size tileSize() const { return tileSize_; }
    gfx::Size imageSize() const { return imageSize_; }
    // Rows top first, each left tile first.
    const std::vector<std::vector<gfx::ImageRef>>& tiles() const { return tiles_; }

    // The part of `rect` (pixels of the image) inside the tile that holds the
    // rect's centre, cut out of that tile. Null when the centre lies outside
    // the image or nothing of the rect is in that tile.
    gfx::ImageRef create_subimage_in_rect(const gfx::Rect& rect) const;

private:
    void rebuild();

    gfx::ImageRef image_;
    gfx::Size tileSize_;
    gfx::Size imageSize_;
    std::vector<std::vector<gfx::ImageRef>> tiles_;
};
