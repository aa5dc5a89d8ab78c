#include "postcard/screens/PCAddressViewController.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCBlackButton.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"
#include "uikit/TableViewCell.h"
#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "foundation/WeakSelf.h"

#include "graphics/Text.h"

#include <algorithm>

namespace {

constexpr const char* kFieldTitles[] = {"Name", "Street", "City", "State", "Postal Code", "Country"};
constexpr const char* kAddressKeys[] = {"name", "street1", "city", "state", "postalcode", "country"};
constexpr const char* kResources = "Postcard.framework/Resources/";
constexpr ui::Float kFormWidth = 320;
// The bar under the form holding its button, and the type 1 form's own
// navigation bar above it.
constexpr ui::Float kBottomBarHeight = 60;
constexpr ui::Float kNavigationBarHeight = 44;
const gfx::Font& fieldFont()
{
    static const gfx::Font font = gfx::Font::systemFont(16);
    return font;
}

std::string resource(std::string_view name)
{
    std::string path = kResources;
    path += name;
    return path;
}

// "a\r\nb\rc\nd" on one line: each break, whatever its form, one blank.
std::string streetOnOneLine(std::string street)
{
    for (std::string_view lineBreak : {"\r\n", "\r", "\n"})
        street = fnd::replaceOccurrences(street, lineBreak, " ");
    return street;
}

std::shared_ptr<ui::Label> greyNote(const ui::Rect& frame, const std::string& text)
{
    auto label =
        ui::makeLabel(frame, text, gfx::Font::systemFont(13), gfx::Color::gray(0.53f), ui::TextAlignment::Center);
    label->setShadowColor(gfx::Color::white());
    label->setShadowOffset(ui::Size{0, 1});
    return label;
}

}  // namespace

std::shared_ptr<PCAddressViewController> PCAddressViewController::initWithType(int type)
{
    return std::make_shared<PCAddressViewController>(type);
}

PCAddressViewController::PCAddressViewController(int type) : type_(type)
{
    if (type_ == 2)
        setTitle("Update Recipient");
    pickerView_ = std::make_shared<ui::PickerView>(ui::Rect(0, 0, 320, 216));
    pickerView_->setShowsSelectionIndicator(true);
    auto keyboardBar = PCViewUtilities::keyboardBar(ui::BarButtonItem::make(
        this, &PCAddressViewController::_doneKeyboardButtonTouched, ui::BarButtonSystemItem::Done));
    keyboardToolbar_ = std::move(keyboardBar.bar);
    keyboardControl_ = std::move(keyboardBar.previousNext);
}

PCAddressViewController::~PCAddressViewController()
{
    // A popover outliving the form would show a picker without its rows.
    if (countryPopoverController_) {
        countryPopoverController_->setDelegate({});
        countryPopoverController_->dismissPopoverAnimated(false);
    }
    if (addressModel_) {
        addressModel_->setDelegate({});
        addressModel_->cancel();
    }
    if (loadingView_)
        loadingView_->dismissAnimated(false, true);
}

