#include "postcard/screens/PCAuthViewController.h"

#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/TableViewCell.h"

#include "foundation/StringUtils.h"

#include <regex>
#include <utility>

namespace {

constexpr const char* kAuthFieldTitles[] = {"Email", "Password"};
constexpr const char* kAuthCellImage = "Postcard.framework/Resources/auth_tableview_cell.png";
constexpr const char* kAuthGoButtonImage = "Postcard.framework/Resources/auth_btn_go.png";
constexpr const char* kAuthLoadingText = "Loading...";
constexpr const char* kAuthCorrectionTitle = "Correction Needed";
constexpr const char* kAuthForgotTitle = "Forgot your password?";
constexpr const char* kAuthSorryTitle = "We're Sorry";
constexpr const char* kAuthSorryMessage = "An error has occurred. Please try your request again.";
// No address is longer; the pattern is not even tried on a longer text, whose
// matching would only cost time and stack.
constexpr size_t kLongestEmailAddress = 254;

bool isWellFormedEmail(const std::string& email)
{
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", std::regex::ECMAScript);
    return email.size() <= kLongestEmailAddress && std::regex_match(email, pattern);
}

}  // namespace

std::shared_ptr<PCAuthViewController> PCAuthViewController::create()
{
    registerInterface();
    return std::make_shared<PCAuthViewController>();
}

PCAuthViewController::PCAuthViewController() : ui::ViewController(kNibName) {}

void PCAuthViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto weak = weakSelf<PCAuthViewController>();
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationButtonForTitle("Cancel", [weak] {
            if (auto self = weak.lock())
                self->_cancelButtonTouched();
        })));
    PCViewUtilities::setNavigationLabelForViewController(*this, kAuthFieldTitles[kEmailTag]);
    navigationBar_->setItems({navigationItem().shared_from_this()}, false);
    navigationBar_->setDelegate(weakSelf<ui::NavigationBarDelegate>());

    authManager_ = std::make_shared<PCAuthManager>();
    authManager_->setDelegate(weakSelf<PCAuthManagerDelegate>());
    textfields_.clear();
    parameters_ = {"", ""};
}

void PCAuthViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The table makes its row when it is laid out: the cursor needs the field.
    emailTableView_->layoutIfNeeded();
    if (!textfields_.empty())
        textfields_.front()->becomeFirstResponder();
    PCAnalyticsLogger::logEvent("VIEW_auth_email");
}

bool PCAuthViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCAuthViewController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskPortrait; }

// ---- the entry table

int PCAuthViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return type_ == StateCreate ? 0 : 1;
}

ui::Float PCAuthViewController::tableViewHeightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                 const ui::IndexPath& /*indexPath*/)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> PCAuthViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    // The e-mail and the password rows are distinct cells, so that each
    // keeps its own field (and the e-mail its text) while the other shows.
    const int tag = indexPath.row + type_;
    const std::string identifier = "PCAuthCell" + std::to_string(tag);
    if (auto cell = tableView.dequeueReusableCellWithIdentifier(identifier))
        return cell;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto background = std::make_shared<ui::ImageView>(cell->bounds());
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    background->setImage(PCViewUtilities::stretchableImageNamed(kAuthCellImage, 45, 0));
    cell->setBackgroundView(background);

    auto go = std::make_shared<ui::Button>(ui::Rect(244, 0, 66, kRowHeight));
    go->setAutoresizingMask(ui::FlexibleLeftMargin);
    go->setImage(gfx::Image::named(kAuthGoButtonImage));
    if (type_ == StatePassword)
        go->addTarget(this, &PCAuthViewController::_authenticateUser, ui::ControlEventTouchUpInside);
    else
        go->addTarget(this, &PCAuthViewController::_checkIfAccountExists, ui::ControlEventTouchUpInside);
    cell->contentView()->addSubview(go);

    auto field = std::make_shared<PCTextField>(ui::Rect(32, 0, 210, kRowHeight));
    field->setAutoresizingMask(ui::FlexibleWidth);
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setDelegate(weakSelf<ui::TextFieldDelegate>());
    field->setFont(ui::Font::systemFont(16));
    field->setReturnKeyType(ui::ReturnKeyType::Go);
    field->setTextColor(ui::Color::rgba(66.f / 255, 67.f / 255, 88.f / 255));
    field->setPlaceholder(kAuthFieldTitles[tag]);
    field->setTag(tag);
    field->setFormIndex(tag);
    if (tag == kPasswordTag)
        field->setSecureTextEntry(true);
    else
        field->setKeyboardType(ui::KeyboardType::EmailAddress);
    cell->contentView()->addSubview(field);
    textfields_.push_back(field);
    return cell;
}

