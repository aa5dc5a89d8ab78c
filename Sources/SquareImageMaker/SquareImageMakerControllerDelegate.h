#pragma once

#include "uikit/View.h"

#include "graphics/Image.h"

class SquareImageMakerController;

// Whoever opens the square maker hears how it ended, and takes its view away.
class SquareImageMakerControllerDelegate {
public:
    virtual ~SquareImageMakerControllerDelegate() = default;

    // Cancel: nothing was chosen.
    virtual void squareImageMakerControllerDidFinish(SquareImageMakerController& controller) = 0;
    // OK: the photo, and the square cut from it, or null when the photo is
    // kept whole (or is a square left as it is).
    virtual void squareImageMakerControllerDidFinish(SquareImageMakerController& controller,
                                                     const gfx::ImageRef& originalImage,
                                                     const gfx::ImageRef& croppedImage) = 0;

    // The full-screen waiting view the square maker shows over itself while
    // it cuts; it is the delegate's to put back and remove. Null shows none.
    virtual ui::ViewRef waiting_view() { return nullptr; }
};