void PCAddressViewController::loadView()
{
    auto self = fnd::weakOf(this).lock();  // the owner holds the form while its view loads
    if (!keyboardControlWired_) {
        onControlEvent(*keyboardControl_, &PCAddressViewController::_navigationControlTouched,
                       ui::ControlEventValueChanged);
        keyboardControlWired_ = true;
    }
    pickerView_->setDataSource(self);
    pickerView_->setDelegate(self);

    const ui::Float rootHeight = type_ == 1 ? 460 : 416;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, rootHeight));
    root->setBackgroundColor(gfx::Color::gray(244.f / 255));
    root->setClipsToBounds(true);
    setView(root);

    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, type_ == 1 ? 44 : 0, kFormWidth, 356));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);

    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 33));
    internationalButton_ = ui::makeButton(ui::Rect(0, 6, 320, 18), "Touch here for non-US locations",
                                          gfx::Font::systemFont(13), gfx::Color::gray(0.53f));
    internationalButton_->setTitleColor(gfx::Color::rgba(66.f / 255, 67.f / 255, 88.f / 255),
                                        ui::ControlStateHighlighted);
    internationalButton_->titleLabel()->setShadowColor(gfx::Color::white());
    internationalButton_->titleLabel()->setShadowOffset(ui::Size{0, 1});
    internationalButton_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    internationalButton_->setTag(kInternationalButtonTag);
    onControlEvent(*internationalButton_, &PCAddressViewController::_internationalButtonTouched);
    footer->addSubview(internationalButton_);
    tableView_->setTableFooterView(footer);

    if (type_ == 0) {
        auto header = std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 125));
        auto note = ui::makeLabel(ui::Rect(10, 60, 300, 60),
                                  "Looks like you need to create an account. Don't worry, it'll be really quick. "
                                  "Just fill out the form below and you're good to go!",
                                  gfx::Font::systemFont(14), gfx::Color::gray(134.f / 255), ui::TextAlignment::Center);
        note->setNumberOfLines(0);
        note->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin);
        header->addSubview(note);
        tableView_->setTableHeaderView(header);
    } else {
        tableView_->setTableHeaderView(std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 6)));
    }
    root->addSubview(tableView_);

    if (type_ == 1) {
        navigationBar_ = std::make_shared<ui::NavigationBar>(ui::Rect(0, 0, kFormWidth, 44));
        navigationBar_->setAutoresizingMask(ui::FlexibleWidth);
        navigationBar_->setTag(kNavigationBarTag);
        navigationBar_->setTintColor(gfx::Color::gray(0.91f));
        auto item = std::make_shared<ui::NavigationItem>("Add Recipient");
        auto weak = fnd::weakOf(this);
        item->setLeftBarButtonItem(
            std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationButtonForTitle("Cancel", [weak] {
                if (auto form = weak.lock())
                    form->_cancelButtonTouched();
            })));
        item->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationDoneButtonForTitle("Save", [weak] {
                if (auto form = weak.lock())
                    form->_actionButtonTouched();
            })));
        PCViewUtilities::setNavigationLabelForItem(*item, "Add Recipient");
        navigationBar_->setItems({item});
        root->addSubview(navigationBar_);
    } else {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::make(
            this, &PCAddressViewController::_actionButtonTouched, "Save", ui::BarButtonItemStyle::Done));
    }

    auto bottom = ui::makeImageView(ui::Rect(0, rootHeight - kBottomBarHeight, 320, kBottomBarHeight),
                                    resource("bg_button_bottom.png"));
    bottom->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    root->addSubview(bottom);
    auto button = PCBlackButton::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(type_ == 0 ? "Create Account" : type_ == 1 ? "Add Recipient" : "Update Recipient");
    button->setCenter(ui::Point{160, rootHeight - 29});
    button->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    onControlEvent(*button, &PCAddressViewController::_actionButtonTouched);
    root->addSubview(button);
}

void PCAddressViewController::onControlEvent(ui::Control& control, void (PCAddressViewController::*action)(),
                                             unsigned events)
{
    control.addAction(
        [weak = fnd::weakOf(this), action](ui::Control*, const ui::Event*) {
            if (auto self = weak.lock())
                ((*self).*action)();
        },
        events);
}

void PCAddressViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto weak = fnd::weakOf(this);
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    keyboardShowObservation_ =
        center.observe(ui::kKeyboardWillShowNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillChange(note.userInfo(), true);
        });
    keyboardHideObservation_ =
        center.observe(ui::kKeyboardWillHideNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillChange(note.userInfo(), false);
        });
}

