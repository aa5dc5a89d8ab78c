#pragma once

#include "uikit/Button.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TextView.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

// The screen on which the user edits the text of a Facebook post or a tweet
// before it goes out. A panel slides down from above the screen with the
// text, Post and Cancel; Post or Cancel slides it away and then runs the done
// or the cancel block. The editor never dismisses itself and sends nothing:
// its owner presents it, reads `editedMessage` in the done block and takes it
// away. A tweet is kept under kTweetLengthLimit UTF-16 units. Landscape only,
// as every screen of the editor (the view controller's own answers).
// Built from the interface "LikePreUploadingViewController".
class LikePreUploadingViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    using Block = std::function<void()>;

    static constexpr const char* kNibName = "LikePreUploadingViewController";
    // The values of `serviceType`.
    static constexpr int kServiceFacebook = 0;
    static constexpr int kServiceTwitter = 1;
    // A tweet's text stays strictly below this many UTF-16 units.
    static constexpr size_t kTweetLengthLimit = 140;
    static constexpr double kSlideDuration = 0.5;
    static constexpr ui::Float kPreviewCornerRadius = 10;
    static constexpr const char* kFacebookPostButtonImage = "share_facebook_btn.png";

    // An editor for a tweet (`serviceType` 1), without blocks.
    LikePreUploadingViewController();
    ~LikePreUploadingViewController() override;

    static std::shared_ptr<LikePreUploadingViewController> controllerWithDoneBlock(Block doneBlock, Block cancelBlock);
    static std::shared_ptr<LikePreUploadingViewController> initWithDoneBlock(Block doneBlock, Block cancelBlock);
    // The interface is always this class's own: both arguments are ignored.
    static std::shared_ptr<LikePreUploadingViewController> initWithNibName(const std::string& nibName,
                                                                           const std::string& bundle);

    int serviceType() const { return serviceType_; }
    void setServiceType(int type) { serviceType_ = type; }
    // The text the editor starts with.
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    const Block& doneBlock() const { return doneBlock_; }
    void setDoneBlock(Block block) { doneBlock_ = std::move(block); }
    const Block& cancelBlock() const { return cancelBlock_; }
    void setCancelBlock(Block block) { cancelBlock_ = std::move(block); }

    // The post preview (shown under the text when `showPresetView` is set
    // before the view loads).
    bool showPresetView() const { return showPresetView_; }
    void setShowPresetView(bool show) { showPresetView_ = show; }
    const gfx::ImageRef& previewImage() const { return previewImage_; }
    const std::string& previewName() const { return previewName_; }
    const std::string& previewDescription() const { return previewDescription_; }
    const std::string& previewCaption() const { return previewCaption_; }
    // Stores the preview and asks for it to be shown; call before the view loads.
    void showPreviewViewWithImage(gfx::ImageRef image, std::string name, std::string description, std::string caption);

    // The text as the user left it.
    std::string editedMessage() const;

    // Outlets (set when the view loads).
    ui::View* movableView() const { return movableView_.get(); }
    ui::Label* titleLabel() const { return titleLabel_.get(); }
    ui::TextView* descriptionTextView() const { return descriptionTextView_.get(); }
    ui::Button* postButton() const { return postButton_.get(); }
    ui::Button* cancelButton() const { return cancelButton_.get(); }
    ui::View* postPreviewView() const { return postPreviewView_.get(); }
    ui::ImageView* postPreviewImageView() const { return postPreviewImageView_.get(); }
    ui::Label* postPreviewNameLabel() const { return postPreviewNameLabel_.get(); }
    ui::Label* postPreviewCaptionLabel() const { return postPreviewCaptionLabel_.get(); }
    ui::Label* postPreviewDescriptionLabel() const { return postPreviewDescriptionLabel_.get(); }
    ui::View* postPreviewBackgroundView() const { return postPreviewBackgroundView_.get(); }
    ui::View* gestureRecognizersView() const { return gestureRecognizersView_.get(); }

    // Post: the keyboard goes down, the panel slides away, then the done block runs.
    void uploadButtonClick();
    // Cancel: the same with the cancel block.
    void cancelButtonClick();
    // A tap on the area around the panel lowers the keyboard.
    void handleTap(ui::GestureRecognizer* recognizer);
    // Slides the panel up out of sight and clears the background, then runs
    // the block (when there is one).
    void closeViewWithCompletionBlock(Block block);

    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) override;

    void viewDidLoad() override;

private:
    static std::vector<std::shared_ptr<ui::Responder>> buildInterface(ui::Responder* owner);
    void closeThenRun(Block LikePreUploadingViewController::*block);

    int serviceType_ = kServiceTwitter;
    std::string message_;
    Block doneBlock_;
    Block cancelBlock_;
    bool showPresetView_ = false;
    gfx::ImageRef previewImage_;
    std::string previewName_, previewDescription_, previewCaption_;

    std::shared_ptr<ui::View> movableView_, gestureRecognizersView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> descriptionTextView_;
    std::shared_ptr<ui::Button> postButton_, cancelButton_;
    std::shared_ptr<ui::View> postPreviewView_, postPreviewBackgroundView_;
    std::shared_ptr<ui::ImageView> postPreviewImageView_;
    std::shared_ptr<ui::Label> postPreviewNameLabel_, postPreviewCaptionLabel_, postPreviewDescriptionLabel_;
};
