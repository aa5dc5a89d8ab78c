#include "uikit/AlertView.h"

#include "uikit/Application.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// The alerts on screen, bottom to top. They are kept here while shown.
std::vector<std::shared_ptr<AlertView>>& shownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

constexpr Float kBoxWidth = 284;
constexpr Float kPadding = 16;
constexpr Float kButtonHeight = 44;
constexpr Float kGap = 8;
constexpr Float kTextFieldHeight = 30;
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect()), title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate))
{
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(cancelButtonTitle));
        cancelButtonIndex_ = 0;
    }
    for (auto& t : otherButtonTitles)
        buttonTitles_.push_back(std::move(t));
    setBackgroundColor(Color::gray(0, 0.4f));
    setModalLayer(true);
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

void AlertView::setTitle(std::string t)
{
    title_ = std::move(t);
    if (visible_)
        build();
}

void AlertView::setMessage(std::string m)
{
    message_ = std::move(m);
    if (visible_)
        build();
}

void AlertView::setMessageAlignment(TextAlignment alignment)
{
    messageAlignment_ = alignment;
    if (messageLabel_)
        messageLabel_->setTextAlignment(alignment);
}

int AlertView::addButtonWithTitle(const std::string& title)
{
    buttonTitles_.push_back(title);
    if (visible_)
        build();
    return int(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= int(buttonTitles_.size()))
        return {};
    return buttonTitles_[size_t(index)];
}

void AlertView::setCancelButtonIndex(int index)
{
    cancelButtonIndex_ = (index >= 0 && index < int(buttonTitles_.size())) ? index : -1;
}

int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < int(buttonTitles_.size()); ++i)
        if (i != cancelButtonIndex_ && i != destructiveButtonIndex_)
            return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    style_ = style;
    if (style_ == AlertViewStyle::PlainTextInput && !textField_) {
        textField_ = std::make_shared<TextField>(Rect(0, 0, kBoxWidth - 2 * kPadding, kTextFieldHeight));
        textField_->setBorderStyle(TextBorderStyle::RoundedRect);
        textField_->setBackgroundColor(Color::white());
        textField_->setAccessibilityLabel("alert text");
    }
    if (style_ == AlertViewStyle::Default)
        textField_.reset();
    if (visible_)
        build();
}

TextField* AlertView::textFieldAtIndex(int index) const { return index == 0 ? textField_.get() : nullptr; }

void AlertView::setTransform(const AffineTransform& t)
{
    boxTransform_ = t;
    if (box_)
        box_->setTransform(t);
}

AlertView* AlertView::visibleAlert()
{
    auto& list = shownAlerts();
    return list.empty() ? nullptr : list.back().get();
}

size_t AlertView::shownCount() { return shownAlerts().size(); }

void AlertView::dismissAllWithoutCallbacks()
{
    auto list = std::move(shownAlerts());
    shownAlerts().clear();
    for (auto& a : list) {
        a->visible_ = false;
        a->removeFromSuperview();
    }
}

void AlertView::show()
{
    if (visible_)
        return;
    Window* window = Application::sharedApplication().keyWindow();
    auto self = sharedAs<AlertView>();
    if (!window || !self) {
        fnd::log("alert \"" + title_ +
                 "\" not shown: " + (window ? "it is not owned by a shared pointer" : "there is no key window"));
        return;
    }
    notifyWillPresent();
    presentIn(*window);
    if (textField_)
        textField_->becomeFirstResponder();
    notifyDidPresent();
}

void AlertView::presentIn(View& host)
{
    auto self = sharedAs<AlertView>();
    if (!self)
        return;
    auto& list = shownAlerts();
    if (!list.empty())
        list.back()->setHidden(true);
    list.push_back(self);
    setFrame(host.bounds());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    build();
    host.addSubview(self);
    visible_ = true;
}