void PCAddressViewController::keyboardWillChange(const fnd::Value& userInfo, bool showing)
{
    keyboardIsShown_ = showing;
    const ui::Rect keyboard = view()->convertRectFromView(
        ui::Keyboard::frameFromUserInfo(userInfo, ui::kKeyboardFrameEndUserInfoKey), nullptr);
    ui::Float height = keyboard.minY();
    if (!showing)
        height -= kBottomBarHeight;
    if (type_ == 1)
        height -= kNavigationBarHeight;
    const double duration = userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    auto weak = fnd::weakOf(this);
    ui::View::animate(duration, 0, ui::AnimationOptionBeginFromCurrentState, [weak, height] {
        auto self = weak.lock();
        if (!self)
            return;
        ui::Rect frame = self->tableView_->frame();
        frame.size.height = height;
        self->tableView_->setFrame(frame);
        // The edited row moves to the middle as the table shrinks, not
        // after: a row that leaves the table loses its cell, and its field
        // the editing.
        for (const auto& textField : self->textfields_) {
            if (textField->isFirstResponder())
                self->tableView_->scrollToRowAtIndexPath({0, self->rowForField(textField->formIndex())},
                                                         ui::TableViewScrollPosition::Middle, false);
        }
    });
}

void PCAddressViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/,
                                                               double /*duration*/)
{
    dismissCountryPopover(true);
}

void PCAddressViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (type_ == 1)
        PCAnalyticsLogger::logEvent("VIEW_recipient_add");
    else if (type_ == 2)
        PCAnalyticsLogger::logEvent("VIEW_recipient_edit");
}

int PCAddressViewController::fieldForRow(int row) const
{
    if (state_ == 0)
        return row == 2 ? kPostalCode : row;
    return row;
}

int PCAddressViewController::rowForField(int field) const
{
    if (state_ == 0)
        return field == kPostalCode ? 2 : field;
    return field;
}

PCTextField* PCAddressViewController::textFieldForField(int field) const
{
    for (const auto& textField : textfields_) {
        if (textField->formIndex() == field && textField->window())
            return textField.get();
    }
    return nullptr;
}

int PCAddressViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return numberOfRows();
}

ui::Float PCAddressViewController::tableViewHeightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                    const ui::IndexPath& indexPath)
{
    return indexPath.row == 0 || indexPath.row == numberOfRows() - 1 ? 51 : 47;
}

std::shared_ptr<ui::TableViewCell>
PCAddressViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const int row = indexPath.row;
    const int field = fieldForRow(row);
    const bool first = row == 0;
    const bool last = row == numberOfRows() - 1;
    const std::string identifier = "PCAddressCell" + std::to_string(field);
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const ui::Rect content = cell->contentView()->bounds();
        if (!last) {
            auto separator = std::make_shared<ui::View>(ui::Rect(10, content.height() - 1, content.width() - 20, 1));
            separator->setBackgroundColor(gfx::Color::gray(0.84f));
            separator->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
            cell->contentView()->addSubview(separator);
        }
        auto background = std::make_shared<ui::ImageView>(cell->bounds());
        background->setTag(kCellBackgroundTag);
        background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        cell->setBackgroundView(background);
        auto textField = std::make_shared<PCTextField>(ui::Rect(22, first ? 4 : 0, 280, 47));
        textField->setTag(kTextFieldTag);
        textField->setAutoresizingMask(ui::FlexibleWidth);
        textField->setAutocapitalizationType(ui::TextAutocapitalizationType::Words);
        textField->setAutocorrectionType(ui::TextAutocorrectionType::No);
        textField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textField->setFont(fieldFont());
        textField->setFormIndex(field);
        textField->setPlaceholder(kFieldTitles[field]);
        textField->setDelegate(fnd::weakOf(this));
        if (field == kName && type_ == 1) {
            auto contacts = ui::makeImageButton(ui::Rect(0, 0, 41, 28), resource("btn_addressbook.png"));
            onControlEvent(*contacts, &PCAddressViewController::_contactsButtonTouched);
            textField->setRightView(contacts);
            textField->setRightViewMode(ui::TextFieldViewMode::Always);
            textField->setClearButtonMode(ui::TextFieldViewMode::Never);
        }
        cell->contentView()->addSubview(textField);
        textfields_.push_back(textField);
    }
    const char* backgroundName = first ? "bg_tableview_cell_white_top.png"
        : last                         ? "bg_tableview_cell_white_bottom.png"
                                       : "bg_tableview_cell_white_center.png";
    if (auto* background = dynamic_cast<ui::ImageView*>(cell->viewWithTag(kCellBackgroundTag)))
        background->setImage(
            PCViewUtilities::stretchableImageNamed(resource(backgroundName), 19, first || last ? 11 : 9));
    auto* textField = dynamic_cast<PCTextField*>(cell->viewWithTag(kTextFieldTag));
    textField->setText(parameters_[size_t(field)]);
    textField->setKeyboardType(field == kPostalCode ? ui::KeyboardType::NumbersAndPunctuation
                                                    : ui::KeyboardType::Default);
    const bool hasCountries = countries().count() > 0;
    const bool pickerInline = field == kCountry && hasCountries && !PCViewUtilities::isPad();
    textField->setInputView(pickerInline ? pickerView_ : nullptr);
    textField->setShouldPreventMenu(field == kCountry && hasCountries);
    textField->setInputAccessoryView(keyboardToolbar_);
    textField->setReturnKeyType(last ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
    return cell;
}

