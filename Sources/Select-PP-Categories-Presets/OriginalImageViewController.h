#pragma once

#include "uikit/ImageView.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <memory>

class OriginalImageViewController;

inline constexpr std::string_view kOriginalImageViewControllerInterfaceName = "OriginalImageViewController";
inline constexpr const char* kOriginalImageShowAnimation = "OriginalImageViewControllerShowImageView";
inline constexpr const char* kOriginalImageCloseAnimation = "OriginalImageViewControllerCloseImageView";

class OriginalImageViewControllerDelegate {
public:
    virtual ~OriginalImageViewControllerDelegate() = default;
    // The overlay has faded out; the delegate removes and releases it.
    virtual void modalViewControllerDidFinish(OriginalImageViewController& controller) = 0;
};

// The photo as it was loaded, shown over the main screen to compare with the
// edited one: fades in over a shadow, fades out on its close button.
class OriginalImageViewController : public ui::ViewController {
public:
    static constexpr double kFadeDuration = 0.3;

    OriginalImageViewController();

    void setDelegate(std::weak_ptr<OriginalImageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const gfx::ImageRef& originalImage() const { return originalImage_; }
    // The same image object again changes nothing.
    void setOriginalImage(gfx::ImageRef image);

    void showAnimatedContentImageView();
    void hideAnimatedContentImageView();
    void closeOriginalImageViewClick() { hideAnimatedContentImageView(); }
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    ui::ImageView* contentImageView() const { return contentImageView_.get(); }
    ui::View* backgroundShadowView() const { return backgroundShadowView_.get(); }

    void viewDidLoad() override;

    static void registerInterface();

private:
    std::weak_ptr<OriginalImageViewControllerDelegate> delegate_;
    gfx::ImageRef originalImage_;
    std::shared_ptr<ui::ImageView> contentImageView_;
    std::shared_ptr<ui::View> backgroundShadowView_;
};