void AlertView::build()
{
    for (auto& s : std::vector<ViewRef>(subviews()))
        s->removeFromSuperview();
    buttons_.clear();
    box_ = std::make_shared<View>(Rect(0, 0, kBoxWidth, 100));
    box_->setBackgroundColor(Color::rgba(0.06f, 0.14f, 0.36f, 0.92f));
    box_->layer().setCornerRadius(10);
    box_->layer().setBorderWidth(2);
    box_->layer().setBorderColor(Color::rgba(1, 1, 1, 0.85f));
    box_->setAccessibilityLabel("alert");
    addSubview(box_);

    const Float inner = kBoxWidth - 2 * kPadding;
    Float y = kPadding;
    auto addText = [&](const std::string& text, const Font& font, TextAlignment alignment) -> std::shared_ptr<Label> {
        if (text.empty())
            return nullptr;
        auto label = makeLabel(Rect(kPadding, y, inner, 10), text, font, Color::white(), alignment);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        const Size s = label->sizeThatFits(Size{inner, 0});
        label->setFrame(Rect(kPadding, y, inner, s.height));
        box_->addSubview(label);
        y += s.height + kGap;
        return label;
    };
    addText(title_, Font::boldSystemFont(17), TextAlignment::Center);
    messageLabel_ = addText(message_, Font::systemFont(15), messageAlignment_);
    if (textField_) {
        textField_->setFrame(Rect(kPadding, y, inner, kTextFieldHeight));
        box_->addSubview(textField_);
        y += kTextFieldHeight + kGap;
    }
    y += kGap;

    // Button order on screen: side by side for two (cancel left), otherwise a
    // column with the cancel button last.
    std::vector<int> order;
    for (int i = 0; i < int(buttonTitles_.size()); ++i)
        if (i != cancelButtonIndex_)
            order.push_back(i);
    const bool sideBySide = buttonTitles_.size() == 2 && !alwaysStacksButtons_;
    if (cancelButtonIndex_ >= 0) {
        if (sideBySide)
            order.insert(order.begin(), cancelButtonIndex_);
        else
            order.push_back(cancelButtonIndex_);
    }
    auto weak = weakSelf<AlertView>();
    auto makeButton = [&](int index, const Rect& frame) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(buttonTitles_[size_t(index)]);
        b->setTitleColor(Color::white());
        b->setTitleColor(Color::gray(0.8f), ControlStateHighlighted);
        b->setBackgroundColor(index == cancelButtonIndex_ ? Color::rgba(1, 1, 1, 0.12f) : Color::rgba(1, 1, 1, 0.25f));
        b->layer().setCornerRadius(6);
        b->layer().setBorderWidth(1);
        b->layer().setBorderColor(Color::rgba(1, 1, 1, 0.5f));
        b->setTag(index);
        b->addAction(
            [weak, index](Control*, const Event*) {
                if (auto self = weak.lock())
                    self->buttonPressed(index);
            },
            ControlEventTouchUpInside);
        box_->addSubview(b);
        buttons_.push_back(b);
    };
    if (sideBySide) {
        const Float w = (inner - kGap) / 2;
        makeButton(order[0], Rect(kPadding, y, w, kButtonHeight));
        makeButton(order[1], Rect(kPadding + w + kGap, y, w, kButtonHeight));
        y += kButtonHeight + kGap;
    } else {
        for (int index : order) {
            makeButton(index, Rect(kPadding, y, inner, kButtonHeight));
            y += kButtonHeight + kGap;
        }
    }
    y += kPadding - kGap;
    box_->setBounds(Rect(0, 0, kBoxWidth, y));
    setNeedsLayout();
}

void AlertView::layoutSubviews()
{
    if (!box_)
        return;
    const Rect b = bounds();
    const Size s = box_->bounds().size;
    // Placed by its centre: the frame of a transformed view is its moved outline.
    box_->setCenter(
        Point{std::round(b.midX() - s.width / 2) + s.width / 2, std::round(b.midY() - s.height / 2) + s.height / 2});
    box_->setTransform(boxTransform_);
}

View* AlertView::buttonViewWithTitle(const std::string& title) const
{
    for (auto& b : buttons_)
        if (b->currentTitle() == title)
            return b.get();
    return nullptr;
}

bool AlertView::keyDown(const KeyPress& key)
{
    if (!visible_)
        return false;
    const int buttons = numberOfButtons();
    int index = -1;
    if (key.key == "Escape")
        index = cancelButtonIndex_ >= 0 ? cancelButtonIndex_ : buttons == 1 ? 0 : -1;
    else if (key.key == "Return")
        index = buttons == 1 ? 0 : firstOtherButtonIndex();
    else
        return false;
    if (index >= 0)
        buttonPressed(index);
    // A key the alert has no button for stays with it all the same.
    return true;
}

void AlertView::buttonPressed(int index)
{
    auto keep = sharedAs<AlertView>();
    notifyClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/)
{
    if (!visible_)
        return;
    auto keep = sharedAs<AlertView>();
    notifyWillDismiss(index);
    visible_ = false;
    removeFromSuperview();
    auto& list = shownAlerts();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (!list.empty())
        list.back()->setHidden(false);
    notifyDidDismiss(index);
}

void AlertView::notifyClicked(int index)
{
    if (auto d = delegate_.lock())
        d->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::notifyWillPresent()
{
    if (auto d = delegate_.lock())
        d->willPresentAlertView(*this);
}

void AlertView::notifyDidPresent()
{
    if (auto d = delegate_.lock())
        d->didPresentAlertView(*this);
}

void AlertView::notifyWillDismiss(int index)
{
    if (auto d = delegate_.lock())
        d->alertViewWillDismissWithButtonIndex(*this, index);
}

void AlertView::notifyDidDismiss(int index)
{
    if (auto d = delegate_.lock())
        d->alertViewDidDismissWithButtonIndex(*this, index);
}

}  // namespace ui