bool PCAddressViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    auto& textField = static_cast<PCTextField&>(field);
    if (textField.formIndex() == kCountry) {
        const fnd::Value& list = countries();
        if (parameters_[kCountry].empty() && list.count() > 0) {
            textField.setText(list[size_t(0)]["name"].string());
            if (warningLabel_)
                warningLabel_->setText(list[size_t(0)]["timing"].string());
        }
        if (PCViewUtilities::isPad()) {
            showCountryPopover(textField);
            return false;
        }
    }
    if (keyboardIsShown_)
        tableView_->scrollToRowAtIndexPath({0, rowForField(textField.formIndex())}, ui::TableViewScrollPosition::Middle,
                                           true);
    return true;
}

void PCAddressViewController::showCountryPopover(const PCTextField& countryField)
{
    resignAllFields();
    dismissCountryPopover(true);
    auto chooser = std::make_shared<ui::ViewController>();
    chooser->setTitle("Select a Country");
    chooser->setView(pickerView_);
    countryPopoverController_ =
        std::make_shared<ui::PopoverController>(std::make_shared<ui::NavigationController>(chooser));
    countryPopoverController_->setDelegate(fnd::weakOf(this));
    countryPopoverController_->setPopoverContentSize(pickerView_->bounds().size, false);
    const ui::Rect lastRow =
        view()->convertRectFromView(tableView_->rectForRowAtIndexPath({0, numberOfRows() - 1}), tableView_.get());
    const ui::Float textWidth = std::max<ui::Float>(gfx::sizeWithFont(countryField.text(), fieldFont()).width, 1);
    countryPopoverController_->presentPopoverFromRect(ui::Rect(22, lastRow.minY(), textWidth, lastRow.height()),
                                                      view().get(), ui::PopoverArrowDirectionDown, true);
}

void PCAddressViewController::dismissCountryPopover(bool animated)
{
    if (!countryPopoverController_)
        return;
    countryPopoverController_->dismissPopoverAnimated(animated);
    countryPopoverController_.reset();
}

void PCAddressViewController::popoverControllerDidDismissPopover(ui::PopoverController& /*popover*/)
{
    countryPopoverController_.reset();
}

void PCAddressViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    const int index = static_cast<PCTextField&>(field).formIndex();
    keyboardControl_->setEnabled(index != kName, 0);
    keyboardControl_->setEnabled(index != lastField(), 1);
}

void PCAddressViewController::textFieldDidEndEditing(ui::TextField& field)
{
    const int index = static_cast<PCTextField&>(field).formIndex();
    parameters_[size_t(index)] = std::string(fnd::trimSpacesAndTabs(field.text()));
}

bool PCAddressViewController::textFieldShouldReturn(ui::TextField& field)
{
    const int row = rowForField(static_cast<PCTextField&>(field).formIndex());
    if (row == numberOfRows() - 1)
        _submitAddressForcibly(false);
    else
        moveToField(fieldForRow(row + 1));
    return true;
}

