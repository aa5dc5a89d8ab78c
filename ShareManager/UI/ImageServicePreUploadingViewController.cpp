#include "ShareManager/UI/ImageServicePreUploadingViewController.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "graphics/UIImage+VUZOptimizations.h"

#include "uikit/Nib.h"

#include "network/URLConnection.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr std::string_view kSizeButtonImage = "resize_btn.png";
constexpr std::string_view kChosenSizeButtonImage = "resize_btn-on.png";
constexpr std::string_view kTumblrWebHostDefault = "www.tumblr.com";
constexpr std::string_view kTumblrRejection = "Invalid credentials";

std::string sizeTitle(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The size with `limit` on the longer side (width first), the other side cut
// to a whole number.
std::string fittedSizeTitle(gfx::Size size, int limit)
{
    const bool landscape = size.width > size.height;
    const double longer = landscape ? size.width : size.height;
    const int shorter = int((landscape ? size.height : size.width) * limit / longer);
    return landscape ? sizeTitle(limit, shorter) : sizeTitle(shorter, limit);
}

}  // namespace

ImageServicePreUploadingViewController::ImageServicePreUploadingViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildInterface); });
}

std::shared_ptr<ImageServicePreUploadingViewController> ImageServicePreUploadingViewController::initWithDelegate(
    std::weak_ptr<ImageServicePreUploadingViewControllerDelegate> delegate, ImageServiceType type, gfx::ImageRef image,
    UploadBlock uploadBlock, std::optional<std::string> initialCaption)
{
    auto form = std::make_shared<ImageServicePreUploadingViewController>();
    form->delegate_ = std::move(delegate);
    form->imageServiceType_ = type;
    form->imageSize_ = image ? image->size() : gfx::Size{0, 0};
    form->image_ = std::move(image);
    form->uploadBlock_ = std::move(uploadBlock);
    form->initialCaption_ = std::move(initialCaption);
    return form;
}

void ImageServicePreUploadingViewController::viewDidLoad()
{
    const ui::ViewRef& root = view();
    root->setAlpha(0);
    ui::View::animate(kFadeDuration, [root] { root->setAlpha(1); });

    if (auto d = delegate())
        userNameLabel_->setText(d->imageServicePreUploadingUserNameForService(imageServiceType_, *this));
    descriptionTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    descriptionTextField_->setDelegate(weakSelf<ui::TextFieldDelegate>());

    resolutionDefaultButton_->setTitle(sizeTitle(int(imageSize_.width), int(imageSize_.height)));
    resolutionIndex_ = 0;
    layOutResolutionButtons();
    updateStatusOfTheResolutionButtons();

    struct Texts {
        const char* title;
        std::string_view caption;
    };
    std::optional<Texts> texts;
    switch (imageServiceType_) {
    case ImageServiceType::Facebook: texts = Texts{"Share to Facebook", kGeneralImageShareSign}; break;
    case ImageServiceType::Twitter: texts = Texts{"Share to Twitter", kTwitterImageShareSign}; break;
    case ImageServiceType::Flickr: texts = Texts{"Share to Flickr", kGeneralImageShareSign}; break;
    case ImageServiceType::Tumblr: texts = Texts{"Share to Tumblr", kGeneralImageShareSign}; break;
    }
    if (texts) {
        titleLabel_->setText(texts->title);
        descriptionTextField_->setText(std::string(texts->caption));
    }
    if (initialCaption_)
        descriptionTextField_->setText(*initialCaption_);
}

void ImageServicePreUploadingViewController::layOutResolutionButtons()
{
    const std::shared_ptr<ui::Button> buttons[] = {resolution1Button_, resolution2Button_, resolution3Button_};
    const double longer = std::max(imageSize_.width, imageSize_.height);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const bool offered = longer > kResolutionLimits[i];
        buttons[i]->setHidden(!offered);
        if (offered)
            buttons[i]->setTitle(fittedSizeTitle(imageSize_, kResolutionLimits[i]));
    }
    // The offered sizes close up behind the image's own.
    if (resolution2Button_->isHidden())
        resolution3Button_->setFrame(resolution1Button_->frame());
    else if (resolution1Button_->isHidden()) {
        resolution3Button_->setFrame(resolution2Button_->frame());
        resolution2Button_->setFrame(resolution1Button_->frame());
    }
}

void ImageServicePreUploadingViewController::updateStatusOfTheResolutionButtons()
{
    const std::shared_ptr<ui::Button> buttons[] = {resolutionDefaultButton_, resolution1Button_, resolution2Button_,
                                                   resolution3Button_};
    for (const auto& button : buttons)
        button->setBackgroundImage(gfx::Image::named(kSizeButtonImage));
    if (resolutionIndex_ >= 0 && resolutionIndex_ < int(std::size(buttons)))
        buttons[resolutionIndex_]->setBackgroundImage(gfx::Image::named(kChosenSizeButtonImage));
}