ui::TextField* PCAuthViewController::passwordField() const
{
    auto cell = emailTableView_->cellForRowAtIndexPath({0, 0});
    return cell ? dynamic_cast<ui::TextField*>(cell->viewWithTag(kPasswordTag)) : nullptr;
}

void PCAuthViewController::textFieldDidEndEditing(ui::TextField& field)
{
    // Whatever the field holds is the value, the empty text too: a field the
    // user emptied must not send what it held before. Only the address is
    // trimmed; blanks around a password are part of it.
    const int tag = field.tag();
    if (tag == kEmailTag)
        parameters_[kEmailTag] = std::string(fnd::trimSpacesAndTabs(field.text()));
    else if (tag == kPasswordTag)
        parameters_[kPasswordTag] = field.text();
}

bool PCAuthViewController::textFieldShouldReturn(ui::TextField& /*field*/)
{
    if (type_ == StateEmail)
        _checkIfAccountExists();
    else if (type_ == StatePassword)
        _authenticateUser();
    return false;
}

void PCAuthViewController::resignAllFields()
{
    for (const auto& field : textfields_)
        field->resignFirstResponder();
}

// ---- the overlay and the alerts

void PCAuthViewController::showLoadingView(bool animated)
{
    PCLoadingView::showLoadingViewInView(*view(), kAuthLoadingText, animated);
    view()->bringSubviewToFront(navigationBar_.get());
}

void PCAuthViewController::hideLoadingView(bool force) { PCLoadingView::hideLoadingViewForView(*view(), true, force); }

void PCAuthViewController::showError(const std::optional<fnd::Error>& error)
{
    if (error)
        PCShowErrorAlert(*error, weakSelf<ui::AlertViewDelegate>());
    else
        PCShowAlert(kAuthSorryTitle, kAuthSorryMessage, weakSelf<ui::AlertViewDelegate>());
}

void PCAuthViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    // The answers belong to the password: an alert still up when the screen
    // went back to the e-mail does nothing.
    if (type_ != StatePassword)
        return;
    if (alert.title() == kAuthForgotTitle && buttonIndex == 1) {
        resignAllFields();
        showLoadingView(true);
        authManager_->forgotPasswordWithEmail(parameters_[kEmailTag]);
        return;
    }
    if (auto* field = passwordField())
        field->becomeFirstResponder();
}

// ---- the steps

void PCAuthViewController::_checkIfAccountExists()
{
    resignAllFields();
    const std::string& email = parameters_[kEmailTag];
    if (!email.empty() && isWellFormedEmail(email)) {
        showLoadingView(true);
        authManager_->checkIfAccountExists(email);
        return;
    }
    if (!textfields_.empty())
        textfields_.front()->becomeFirstResponder();
    PCShowAlert(kAuthCorrectionTitle,
                email.empty() ? "Please enter your email."
                              : "You have entered an invalid email address. Please double check and try again.");
}

void PCAuthViewController::_authenticateUser()
{
    resignAllFields();
    if (parameters_[kPasswordTag].empty()) {
        if (auto* field = passwordField())
            field->becomeFirstResponder();
        PCShowAlert(kAuthCorrectionTitle, "Please enter your password.");
        return;
    }
    showLoadingView(true);
    authManager_->authenticateUserWithEmail(parameters_[kEmailTag], parameters_[kPasswordTag]);
}