void PCAddressViewController::moveToField(int field)
{
    const int row = rowForField(field);
    tableView_->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    if (auto* textField = textFieldForField(field))
        textField->becomeFirstResponder();
}

void PCAddressViewController::_navigationControlTouched()
{
    for (const auto& textField : textfields_) {
        if (!textField->isFirstResponder())
            continue;
        const int field = textField->formIndex();
        const bool previous = keyboardControl_->selectedSegmentIndex() == 0;
        int target = previous ? field - 1 : field + 1;
        if (state_ == 0 && field == kPostalCode)
            target = previous ? kStreet : kFieldCount;
        if (target >= 0 && target <= lastField())
            moveToField(target);
        return;
    }
}

void PCAddressViewController::_actionButtonTouched() { _submitAddressForcibly(true); }

void PCAddressViewController::_doneKeyboardButtonTouched() { _submitAddressForcibly(false); }

void PCAddressViewController::_internationalButtonTouched() { _transitionToState(1); }

void PCAddressViewController::_cancelButtonTouched() { finish(std::nullopt, false); }

void PCAddressViewController::resignAllFields()
{
    for (const auto& textField : textfields_)
        textField->resignFirstResponder();
}

void PCAddressViewController::_submitAddressForcibly(bool withMessages)
{
    // One submission at a time. Save stays within reach above the overlay
    // (the bar holding it is in front), and a second tap while the address
    // is verified, or saved by the owner, would hand it on twice: a second
    // recipient, or an error for a save that went through.
    if (addressModel_ || loadingView_)
        return;
    resignAllFields();
    const auto& p = parameters_;
    std::vector<std::string> missing;
    if (p[kName].empty())
        missing.emplace_back("Must include a name.");
    if (p[kStreet].empty())
        missing.emplace_back("Must include a street.");
    if (state_ == 1 && p[kCity].empty())
        missing.emplace_back("Must include a city.");
    if (state_ == 1 && p[kCountry].empty())
        missing.emplace_back("Must include a country.");
    if (state_ == 1 && p[kCountry] == kUnitedStates && p[kState].empty())
        missing.emplace_back("Must include a state");
    if (p[kPostalCode].empty())
        missing.emplace_back("Must include a postal code.");
    if (!missing.empty()) {
        if (withMessages)
            PCShowCorrectionsAlert(missing);
        return;
    }
    if (state_ == 1) {
        finish(formAddress(), false);
        return;
    }
    showLoadingViewIfNecessary();
    if (navigationBar_)
        view()->bringSubviewToFront(navigationBar_.get());
    addressModel_ = std::make_shared<PCCardApiModel>();
    addressModel_->setDelegate(fnd::weakOf(this));
    addressModel_->verifyAddress(
        fnd::Value::dictionary({{"street", fnd::Value(p[kStreet])}, {"postalcode", fnd::Value(p[kPostalCode])}}),
        PCSessionManager::sharedVerification());
}

fnd::Value PCAddressViewController::formAddress() const
{
    fnd::Value address = fnd::Value::dictionary();
    for (size_t field = 0; field < kFieldCount; ++field)
        address.set(kAddressKeys[field], fnd::Value(parameters_[field]));
    return address;
}

void PCAddressViewController::finish(const std::optional<fnd::Value>& address, bool verified)
{
    if (auto delegate = delegate_.lock())
        delegate->addressViewControllerDidFinishWithNewAddress(*this, address, verified);
}

void PCAddressViewController::APIModelDidFinish(PCAPIModel& model, int /*requestType*/)
{
    if (&model != addressModel_.get())
        return;
    auto keepAlive = addressModel_;
    addressModel_.reset();
    const fnd::Value reply = model.data().value_or(fnd::Value());
    const bool verified = PCCardApiModel::isReadableReply(reply) && reply["result"].isString() &&
        reply["result"].string() == "ok" && reply["reference"].isString() && reply["reference"].string() == "VERIFIED";
    if (verified) {
        // A reply that leaves a part out (or gives it as no text) keeps the
        // form's value for it, so the address never has a hole.
        fnd::Value address = formAddress();
        for (size_t field = kStreet; field < kFieldCount; ++field) {
            const fnd::Value& part = reply[kAddressKeys[field]];
            if (part.isString())
                address.set(kAddressKeys[field], part);
        }
        if (type_ == 0 && loadingView_) {
            loadingView_->dismissAnimated(false, true);
            loadingView_.reset();
        }
        finish(address, true);
        return;
    }
    if (parameters_[kCountry].empty())
        parameters_[kCountry] = kUnitedStates;
    showNotVerifiedHeader();
    _transitionToState(1);
    hideLoadingView();
}