void ImageServicePreUploadingViewController::setResolutionIndex(int index)
{
    resolutionIndex_ = index;
    updateStatusOfTheResolutionButtons();
}

void ImageServicePreUploadingViewController::resolutionDefaultButtonClick() { setResolutionIndex(0); }
void ImageServicePreUploadingViewController::resolution1ButtonClick() { setResolutionIndex(1); }
void ImageServicePreUploadingViewController::resolution2ButtonClick() { setResolutionIndex(2); }
void ImageServicePreUploadingViewController::resolution3ButtonClick() { setResolutionIndex(3); }

gfx::ImageRef ImageServicePreUploadingViewController::resizedImageForUploading() const
{
    if (resolutionIndex_ < 1 || resolutionIndex_ > int(std::size(kResolutionLimits)))
        return image_;
    const auto limit = float(kResolutionLimits[resolutionIndex_ - 1]);
    return UIImageVUZOptimizations::scaleAndRotateImage(image_, limit, limit);
}

void ImageServicePreUploadingViewController::closeViewAnimatedCompletionBlock(std::function<void()> block)
{
    const ui::ViewRef& root = view();
    ui::View::animate(
        kFadeDuration, 0, 0,
        [root] {
            root->setAlpha(0);
            root->setBackgroundColor(ui::Color::clear());
        },
        [weak = weakSelf<ImageServicePreUploadingViewController>(), block = std::move(block)](bool finished) {
            auto self = weak.lock();
            if (!self)
                return;
            if (finished) {
                if (block)
                    block();
            } else if (auto d = self->delegate())
                d->imageServicePreUploadingViewControllerDidFinish(*self);
        });
}

void ImageServicePreUploadingViewController::cancelButtonClick()
{
    closeViewAnimatedCompletionBlock([weak = weakSelf<ImageServicePreUploadingViewController>()] {
        auto self = weak.lock();
        if (auto d = self ? self->delegate() : nullptr)
            d->imageServicePreUploadingViewControllerDidFinish(*self);
    });
}

void ImageServicePreUploadingViewController::logOutButtonClick()
{
    returnViewPositionIfNeaded();
    closeViewAnimatedCompletionBlock([weak = weakSelf<ImageServicePreUploadingViewController>()] {
        auto self = weak.lock();
        if (auto d = self ? self->delegate() : nullptr)
            d->imageServicePreUploadingLogOutForService(self->imageServiceType_, *self);
    });
}

void ImageServicePreUploadingViewController::uploadButtonClick()
{
    returnViewPositionIfNeaded();
    closeViewAnimatedCompletionBlock([weak = weakSelf<ImageServicePreUploadingViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        const std::string caption = self->descriptionTextField_->text();
        if (self->uploadBlock_)
            self->uploadBlock_(self->resizedImageForUploading(), caption);
        else if (auto d = self->delegate())
            d->imageServicePreUploadingStartUploadingForService(self->imageServiceType_, caption,
                                                                self->resolutionIndex_, *self);
    });
}

void ImageServicePreUploadingViewController::returnViewPositionIfNeaded()
{
    if (descriptionTextField_)
        descriptionTextField_->resignFirstResponder();
}

bool ImageServicePreUploadingViewController::textFieldShouldReturn(ui::TextField& field)
{
    if (&field == descriptionTextField_.get()) {
        field.resignFirstResponder();
        returnViewPositionIfNeaded();
    }
    return true;
}

bool ImageServicePreUploadingViewController::textFieldShouldBeginEditing(ui::TextField& /*field*/) { return true; }

bool ImageServicePreUploadingViewController::tumblrCredentialsOkForEmail(const std::string& email,
                                                                         const std::string& password)
{
    const fnd::Result<std::string> host =
        fnd::Settings::shared().host(kTumblrWebHostSetting, std::string(kTumblrWebHostDefault));
    if (!host) {
        fnd::log("Tumblr credentials check: " + host.error().localizedDescription());
        return false;
    }
    const std::optional<fnd::URL> url = fnd::URL::parse("http://" + *host + "/api/authenticate");
    if (!url) {
        fnd::log("the Tumblr host is not usable in an address (setting tumblr_web_host): " + *host);
        return false;
    }
    const std::string body = "email=" + fnd::percentEncode(email) + "&password=" + fnd::percentEncode(password);
    net::URLRequest request(*url);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));
    const net::URLConnection::SynchronousResult reply = net::URLConnection::sendSynchronousRequest(request);
    if (reply.error) {
        // The error names the address only; the body with the password stays out.
        fnd::log("the Tumblr credentials check got no answer: " + reply.error->localizedDescription());
        return false;
    }
    const std::string text(reply.data.begin(), reply.data.end());
    return !text.empty() && text.find(kTumblrRejection) == std::string::npos;
}
