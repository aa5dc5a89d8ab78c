#include "postcard/views/PCProductView.h"

#include "uikit/TapGestureRecognizer.h"
#include "uikit/Types.h"

namespace {

struct ProductGeometry {
    ui::Size view;
    ui::Rect message;
    float fontSize;
    bool editable;
    ui::Rect avatarFrame;
    const char* designSuffix;
};

const ProductGeometry& geometryFor(int size)
{
    static const ProductGeometry small{{300, 200}, {6, 0, 138, 200}, 7, false, {14, 134, 35, 35}, ""};
    static const ProductGeometry large{{520, 347}, {15, 7, 239, 300}, 13, true, {23, 232, 60, 60}, "_ipad"};
    return size == PCProductView::SizeLarge ? large : small;
}

constexpr double kFlipDuration = 0.5;

}  // namespace

std::shared_ptr<PCProductView> PCProductView::initWithOrigin(ui::Point origin, int size)
{
    auto view = std::make_shared<PCProductView>(origin, size);
    view->setUp();
    return view;
}

PCProductView::PCProductView(ui::Point origin, int size)
    : ui::View(ui::Rect(origin, geometryFor(size).view)), size_(size)
{
}

void PCProductView::setUp()
{
    const ProductGeometry& geometry = geometryFor(size_);
    setBackgroundColor(ui::Color::clear());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &PCProductView::handleTapGesture);
    addGestureRecognizer(tap);

    const ui::Rect whole = bounds();
    frontView_ = std::make_shared<ui::ImageView>(whole);
    frontActivityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    frontActivityView_->setHidesWhenStopped(true);
    frontActivityView_->setCenter({whole.size.width / 2, whole.size.height / 2});
    frontView_->addSubview(frontActivityView_);
    frontActivityView_->startAnimating();

    backView_ = std::make_shared<ui::View>(whole);
    backView_->setBackgroundColor(ui::Color::white());
    designView_ = std::make_shared<ui::ImageView>(whole);
    designView_->setImage(gfx::Image::named(std::string("Postcard.framework/Resources/img_product_back") +
                                            geometry.designSuffix + ".png"));
    messageTextView_ = std::make_shared<ui::TextView>(geometry.message);
    messageTextView_->setFont(ui::Font::systemFont(geometry.fontSize));
    messageTextView_->setEditable(geometry.editable);
    messageTextView_->setBackgroundColor(ui::Color::clear());
    messageTextView_->setTextColor(ui::Color::black());
    avatarBackgroundView_ = std::make_shared<ui::View>(geometry.avatarFrame);
    avatarBackgroundView_->setBackgroundColor(ui::Color::black());
    avatarBackgroundView_->setHidden(true);
    const ui::Rect& frame = geometry.avatarFrame;
    avatarImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect(frame.origin.x + 1, frame.origin.y + 1, frame.size.width - 2, frame.size.height - 2));
    for (const ui::ViewRef& part : {ui::ViewRef(designView_), ui::ViewRef(messageTextView_),
                                    ui::ViewRef(avatarBackgroundView_), ui::ViewRef(avatarImageView_)})
        backView_->addSubview(part);

    switchToPosition(PositionFront, false);
}

void PCProductView::setFrontImage(gfx::ImageRef image)
{
    if (image)
        frontActivityView_->stopAnimating();
    else
        frontActivityView_->startAnimating();
    frontView_->setImage(std::move(image));
}

void PCProductView::setAvatarImage(gfx::ImageRef image)
{
    avatarBackgroundView_->setHidden(!image);
    avatarImageView_->setImage(std::move(image));
}

void PCProductView::setMessageTextViewDelegate(std::weak_ptr<ui::TextViewDelegate> delegate)
{
    messageTextView_->setDelegate(std::move(delegate));
}

void PCProductView::switchToPosition(int position, bool animated)
{
    if (position == position_)
        return;
    setUserInteractionEnabled(false);
    unsigned options = ui::AnimationOptionTransitionNone;
    if (animated)
        options = position == PositionFront ? ui::AnimationOptionTransitionFlipFromLeft
                                            : ui::AnimationOptionTransitionFlipFromRight;
    auto weak = weakSelf<PCProductView>();
    ui::View::transition(
        this, animated ? kFlipDuration : 0, options,
        [this, position] {
            const ui::ViewRef front = frontView_;
            (position == PositionBack ? front : backView_)->removeFromSuperview();
            addSubview(position == PositionBack ? backView_ : front);
        },
        [weak, position](bool) {
            if (auto self = weak.lock()) {
                self->position_ = position;
                self->setUserInteractionEnabled(true);
            }
        });
}

void PCProductView::handleTapGesture(ui::GestureRecognizer* sender)
{
    if (sender->state() != ui::GestureRecognizerState::Ended)
        return;
    switchToPosition(position_ == PositionFront ? PositionBack : PositionFront, true);
}

bool PCProductView::becomeFirstResponder()
{
    messageTextView_->becomeFirstResponder();
    return ui::View::becomeFirstResponder();
}

bool PCProductView::resignFirstResponder()
{
    messageTextView_->resignFirstResponder();
    return ui::View::resignFirstResponder();
}
