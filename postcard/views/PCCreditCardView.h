#pragma once

#include "postcard/views/PCOrderTextField.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/PickerView.h"
#include "uikit/PopoverController.h"
#include "uikit/SegmentedControl.h"
#include "uikit/TextField.h"
#include "uikit/Toolbar.h"
#include "uikit/View.h"

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PCCreditCardView;

// What the form shows comes from its data source; every answer is optional.
class PCCreditCardViewDataSource {
public:
    virtual ~PCCreditCardViewDataSource() = default;
    // The postal code to preset (none: the field starts empty).
    virtual std::optional<std::string> stringForZipCodeInCreditCardView(PCCreditCardView& /*view*/)
    {
        return std::nullopt;
    }
    virtual bool creditCardViewCanShowSavedCard(PCCreditCardView& /*view*/) { return false; }
    // The saved card's last digits (none: the card is not named).
    virtual std::optional<std::string> stringForSavedCardInCreditCardView(PCCreditCardView& /*view*/)
    {
        return std::nullopt;
    }
    // Answered together with both credit counts, the form shows credits.
    virtual bool respondsToShowCreditsOnly() const { return false; }
    virtual bool showCreditsOnlyInCreditCardView(PCCreditCardView& /*view*/) { return false; }
    // The credits notice needs both counts: a source answers both or neither.
    virtual bool respondsToNumberOfCredits() const { return false; }
    virtual int usedNumberOfCreditsInCreditCardView(PCCreditCardView& /*view*/) { return 0; }
    virtual int displayedNumberOfCreditsInCreditCardView(PCCreditCardView& /*view*/) { return 0; }
};

class PCCreditCardViewDelegate {
public:
    virtual ~PCCreditCardViewDelegate() = default;
    // Before each change of face, with the length of its animation (0 for none).
    virtual void creditCardViewWillTransitionToState(PCCreditCardView& /*view*/, int /*state*/, float /*duration*/) {}
};