void PCAuthViewController::_forgotButtonTouched()
{
    ui::AlertView::create(kAuthForgotTitle,
                          "We can reset your password and send a new one to your email if you would like.",
                          weakSelf<ui::AlertViewDelegate>(), "No thanks", {"Yes please"})
        ->show();
}

void PCAuthViewController::_cancelButtonTouched() { finish("EVENT_onCancelAuth", false); }

void PCAuthViewController::finish(const char* event, bool authenticated)
{
    if (finished_)
        return;
    finished_ = true;
    PCAnalyticsLogger::logEvent(event);
    if (auto delegate = delegate_.lock())
        delegate->authViewControllerDidFinish(*this, authenticated);
}

void PCAuthViewController::authManagerDidCheckIfAccountExists(bool exists)
{
    hideLoadingView(true);
    _transitionToState(exists ? StatePassword : StateCreate);
}

void PCAuthViewController::authManagerDidAuthenticateUser(bool success, const std::optional<fnd::Error>& error)
{
    hideLoadingView(false);
    if (success) {
        finish("EVENT_onAuthentication", true);
        return;
    }
    if (auto* field = passwordField())
        field->setText("");
    parameters_[kPasswordTag].clear();
    showError(error);
}

void PCAuthViewController::authManagerDidCreateUser(bool success, const std::optional<fnd::Error>& error)
{
    hideLoadingView(false);
    if (success) {
        finish("EVENT_onCreateAccount", true);
        return;
    }
    setFormSaveEnabled(true);
    showError(error);
}

void PCAuthViewController::authManagerDidFinishForgotPassword()
{
    hideLoadingView(false);
    PCShowAlert("Success", "Your password has been reset. Please check your email.");
}

void PCAuthViewController::authManagerDidFail(const std::optional<fnd::Error>& /*error*/)
{
    setFormSaveEnabled(true);
    hideLoadingView(false);
    PCShowAlert(kAuthSorryTitle, kAuthSorryMessage);
}

void PCAuthViewController::addressViewControllerDidFinishWithNewAddress(PCAddressViewController& /*controller*/,
                                                                        const std::optional<fnd::Value>& address,
                                                                        bool /*verified*/)
{
    if (!address)
        return;
    showLoadingView(false);
    setFormSaveEnabled(false);
    authManager_->createUserWithEmail(parameters_[kEmailTag], *address);
}

void PCAuthViewController::setFormSaveEnabled(bool enabled)
{
    if (!addressController_)
        return;
    if (const auto& save = addressController_->navigationItem().rightBarButtonItem())
        save->setEnabled(enabled);
}

// ---- the states

bool PCAuthViewController::navigationBarShouldPopItem(ui::NavigationBar& /*bar*/, ui::NavigationItem& /*item*/)
{
    _transitionToState(StateEmail);
    return true;
}

void PCAuthViewController::pushItem(const std::string& title, std::shared_ptr<ui::BarButtonItem> rightItem)
{
    auto item = std::make_shared<ui::NavigationItem>(title);
    auto weak = weakSelf<PCAuthViewController>();
    item->setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationBackButtonForTitle("Back", [weak] {
            if (auto self = weak.lock())
                self->navigationBar_->popNavigationItemAnimated(true);
        })));
    // On the pushed item, the one the bar shows; going back takes it away.
    item->setRightBarButtonItem(std::move(rightItem));
    PCViewUtilities::setNavigationLabelForItem(*item, title);
    navigationBar_->pushNavigationItem(item, true);
}

void PCAuthViewController::resizeTableHeader(ui::TableView& table, ui::Float delta)
{
    if (!table.tableHeaderView())
        return;
    auto header = std::static_pointer_cast<ui::View>(table.tableHeaderView()->shared_from_this());
    ui::Rect frame = header->frame();
    frame.size.height += delta;
    header->setFrame(frame);
    table.setContentOffset(ui::Point{0, 0});
    // Set again: the table lays its rows out below the new height.
    table.setTableHeaderView(header);
}

