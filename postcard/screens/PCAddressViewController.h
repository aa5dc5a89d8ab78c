#pragma once

#include "postcard/service/PCAPIModel.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/views/PCTextField.h"

#include "services/PeoplePickerNavigationController.h"

#include "uikit/AlertView.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/PickerView.h"
#include "uikit/PopoverController.h"
#include "uikit/SegmentedControl.h"
#include "uikit/TableView.h"
#include "uikit/Toolbar.h"
#include "uikit/ViewController.h"

#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PCAddressViewController;
class PCLoadingView;

class PCAddressViewControllerDelegate {
public:
    virtual ~PCAddressViewControllerDelegate() = default;
    // The finished address ("name", "street1", "city", "state", "postalcode",
    // "country") and whether the service verified it; none: the user cancelled.
    virtual void addressViewControllerDidFinishWithNewAddress(PCAddressViewController& controller,
                                                              const std::optional<fnd::Value>& address,
                                                              bool verified) = 0;
};

// One postal address with a name: the account holder's (type 0, embedded in
// the sign-in screen), a new recipient's (1) or a saved recipient's change
// (2). It starts as the short United States form (name, street, postal
// code) whose address the service verifies and completes; the non-US button,
// an address the service cannot verify or a failed request open the full
// form (name, street, city, state, postal code, country), which is handed on
// unverified.
class PCAddressViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate,
                                public ui::PickerViewDataSource,
                                public ui::PickerViewDelegate,
                                public ui::PopoverControllerDelegate,
                                public svc::PeoplePickerNavigationControllerDelegate,
                                public PCAPIModelDelegate {
public:
    enum Field { kName = 0, kStreet = 1, kCity = 2, kState = 3, kPostalCode = 4, kCountry = 5, kFieldCount = 6 };
    static constexpr int kNoUpdateIndex = 2147483647;
    static constexpr int kInternationalButtonTag = 7934;
    static constexpr int kNavigationBarTag = 2946;
    static constexpr int kCellBackgroundTag = 1694;
    static constexpr int kTextFieldTag = 6234;
    static constexpr const char* kUnitedStates = "United States";

    static std::shared_ptr<PCAddressViewController> initWithType(int type);
    explicit PCAddressViewController(int type);
    ~PCAddressViewController() override;

    // Fills the values the address holds ("name", else "firstname" and
    // "lastname" together; "street1", "city", "state", "postalcode",
    // "country") and matches the country.
    void preloadParametersWithAddress(const fnd::Value& address);
    void showLoadingViewIfNecessary();
    void hideLoadingView();

    int type() const { return type_; }
    int state() const { return state_; }
    const std::vector<std::shared_ptr<PCTextField>>& textfields() const { return textfields_; }
    // The form's values by field index.
    const std::array<std::string, kFieldCount>& parameters() const { return parameters_; }
    const std::string& updateIdentifier() const { return updateIdentifier_; }
    void setUpdateIdentifier(std::string identifier) { updateIdentifier_ = std::move(identifier); }
    int updateIndex() const { return updateIndex_; }
    void setUpdateIndex(int index) { updateIndex_ = index; }
    ui::TableView* tableView() const { return tableView_.get(); }
    const std::shared_ptr<PCCardApiModel>& addressModel() const { return addressModel_; }
    const std::shared_ptr<PCLoadingView>& loadingView() const { return loadingView_; }
    std::shared_ptr<PCAddressViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PCAddressViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    ui::PickerView& pickerView() const { return *pickerView_; }
    ui::Label* warningLabel() const { return warningLabel_.get(); }
    ui::SegmentedControl& keyboardControl() const { return *keyboardControl_; }
    // The country chooser on the pad while it is open.
    const std::shared_ptr<ui::PopoverController>& countryPopoverController() const { return countryPopoverController_; }
    // Whether the last keyboard notification announced the keyboard coming up.
    bool keyboardIsShown() const { return keyboardIsShown_; }
    // The field showing a form index, when its row is on screen.
    PCTextField* textFieldForField(int field) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The country popover points at a row that moves with the turn: it closes.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // Actions.
    void _actionButtonTouched();
    void _doneKeyboardButtonTouched();
    void _internationalButtonTouched();
    void _cancelButtonTouched();
    void _contactsButtonTouched();
    void _navigationControlTouched();
    void _submitAddressForcibly(bool withMessages);
    void _transitionToState(int state);

    // The form.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool respondsToTextFieldShouldReturn() const override { return true; }

    // The country picker.
    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int pickerViewNumberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::string pickerViewTitleForRow(ui::PickerView& picker, int row, int component) override;
    void pickerViewDidSelectRow(ui::PickerView& picker, int row, int component) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    // The address book.
    bool peoplePickerShouldContinueAfterSelectingPerson(svc::PeoplePickerNavigationController& picker,
                                                        const svc::Person& person) override;
    bool peoplePickerShouldContinueAfterSelectingPerson(svc::PeoplePickerNavigationController& picker,
                                                        const svc::Person& person, svc::PersonProperty property,
                                                        int identifier) override;
    void peoplePickerNavigationControllerDidCancel(svc::PeoplePickerNavigationController& picker) override;

    // The verification.
    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

private:
    int fieldForRow(int row) const;
    int rowForField(int field) const;
    int lastField() const { return state_ == 0 ? kPostalCode : kCountry; }
    int numberOfRows() const { return state_ == 0 ? 3 : kFieldCount; }
    void moveToField(int field);
    void resignAllFields();
    // The table ends where the keyboard begins (above the bottom button
    // when it goes away), over the keyboard's own animation.
    void keyboardWillChange(const fnd::Value& userInfo, bool showing);
    // On the pad the country is chosen in a popover pointing at its row.
    void showCountryPopover(const PCTextField& countryField);
    void dismissCountryPopover(bool animated);
    const fnd::Value& countries() const;
    // Selects the country whose name matches the value (letter case aside)
    // and shows its delivery time; nothing without a match.
    void matchCountry(const std::string& name, bool selectInPicker);
    void showNotVerifiedHeader();
    void finish(const std::optional<fnd::Value>& address, bool verified);
    fnd::Value formAddress() const;
    // The control runs the action while the form lives.
    void onControlEvent(ui::Control& control, void (PCAddressViewController::*action)(),
                        unsigned events = ui::ControlEventTouchUpInside);

    std::weak_ptr<PCAddressViewControllerDelegate> delegate_;
    int type_;
    int state_ = 0;
    std::array<std::string, kFieldCount> parameters_;
    std::vector<std::shared_ptr<PCTextField>> textfields_;
    std::string updateIdentifier_;
    int updateIndex_ = kNoUpdateIndex;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<PCCardApiModel> addressModel_;
    std::shared_ptr<PCLoadingView> loadingView_;
    std::shared_ptr<ui::PickerView> pickerView_;
    std::shared_ptr<ui::Label> warningLabel_;
    std::shared_ptr<ui::Toolbar> keyboardToolbar_;
    std::shared_ptr<ui::SegmentedControl> keyboardControl_;
    std::shared_ptr<ui::Button> internationalButton_;
    std::shared_ptr<ui::NavigationBar> navigationBar_;
    std::shared_ptr<ui::PopoverController> countryPopoverController_;
    bool keyboardIsShown_ = false;
    fnd::ObservationToken keyboardShowObservation_;
    fnd::ObservationToken keyboardHideObservation_;
    bool keyboardControlWired_ = false;
};
