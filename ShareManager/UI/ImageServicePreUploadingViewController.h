#pragma once

#include "ShareManager/ShareTypes.h"

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TextField.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

class ImageServicePreUploadingViewController;

// What the caption form asks and tells its owner (the share manager).
class ImageServicePreUploadingViewControllerDelegate {
public:
    virtual ~ImageServicePreUploadingViewControllerDelegate() = default;
    // The signed-in user's name for the form's label; empty for none.
    virtual std::string imageServicePreUploadingUserNameForService(ImageServiceType type,
                                                                   ImageServicePreUploadingViewController& form) = 0;
    // The form closed without an upload (Cancel, or a close cut short).
    virtual void imageServicePreUploadingViewControllerDidFinish(ImageServicePreUploadingViewController& form) = 0;
    // The form closed on Log Out.
    virtual void imageServicePreUploadingLogOutForService(ImageServiceType type,
                                                          ImageServicePreUploadingViewController& form) = 0;
    // Upload of a form that has no upload block.
    virtual void imageServicePreUploadingStartUploadingForService(ImageServiceType type, const std::string& description,
                                                                  int resolutionImage,
                                                                  ImageServicePreUploadingViewController& form) = 0;
};

// The form shown before an upload to a web service: who is signed in, the
// caption, the size of the uploaded picture (its own, or its longer side at
// 1024, 800 or 640 when it is larger), Upload, Cancel and Log Out. It only
// collects the choices: Upload hands the fitted image and the caption to the
// upload block, Cancel and Log Out go to the delegate, each after the form
// has faded out. Its owner lays the view over the screen and removes it.
// Built from the interface "ImageServicePreUploadingViewController".
class ImageServicePreUploadingViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "ImageServicePreUploadingViewController";
    // The longer side of the three smaller sizes, by resolution index 1..3.
    static constexpr int kResolutionLimits[] = {1024, 800, 640};
    static constexpr double kFadeDuration = 0.5;

    ImageServicePreUploadingViewController();
    // `initialCaption` replaces the service's default caption (a failed
    // upload's caption, offered again).
    static std::shared_ptr<ImageServicePreUploadingViewController>
    initWithDelegate(std::weak_ptr<ImageServicePreUploadingViewControllerDelegate> delegate, ImageServiceType type,
                     gfx::ImageRef image, UploadBlock uploadBlock, std::optional<std::string> initialCaption = {});

    std::shared_ptr<ImageServicePreUploadingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    ImageServiceType imageServiceType() const { return imageServiceType_; }
    gfx::Size imageSize() const { return imageSize_; }
    const gfx::ImageRef& image() const { return image_; }
    const UploadBlock& uploadBlock() const { return uploadBlock_; }
    // 0 the image's own size, 1..3 the limits above.
    int resolutionIndex() const { return resolutionIndex_; }

    // Outlets (set when the view loads).
    ui::Label* userNameLabel() const { return userNameLabel_.get(); }
    ui::Label* titleLabel() const { return titleLabel_.get(); }
    ui::TextField* descriptionTextField() const { return descriptionTextField_.get(); }
    ui::Button* resolutionDefaultButton() const { return resolutionDefaultButton_.get(); }
    ui::Button* resolution1Button() const { return resolution1Button_.get(); }
    ui::Button* resolution2Button() const { return resolution2Button_.get(); }
    ui::Button* resolution3Button() const { return resolution3Button_.get(); }
    ui::TextField* tumblrEmailTextField() const { return tumblrEmailTextField_.get(); }
    ui::TextField* tumblrPasswordTextField() const { return tumblrPasswordTextField_.get(); }
    ui::Button* btnLogOut() const { return btnLogOut_.get(); }
    ui::Label* lblLoggedAs() const { return lblLoggedAs_.get(); }
    ui::Label* lblEmail() const { return lblEmail_.get(); }
    ui::Label* lblPassword() const { return lblPassword_.get(); }

    void cancelButtonClick();
    void logOutButtonClick();
    void uploadButtonClick();
    void resolutionDefaultButtonClick();
    void resolution1ButtonClick();
    void resolution2ButtonClick();
    void resolution3ButtonClick();

    void updateStatusOfTheResolutionButtons();
    // The image fitted to the chosen size (the image itself for index 0).
    gfx::ImageRef resizedImageForUploading() const;
    // Fades the form out, then calls the block. A fade cut short (the view
    // taken away meanwhile) calls no block: the delegate hears that the form
    // finished, so nothing is uploaded or signed out by a form already gone.
    void closeViewAnimatedCompletionBlock(std::function<void()> block);
    void returnViewPositionIfNeaded();

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool respondsToTextFieldShouldReturn() const override { return true; }
    bool textFieldShouldBeginEditing(ui::TextField& field) override;

    // Whether Tumblr accepts the e-mail and password (a blocking POST to the
    // host of setting `tumblr_web_host`); NO without an answer.
    static bool tumblrCredentialsOkForEmail(const std::string& email, const std::string& password);

    void viewDidLoad() override;

private:
    static std::vector<std::shared_ptr<ui::Responder>> buildInterface(ui::Responder* owner);
    void setResolutionIndex(int index);
    void layOutResolutionButtons();

    std::weak_ptr<ImageServicePreUploadingViewControllerDelegate> delegate_;
    ImageServiceType imageServiceType_ = ImageServiceType::Facebook;
    gfx::Size imageSize_{0, 0};
    gfx::ImageRef image_;
    UploadBlock uploadBlock_;
    std::optional<std::string> initialCaption_;
    int resolutionIndex_ = 0;

    std::shared_ptr<ui::Label> userNameLabel_, titleLabel_, lblLoggedAs_, lblEmail_, lblPassword_;
    std::shared_ptr<ui::TextField> descriptionTextField_, tumblrEmailTextField_, tumblrPasswordTextField_;
    std::shared_ptr<ui::Button> resolutionDefaultButton_, resolution1Button_, resolution2Button_, resolution3Button_;
    std::shared_ptr<ui::Button> btnLogOut_;
};