void PCAddressViewController::APIModelDidFinish(PCAPIModel& model, int /*requestType*/,
                                                const std::optional<fnd::Error>& /*error*/)
{
    if (&model != addressModel_.get())
        return;
    auto keepAlive = addressModel_;
    addressModel_.reset();
    _transitionToState(1);
    hideLoadingView();
}

void PCAddressViewController::showNotVerifiedHeader()
{
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 40));
    auto note = greyNote(ui::Rect(10, 2, 300, 38),
                         "We just need you to fill out a few more pieces of information and then you can print away!");
    note->setNumberOfLines(0);
    header->addSubview(note);
    tableView_->setTableHeaderView(header);
    // No touch lands on a row while the note slides in above the rows.
    view()->setUserInteractionEnabled(false);
    tableView_->setContentOffset(ui::Point{0, 40});
    ui::View::animate(
        0.25,
        [table = tableView_] {
            table->setContentOffset(ui::Point{0, 0});
        },
        [root = view()](bool) { root->setUserInteractionEnabled(true); });
}

void PCAddressViewController::_transitionToState(int state)
{
    if (state != 1 || state_ != 0)
        return;
    resignAllFields();
    state_ = 1;
    // This table applies each change as it is made, so the rows are inserted
    // first (three rows become six) and row 2, the postal code until now,
    // is then reloaded as the city.
    tableView_->beginUpdates();
    tableView_->insertRowsAtIndexPaths({{0, 3}, {0, 4}, {0, 5}}, ui::TableViewRowAnimation::Fade);
    tableView_->reloadRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade);
    tableView_->endUpdates();
    ui::View::animate(
        0.25, [button = internationalButton_] { button->setAlpha(0); },
        [button = internationalButton_](bool) { button->removeFromSuperview(); });
    if (type_ == 0) {
        tableView_->setTableFooterView(std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 11)));
        return;
    }
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, kFormWidth, 30));
    footer->setAlpha(0);
    warningLabel_ =
        greyNote(ui::Rect(0, 0, tableView_->bounds().width(), 21), "Delivery outside the USA can take 2-3 weeks.");
    footer->addSubview(warningLabel_);
    tableView_->setTableFooterView(footer);
    matchCountry(parameters_[kCountry], false);
    ui::View::animate(0.25, [footer] { footer->setAlpha(1); });
}

const fnd::Value& PCAddressViewController::countries() const
{
    static const fnd::Value none = fnd::Value::array();
    auto session = PCSessionManager::sharedManager();
    return session && session->countries().isArray() ? session->countries() : none;
}

void PCAddressViewController::matchCountry(const std::string& name, bool selectInPicker)
{
    const fnd::Value& list = countries();
    const std::string wanted = fnd::uppercaseString(name);
    for (size_t row = 0; row < list.count(); ++row) {
        const fnd::Value& country = list[row];
        if (!country["name"].isString() || fnd::uppercaseString(country["name"].string()) != wanted)
            continue;
        if (selectInPicker)
            pickerView_->selectRow(int(row), 0, false);
        if (warningLabel_ && country["timing"].isString())
            warningLabel_->setText(country["timing"].string());
        return;
    }
}

int PCAddressViewController::numberOfComponentsInPickerView(ui::PickerView& /*picker*/) { return 1; }

int PCAddressViewController::pickerViewNumberOfRowsInComponent(ui::PickerView& /*picker*/, int /*component*/)
{
    return int(countries().count());
}

