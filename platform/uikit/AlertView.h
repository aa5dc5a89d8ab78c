#pragma once

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TextField.h"
#include "uikit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;

// Whether the alert asks for text: the plain-text style adds one field
// between the message and the buttons.
enum class AlertViewStyle { Default, PlainTextInput };

// The alert's delegate (all messages optional).
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // alertView:clickedButtonAtIndex: — the user pressed a button.
    virtual void alertViewClickedButtonAtIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
    virtual void alertViewCancel(AlertView& /*alert*/) {}
    virtual void willPresentAlertView(AlertView& /*alert*/) {}
    virtual void didPresentAlertView(AlertView& /*alert*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
};

// A modal alert: the window dims and a centred box shows the title, the
// message and the buttons; a touch on a button tells the delegate and closes
// the alert. The cancel button (when given) has index 0, the others follow in
// order. Two buttons stand side by side, cancel on the left; more stand in a
// column with cancel at the bottom.
//
// A shown alert keeps itself alive until it is dismissed; an alert shown
// while another is up goes on top, and the one below comes back after it.
class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const std::string& message() const { return message_; }
    void setMessage(std::string m);
    // How the message's lines are aligned in the box (centred by default).
    TextAlignment messageAlignment() const { return messageAlignment_; }
    void setMessageAlignment(TextAlignment alignment);
    // The message's label once the alert has been shown, else null.
    Label* messageLabel() const { return messageLabel_.get(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text field of a text-input alert (index 0 only), else null.
    TextField* textFieldAtIndex(int index) const;

    // The transform moves the alert's box; the dimming stays over the whole
    // window (a waiting alert is pushed below the window's middle so).
    AffineTransform transform() const override { return boxTransform_; }
    void setTransform(const AffineTransform& t) override;

    void show();
    bool isVisible() const { return visible_; }
    // Closes the alert as if the button had been chosen, without telling the
    // delegate of a click (only of the dismissal).
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The button view of a title in the shown alert (for tests), or null.
    View* buttonViewWithTitle(const std::string& title) const;

    // The alert on top, or null.
    static AlertView* visibleAlert();
    static size_t shownCount();
    // Takes every alert down without telling anyone (a fresh start for tests).
    static void dismissAllWithoutCallbacks();

    void layoutSubviews() override;
    // Escape chooses the cancel button (or the only button), Return the
    // default one: the only button, else the first that is not the cancel
    // button. Other keys are not the alert's.
    bool keyDown(const KeyPress& key) override;

protected:
    // The user chose a button.
    virtual void buttonPressed(int index);
    virtual void notifyClicked(int index);
    virtual void notifyWillPresent();
    virtual void notifyDidPresent();
    virtual void notifyWillDismiss(int index);
    virtual void notifyDidDismiss(int index);
    // Builds the box and its contents (called when shown).
    virtual void build();
    // Shows the alert in `host` (covering it).
    void presentIn(View& host);

    std::string title_;
    std::string message_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = -1;
    int destructiveButtonIndex_ = -1;
    bool visible_ = false;
    bool alwaysStacksButtons_ = false;  // action sheets list their choices in a column
    std::shared_ptr<View> box_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> messageLabel_;

private:
    std::weak_ptr<AlertViewDelegate> delegate_;
    AlertViewStyle style_ = AlertViewStyle::Default;
    TextAlignment messageAlignment_ = TextAlignment::Center;
    // Made with the text style and kept across rebuilds, so typed text stays.
    std::shared_ptr<TextField> textField_;
    AffineTransform boxTransform_;
};

}  // namespace ui
