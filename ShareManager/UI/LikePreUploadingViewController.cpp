#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "uikit/Nib.h"
#include "uikit/TapGestureRecognizer.h"

#include "foundation/Utf16.h"

#include <mutex>

LikePreUploadingViewController::LikePreUploadingViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildInterface); });
}

LikePreUploadingViewController::~LikePreUploadingViewController()
{
    // The blocks usually hold the editor's owner; they go before the views.
    doneBlock_ = nullptr;
    cancelBlock_ = nullptr;
}

std::shared_ptr<LikePreUploadingViewController>
LikePreUploadingViewController::controllerWithDoneBlock(Block doneBlock, Block cancelBlock)
{
    return initWithDoneBlock(std::move(doneBlock), std::move(cancelBlock));
}

std::shared_ptr<LikePreUploadingViewController> LikePreUploadingViewController::initWithDoneBlock(Block doneBlock,
                                                                                                  Block cancelBlock)
{
    auto editor = std::make_shared<LikePreUploadingViewController>();
    editor->cancelBlock_ = std::move(cancelBlock);
    editor->doneBlock_ = std::move(doneBlock);
    return editor;
}

std::shared_ptr<LikePreUploadingViewController>
LikePreUploadingViewController::initWithNibName(const std::string& /*nibName*/, const std::string& /*bundle*/)
{
    return std::make_shared<LikePreUploadingViewController>();
}

void LikePreUploadingViewController::showPreviewViewWithImage(gfx::ImageRef image, std::string name,
                                                              std::string description, std::string caption)
{
    previewImage_ = std::move(image);
    previewName_ = std::move(name);
    previewDescription_ = std::move(description);
    previewCaption_ = std::move(caption);
    showPresetView_ = true;
}

std::string LikePreUploadingViewController::editedMessage() const
{
    // Before the view loads, the text it will start with.
    return isViewLoaded() ? descriptionTextView_->text() : message_;
}

void LikePreUploadingViewController::viewDidLoad()
{
    ui::Rect start = movableView_->frame();
    start.origin.y -= start.size.height;
    movableView_->setFrame(start);

    switch (serviceType_) {
    case kServiceFacebook:
        titleLabel_->setText("Post to Facebook");
        postButton_->setImage(gfx::Image::named(kFacebookPostButtonImage), ui::ControlStateNormal);
        break;
    case kServiceTwitter: titleLabel_->setText("Tweet it"); break;
    default: break;
    }

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, &LikePreUploadingViewController::handleTap);
    gestureRecognizersView_->addGestureRecognizer(tap);

    descriptionTextView_->setText(message_);
    descriptionTextView_->setDelegate(weakSelf<ui::TextViewDelegate>());

    if (showPresetView_) {
        movableView_->addSubview(postPreviewView_);
        postPreviewCaptionLabel_->setText(previewCaption_);
        postPreviewDescriptionLabel_->setText(previewDescription_);
        postPreviewNameLabel_->setText(previewName_);
        postPreviewImageView_->setImage(previewImage_);
        postPreviewBackgroundView_->layer().setCornerRadius(kPreviewCornerRadius);
    }

    std::shared_ptr<ui::View> panel = movableView_;
    ui::View::animate(
        kSlideDuration,
        [panel] {
            ui::Rect placed = panel->frame();
            placed.origin.y = 0;
            panel->setFrame(placed);
        },
        [weak = weakSelf<LikePreUploadingViewController>()](bool /*finished*/) {
            // With the preview shown the keyboard would cover it.
            if (auto self = weak.lock(); self && !self->showPresetView_)
                self->descriptionTextView_->becomeFirstResponder();
        });
}

void LikePreUploadingViewController::handleTap(ui::GestureRecognizer* recognizer)
{
    if (recognizer && recognizer->state() == ui::GestureRecognizerState::Ended)
        descriptionTextView_->resignFirstResponder();
}

bool LikePreUploadingViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                                     const std::string& text)
{
    if (serviceType_ != kServiceTwitter)
        return true;
    const size_t current = fnd::utf16Length(textView.text());
    // A range reaching past the text replaces only what is there.
    const size_t replaced = range.location >= current ? 0 : std::min(range.length, current - range.location);
    return current - replaced + fnd::utf16Length(text) < kTweetLengthLimit;
}

void LikePreUploadingViewController::uploadButtonClick() { closeThenRun(&LikePreUploadingViewController::doneBlock_); }

void LikePreUploadingViewController::cancelButtonClick()
{
    closeThenRun(&LikePreUploadingViewController::cancelBlock_);
}

void LikePreUploadingViewController::closeThenRun(Block LikePreUploadingViewController::*block)
{
    descriptionTextView_->resignFirstResponder();
    // The block is looked up when the slide ends: one set meanwhile runs.
    closeViewWithCompletionBlock([weak = weakSelf<LikePreUploadingViewController>(), block] {
        auto self = weak.lock();
        if (!self)
            return;
        // A copy: the block may drop the editor's last owner.
        const Block run = (*self).*block;
        if (run)
            run();
    });
}

void LikePreUploadingViewController::closeViewWithCompletionBlock(Block block)
{
    std::shared_ptr<ui::View> panel = movableView_;
    std::shared_ptr<ui::View> root = view();
    ui::View::animate(
        kSlideDuration,
        [panel, root] {
            ui::Rect gone = panel->frame();
            gone.origin.y -= gone.size.height;
            panel->setFrame(gone);
            root->setBackgroundColor(ui::Color::clear());
        },
        [block = std::move(block)](bool /*finished*/) {
            if (block)
                block();
        });
}
