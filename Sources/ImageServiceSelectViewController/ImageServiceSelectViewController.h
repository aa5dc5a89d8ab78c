#pragma once

#include "uikit/Button.h"
#include "uikit/ViewController.h"

#include "foundation/Timer.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <vector>

class ImageServiceSelectViewController;
class VTShareManager;

// What the chooser tells its owner (the main screen): its Cancel, and that a
// destination kept the picture. The other messages belong to the design's
// protocol and the chooser never sends them (each destination goes to the
// share manager).
class ImageServiceSelectViewControllerDelegate {
public:
    virtual ~ImageServiceSelectViewControllerDelegate() = default;
    // The chooser's Cancel; the delegate dismisses and drops the chooser.
    virtual void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& /*chooser*/) {}
    // A destination that keeps the picture took it (the album, the Documents
    // folder, a web service, a postcard), on the main loop, possibly after
    // the chooser has gone.
    virtual void imageServiceSelectViewControllerDidKeepImage(const gfx::ImageRef& /*image*/) {}
    virtual void image_service_select_view_controller(ImageServiceSelectViewController& /*chooser*/,
                                                      const gfx::ImageRef& /*image*/)
    {
    }
    virtual gfx::ImageRef scaleAndRotateImage(const gfx::ImageRef& image, float /*height*/, float /*width*/)
    {
        return image;
    }
    virtual void presentModalViewController(const std::shared_ptr<ui::ViewController>& /*controller*/,
                                            bool /*animated*/)
    {
    }
    virtual void dismissModalViewControllerAnimated(bool /*animated*/) {}
};

// The share-target chooser: one button per destination, each handing the
// image to the share manager (the chooser stays up), and Cancel. Built from
// the interface file "ImageServiceSelectViewController"; landscape only.
class ImageServiceSelectViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "ImageServiceSelectViewController";
    static constexpr double kDefaultDisabledInterval = 0.5;

    ImageServiceSelectViewController();

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image) { image_ = std::move(image); }
    std::shared_ptr<ImageServiceSelectViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageServiceSelectViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // Every destination button (the outlet collection); empty once the view
    // is unloaded.
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

    void onPhotoAlbumTouched(ui::Control* sender);
    void onDocumentsTouched(ui::Control* sender);
    void onCopyToClipboardTouched(ui::Control* sender);
    void onMailTouched(ui::Control* sender);
    void onPrintTouched(ui::Control* sender);
    void onInstagramTouched(ui::Control* sender);
    void onPostcardTouched(ui::Control* sender);
    void onOpenInPhotoAppLinkTouched(ui::Control* sender);
    void onFacebookTouched(ui::Control* sender);
    void onTwitterTouched(ui::Control* sender);
    void onFlickrTouched(ui::Control* sender);
    void onTumblrTouched(ui::Control* sender);
    void onCancelTouched(ui::Control* sender);

    // Every button off for a while (half a second by default), then on
    // again; of overlapping calls the first timer to fire turns them on.
    void disableButtonsForDefaultTimeInterval(ui::Control* sender);
    void disableButtonsForTimeInterval(double seconds);
    void enableButtons();

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void viewDidLoad() override;
    void viewDidUnload();

private:
    static std::vector<std::shared_ptr<ui::Responder>> buildInterface(ui::Responder* owner);
    // The outcome of a destination that keeps the picture: a success is told
    // to the delegate.
    std::function<void(VTShareManager&, bool)> keptOutcome() const;

    gfx::ImageRef image_;
    std::weak_ptr<ImageServiceSelectViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};
