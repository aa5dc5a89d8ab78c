#pragma once

#include "uikit/Button.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <memory>

class ImageServiceSelectViewController;

class ImageServiceSelectViewControllerDelegate {
public:
    virtual ~ImageServiceSelectViewControllerDelegate() = default;
    // The chooser's Cancel; the delegate dismisses and drops the chooser.
    virtual void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser) = 0;
};

// The share-target chooser: the destinations the image can be sent to (in
// this version the Documents folder) and Cancel. Built from the interface
// file "ImageServiceSelectViewController".
class ImageServiceSelectViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "ImageServiceSelectViewController";

    ImageServiceSelectViewController();

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image) { image_ = std::move(image); }
    std::shared_ptr<ImageServiceSelectViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageServiceSelectViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    void onDocumentsTouched();
    void onCancelTouched();

private:
    gfx::ImageRef image_;
    std::weak_ptr<ImageServiceSelectViewControllerDelegate> delegate_;
};
