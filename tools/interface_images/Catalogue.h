#pragma once

#include "graphics/BitmapContext.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace interface_art {

// Draws one image into a transparent context of the image's size whose user
// space has its origin at the top-left corner, y down, one unit per pixel.
using Drawing = std::function<void(gfx::BitmapContext&)>;

struct InterfaceImage {
    std::string name;  // the bundle file name, ".png"
    int width;
    int height;
    Drawing draw;
};

// Every interface image with its drawing. A screen adds its images in one
// function of its own (below), one add() per image.
class Catalogue {
public:
    void add(std::string name, int width, int height, Drawing draw)
    {
        images_.push_back({std::move(name), width, height, std::move(draw)});
    }
    const std::vector<InterfaceImage>& images() const { return images_; }

private:
    std::vector<InterfaceImage> images_;
};

// Each screen or control adds its images.
void addSliderImages(Catalogue& catalogue);
void addPreviewToolbarImages(Catalogue& catalogue);
void addNumericKeyboardImages(Catalogue& catalogue);
void addToolTipImages(Catalogue& catalogue);
void addSquareMakerImages(Catalogue& catalogue);
void addShareImages(Catalogue& catalogue);
void addPhotoAppLinkImages(Catalogue& catalogue);
void addFavouriteImages(Catalogue& catalogue);
void addDocumentsListImages(Catalogue& catalogue);
void addBrowserImages(Catalogue& catalogue);
void addMainScreenImages(Catalogue& catalogue);
void addPainterImages(Catalogue& catalogue);
void addCropPanelImages(Catalogue& catalogue);
void addEffectCentreImages(Catalogue& catalogue);
void addPostcardImages(Catalogue& catalogue);
void addPostcardCardFormImages(Catalogue& catalogue);
void addPostcardControlImages(Catalogue& catalogue);
void addPostcardAvatarImages(Catalogue& catalogue);
void addPostcardCropImages(Catalogue& catalogue);
void addPostcardLandingImages(Catalogue& catalogue);
void addPostcardMessageImages(Catalogue& catalogue);
void addPostcardContactsImages(Catalogue& catalogue);
void addPostcardAuthImages(Catalogue& catalogue);
void addImageEditorImages(Catalogue& catalogue);
void addFacebookDialogImages(Catalogue& catalogue);
void addFacebookShareImages(Catalogue& catalogue);

}  // namespace interface_art
