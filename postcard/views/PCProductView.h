#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/ImageView.h"
#include "uikit/TextView.h"
#include "uikit/View.h"

#include <memory>
#include <string>

// The postcard as the message screen shows it: the photo on the front; on
// the back the card's design, the message and the profile photo. A tap turns
// it over. It also holds the limits every message is measured by.
class PCProductView : public ui::View {
public:
    enum Position : int { PositionFront = 1, PositionBack = 2 };
    enum ViewSize : int { SizeSmall = 0, SizeLarge = 1 };

    // Each builds the views and shows the front without animation.
    static std::shared_ptr<PCProductView> initWithOrigin(ui::Point origin, int size);
    static std::shared_ptr<PCProductView> initWithOrigin(ui::Point origin) { return initWithOrigin(origin, SizeSmall); }
    // As an interface file makes it: small, at the origin.
    static std::shared_ptr<PCProductView> fromInterface() { return initWithOrigin({0, 0}, SizeSmall); }

    // The message box every message must fit: its size, font and lines.
    static ui::Size messageSize() { return {120, 200}; }
    static ui::Font messageFont() { return ui::Font::systemFont(7); }
    static int maximumNumberOfLines() { return 12; }

    // Setting an image stops the spinner; none starts it again.
    const gfx::ImageRef& frontImage() const { return frontView_->image(); }
    void setFrontImage(gfx::ImageRef image);
    const std::string& message() const { return messageTextView_->text(); }
    void setMessage(std::string message) { messageTextView_->setText(std::move(message)); }
    // None hides the profile photo's frame.
    const gfx::ImageRef& avatarImage() const { return avatarImageView_->image(); }
    void setAvatarImage(gfx::ImageRef image);
    void setMessageTextViewDelegate(std::weak_ptr<ui::TextViewDelegate> delegate);
    void setSelectedRange(ui::TextRange range) { messageTextView_->setSelectedRange(range); }

    int position() const { return position_; }
    // A flip of 0.5 s (from the left towards the front, from the right
    // towards the back) during which touches are ignored; nothing when the
    // position is already shown.
    void switchToPosition(int position, bool animated);

    // The message's editor answers first, then the view itself.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The parts, for the screens and the tests.
    ui::ImageView& frontView() const { return *frontView_; }
    ui::View& backView() const { return *backView_; }
    ui::TextView& messageTextView() const { return *messageTextView_; }
    ui::ActivityIndicatorView& frontActivityView() const { return *frontActivityView_; }
    ui::View& avatarBackgroundView() const { return *avatarBackgroundView_; }

    PCProductView(ui::Point origin, int size);

private:
    void setUp();
    void handleTapGesture(ui::GestureRecognizer* sender);

    int position_ = 0;
    const int size_;
    std::shared_ptr<ui::ImageView> frontView_;
    std::shared_ptr<ui::ActivityIndicatorView> frontActivityView_;
    std::shared_ptr<ui::View> backView_;
    std::shared_ptr<ui::ImageView> designView_;
    std::shared_ptr<ui::TextView> messageTextView_;
    std::shared_ptr<ui::View> avatarBackgroundView_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
};