std::string PCAddressViewController::pickerViewTitleForRow(ui::PickerView& /*picker*/, int row, int /*component*/)
{
    const fnd::Value& name = countries()[size_t(row)]["name"];
    return name.isString() ? name.string() : std::string();
}

void PCAddressViewController::pickerViewDidSelectRow(ui::PickerView& picker, int row, int component)
{
    parameters_[kCountry] = pickerViewTitleForRow(picker, row, component);
    if (auto* field = textFieldForField(kCountry))
        field->setText(parameters_[kCountry]);
    const fnd::Value& timing = countries()[size_t(row)]["timing"];
    if (warningLabel_ && timing.isString())
        warningLabel_->setText(timing.string());
}

void PCAddressViewController::preloadParametersWithAddress(const fnd::Value& address)
{
    auto take = [&](int field, const fnd::Value& value) {
        if (value.isString())
            parameters_[size_t(field)] = value.string();
    };
    if (address["name"].isString())
        take(kName, address["name"]);
    else if (address["firstname"].isString() && address["lastname"].isString())
        parameters_[kName] = address["firstname"].string() + " " + address["lastname"].string();
    for (int field = kStreet; field < kFieldCount; ++field)
        take(field, address[kAddressKeys[field]]);
    matchCountry(parameters_[kCountry], true);
}

void PCAddressViewController::showLoadingViewIfNecessary()
{
    if (loadingView_)
        return;
    ui::View* host = type_ == 0 && view()->superview() ? view()->superview() : view().get();
    loadingView_ = PCLoadingView::initWithText("Loading...", *host);
    host->addSubview(loadingView_);
    loadingView_->presentAnimated(true);
}

void PCAddressViewController::hideLoadingView()
{
    if (!loadingView_)
        return;
    loadingView_->dismissAnimated(true, false);
    loadingView_.reset();
}

void PCAddressViewController::_contactsButtonTouched()
{
    auto picker = std::make_shared<svc::PeoplePickerNavigationController>();
    picker->setDisplayedProperties({svc::PersonProperty::Address});
    picker->setPeoplePickerDelegate(fnd::weakOf(this));
    PCModalManager::sharedManager().presentViewController(picker, fnd::weakOf(this).lock(), true);
}

bool PCAddressViewController::peoplePickerShouldContinueAfterSelectingPerson(
    svc::PeoplePickerNavigationController& /*picker*/, const svc::Person& /*person*/)
{
    return true;
}

bool PCAddressViewController::peoplePickerShouldContinueAfterSelectingPerson(
    svc::PeoplePickerNavigationController& /*picker*/, const svc::Person& person, svc::PersonProperty property,
    int identifier)
{
    if (property != svc::PersonProperty::Address)
        return false;  // the picker stays for another choice
    const svc::PersonAddress* chosen = nullptr;
    for (const auto& address : person.addresses) {
        if (address.identifier == identifier)
            chosen = &address;
    }
    if (!chosen)
        return false;
    std::string name = person.firstName;
    if (!person.lastName.empty()) {
        if (!name.empty())
            name += ' ';
        name += person.lastName;
    }
    if (!name.empty())
        parameters_[kName] = name;
    const std::pair<int, std::string_view> parts[] = {{kStreet, svc::kAddressStreetKey},
                                                      {kCity, svc::kAddressCityKey},
                                                      {kState, svc::kAddressStateKey},
                                                      {kPostalCode, svc::kAddressZIPKey},
                                                      {kCountry, svc::kAddressCountryKey}};
    for (const auto& [field, key] : parts) {
        auto part = chosen->parts.find(key);
        if (part != chosen->parts.end())
            parameters_[size_t(field)] = field == kStreet ? streetOnOneLine(part->second) : part->second;
    }
    matchCountry(parameters_[kCountry], true);
    tableView_->reloadData();
    PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, this);
    return false;
}

void PCAddressViewController::peoplePickerNavigationControllerDidCancel(
    svc::PeoplePickerNavigationController& /*picker*/)
{
    PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, this);
}