// The payment block of the order screen. One of three faces: a form for a
// new card (number, security code, expiry, postal code), a line saying the
// card on file will be charged, or a notice that credits pay for everything;
// a credits notice may also sit above the first two. The form groups the
// number as it is typed, marks it valid or not by the Luhn check, offers a
// month and year picker for the expiry (a popover on the pad, in place of
// the keyboard elsewhere) and hands the order screen what was entered and
// what is missing.
class PCCreditCardView : public ui::View,
                         public ui::TextFieldDelegate,
                         public ui::PickerViewDataSource,
                         public ui::PickerViewDelegate,
                         public ui::PopoverControllerDelegate {
public:
    enum State : int { StateNewCard = 1, StateSavedCard = 2, StateCreditsOnly = 3 };

    // 320 wide and 0 high at the origin; picks the first face at once.
    static std::shared_ptr<PCCreditCardView> initWithOrigin(ui::Point origin,
                                                            std::weak_ptr<PCCreditCardViewDataSource> dataSource,
                                                            std::weak_ptr<PCCreditCardViewDelegate> delegate);

    // The size the view takes in a state (zero for an unknown state); builds the face it measures.
    ui::Size sizeForState(int state);
    int state() const { return state_; }
    // In the new-card state: {"ccnum" (no dashes), "cvv", "expiry" (MMYY), "zip"}; null otherwise.
    fnd::Value creditCardInformation() const;
    // What keeps the entered card from being used, in a fixed order; none outside the new-card state.
    std::vector<std::string> creditCardValidationErrors() const;
    void forceResignFirstResponder();
    void hidePopoverIfVisible();

    // The faces, each built on first request and kept.
    ui::View& inputView();
    ui::View& savedView();
    ui::View& creditView();

    // The parts, for the order screen and the tests (null until the form is built).
    PCOrderTextField* numberTextField() const { return numberTextField_.get(); }
    PCOrderTextField* cvvTextField() const { return cvvTextField_.get(); }
    PCOrderTextField* expiryTextField() const { return expiryTextField_.get(); }
    PCOrderTextField* postalTextField() const { return postalTextField_.get(); }
    ui::PickerView* pickerView() const { return pickerView_.get(); }
    ui::SegmentedControl* navigationControl() const { return navigationControl_.get(); }
    const std::shared_ptr<ui::PopoverController>& expiryPopoverController() const { return expiryPopoverController_; }
    const std::vector<std::string>& expiryYears() const { return expiryYears_; }

    // ---- text fields
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool respondsToTextFieldShouldReturn() const override { return true; }

    // ---- expiry picker
    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int pickerViewNumberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::string pickerViewTitleForRow(ui::PickerView& picker, int row, int component) override;
    void pickerViewDidSelectRow(ui::PickerView& picker, int row, int component) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    static constexpr double kTransitionDuration = 0.3;
    static constexpr ui::Float kWidth = 320;
    static constexpr ui::Float kFormHeight = 134;
    static constexpr ui::Float kFormHeightWithSavedCard = 165;
    static constexpr ui::Float kCreditsOnlyHeight = 45;
    static constexpr int kNumberOfExpiryYears = 19;
    static constexpr const char* kSavedCardButtonImage = "Postcard.framework/Resources/btn_saved_cc.png";
    static constexpr const char* kChangeCardButtonImage = "Postcard.framework/Resources/btn_change_cc.png";
    static constexpr const char* kCreditsBackgroundImage = "Postcard.framework/Resources/bg_credits.png";
    static constexpr const char* kValidCardImage = "Postcard.framework/Resources/img_cc_valid.png";
    static constexpr const char* kInvalidCardImage = "Postcard.framework/Resources/img_cc_invalid.png";

    PCCreditCardView(ui::Point origin, std::weak_ptr<PCCreditCardViewDataSource> dataSource,
                     std::weak_ptr<PCCreditCardViewDelegate> delegate);
    ~PCCreditCardView() override;

    void _setupInitialState();
    void _transitionToState(int state, bool animated);
    void _validateCreditCard(const std::string& number);

private:
    static std::string withoutDashes(std::string text);
    // A field of today's date by the given pattern ("MM", "yyyy"), as a number.
    static int currentCalendarField(const char* pattern);
    std::shared_ptr<PCOrderTextField> makeField(const ui::Rect& frame, const std::string& placeholder);
    // A picture button that changes the face to `state`.
    std::shared_ptr<ui::Button> makeStateButton(const ui::Rect& frame, const char* imageName, const char* label,
                                                int state);
    void buildKeyboardBar();
    void addCreditsFace();
    void changeNumber(ui::TextField& field, ui::TextRange range, const std::string& replacement);
    void beginExpiry();
    void showExpiryPopover();
    void showExpiry();
    void moveFocus(int step);
    std::vector<ui::TextField*> fieldsInOrder() const;
    ui::Float creditsHeight() const { return creditView_ ? creditView_->frame().height() : 0; }

    std::weak_ptr<PCCreditCardViewDataSource> dataSource_;
    std::weak_ptr<PCCreditCardViewDelegate> delegate_;
    int state_ = 0;
    std::vector<std::string> expiryMonths_;
    std::vector<std::string> expiryYears_;
    std::optional<std::string> selectedMonth_;
    std::optional<std::string> selectedYear_;

    std::shared_ptr<ui::View> inputView_;
    std::shared_ptr<ui::View> savedView_;
    std::shared_ptr<ui::View> creditView_;
    std::shared_ptr<PCOrderTextField> numberTextField_;
    std::shared_ptr<PCOrderTextField> cvvTextField_;
    std::shared_ptr<PCOrderTextField> expiryTextField_;
    std::shared_ptr<PCOrderTextField> postalTextField_;
    std::shared_ptr<ui::PickerView> pickerView_;
    std::shared_ptr<ui::Toolbar> keyboardBar_;
    std::shared_ptr<ui::SegmentedControl> navigationControl_;
    std::shared_ptr<ui::PopoverController> expiryPopoverController_;
};