void PCAuthViewController::_transitionToState(int state)
{
    type_ = state;
    view()->setUserInteractionEnabled(false);
    const ui::Float headerHeight = headerLabel_->frame().height();
    auto weak = weakSelf<PCAuthViewController>();
    std::function<void()> animations;
    std::function<void()> completion;

    if (state == StateEmail) {
        emailTableView_->reloadData();
        parameters_[kPasswordTag].clear();
        for (const auto& field : textfields_) {
            if (field->tag() == kPasswordTag) {
                field->setText("");
                break;
            }
        }
        PCAnalyticsLogger::logEvent("VIEW_auth_email");
        animations = [this, headerHeight] {
            headerLabel_->setAlpha(1);
            directionLabel_->setAlpha(1);
            secondaryLabel_->setAlpha(0);
            emailTableView_->setAlpha(1);
            emailTableView_->setContentOffset(ui::Point{0, -headerHeight});
            if (addressController_)
                addressController_->view()->setAlpha(0);
        };
        completion = [this, headerHeight] {
            resizeTableHeader(*emailTableView_, headerHeight);
            if (addressController_) {
                addressController_->view()->removeFromSuperview();
                addressController_.reset();
            }
            if (!textfields_.empty())
                textfields_.front()->becomeFirstResponder();
        };
    } else if (state == StatePassword) {
        secondaryLabel_->setText("Sweet! Looks like you already have an account with us. Just enter your password, "
                                 "and we'll be printing in no time!");
        emailTableView_->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
        PCAnalyticsLogger::logEvent("VIEW_auth_password");
        pushItem("Login",
                 std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationButtonForTitle("Forgot", [weak] {
                     if (auto self = weak.lock())
                         self->_forgotButtonTouched();
                 })));
        animations = [this, headerHeight] {
            headerLabel_->setAlpha(0);
            directionLabel_->setAlpha(0);
            secondaryLabel_->setAlpha(1);
            emailTableView_->setContentOffset(ui::Point{0, headerHeight});
        };
        completion = [this, headerHeight] {
            resizeTableHeader(*emailTableView_, -headerHeight);
            if (auto* field = passwordField())
                field->becomeFirstResponder();
        };
    } else {
        // The entry row goes (it fades with the table): a layout during the
        // transition must not ask for a row this state does not have.
        emailTableView_->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
        addressController_ = PCAddressViewController::initWithType(0);
        addressController_->setDelegate(weakSelf<PCAddressViewControllerDelegate>());
        const auto form = addressController_->view();
        form->setAlpha(0);
        form->setFrame(emailTableView_->frame());
        view()->insertSubviewBelow(form, navigationBar_.get());
        PCAnalyticsLogger::logEvent("VIEW_auth_create");
        pushItem("Create", addressController_->navigationItem().rightBarButtonItem());
        animations = [this, headerHeight] {
            headerLabel_->setAlpha(0);
            directionLabel_->setAlpha(0);
            secondaryLabel_->setAlpha(1);
            emailTableView_->setAlpha(0);
            if (addressController_) {
                addressController_->view()->setAlpha(1);
                addressController_->tableView()->setContentOffset(ui::Point{0, headerHeight});
            }
        };
        completion = [this, headerHeight] {
            resizeTableHeader(*emailTableView_, -headerHeight);
            if (!addressController_)
                return;
            ui::TableView& formTable = *addressController_->tableView();
            if (auto* header = formTable.tableHeaderView()) {
                header->setFrame(ui::Rect(0, 0, 320, directionLabel_->frame().height() + 10));
                formTable.setContentOffset(ui::Point{0, 0});
                formTable.setTableHeaderView(std::static_pointer_cast<ui::View>(header->shared_from_this()));
            }
        };
    }

    ui::View::animate(
        kTransitionDuration,
        [weak, animations] {
            if (weak.lock())
                animations();
        },
        [weak, completion](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            completion();
            self->view()->setUserInteractionEnabled(true);
        });
}
