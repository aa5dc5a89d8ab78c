// The dialog's form: user name and password, and a domain for NTLM, each a
// text field filling its cell; the realm above, and below a word on how the
// password travels.
#include "webclient_ui/WCAuthenticationDialog.h"

#include "webclient/WCHTTPRequest.h"

#include "uikit/Device.h"

#include "network/HTTPAuthentication.h"

namespace {

constexpr ui::Float kFieldInset = 10;
constexpr ui::Float kRealmHeaderHeightOnPad = 54;
constexpr ui::Float kRealmHeaderHeight = 30;
constexpr ui::Float kFooterHeight = 30;

}  // namespace

std::string WCAuthenticationDialog::challengeScheme() const
{
    return (type_ == kProxy ? request_->proxyAuthenticationScheme() : request_->authenticationScheme()).value_or("");
}

bool WCAuthenticationDialog::asksForDomain() const { return challengeScheme() == net::HTTPAuthentication::kSchemeNTLM; }

ui::TextField* WCAuthenticationDialog::textFieldInRow(int row, int section) const
{
    if (!tableView_)
        return nullptr;
    auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
    if (!cell || cell->contentView()->subviews().empty())
        return nullptr;
    return dynamic_cast<ui::TextField*>(cell->contentView()->subviews().front().get());
}

int WCAuthenticationDialog::numberOfSectionsInTableView(ui::TableView& /*tableView*/)
{
    return asksForDomain() ? 2 : 1;
}

int WCAuthenticationDialog::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int section)
{
    return section == 0 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell>
WCAuthenticationDialog::tableViewCellForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath)
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View* content = cell->contentView();
    const ui::Rect bounds = content->bounds();
    auto field = std::make_shared<ui::TextField>(ui::Rect(kFieldInset, kFieldInset,
                                                          std::max<ui::Float>(0, bounds.width() - 2 * kFieldInset),
                                                          std::max<ui::Float>(0, bounds.height() - 2 * kFieldInset)));
    field->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    if (indexPath.section == 0 && indexPath.row == 0) {
        field->setPlaceholder("User");
    } else if (indexPath.section == 0) {
        field->setPlaceholder("Password");
        field->setSecureTextEntry(true);
    } else {
        field->setPlaceholder("Domain");
    }
    content->addSubview(field);
    return cell;
}

std::string WCAuthenticationDialog::tableViewTitleForHeaderInSection(ui::TableView& /*tableView*/, int section)
{
    if (section != 0)
        return {};
    return (type_ == kProxy ? request_->proxyAuthenticationRealm() : request_->authenticationRealm()).value_or("");
}

std::string WCAuthenticationDialog::tableViewTitleForFooterInSection(ui::TableView& tableView, int section)
{
    if (section != numberOfSectionsInTableView(tableView) - 1)
        return {};
    // The proxy is spoken to in plain HTTP whatever the target's scheme.
    const auto target = request_->url();
    const bool clear = challengeScheme() == net::HTTPAuthentication::kSchemeBasic &&
        (type_ == kProxy || !(target && target->scheme() == "https"));
    return std::string(clear ? kWCAuthenticationDialogClearFooter : kWCAuthenticationDialogSecureFooter);
}

std::optional<ui::Float> WCAuthenticationDialog::tableViewHeightForHeaderInSection(ui::TableView& /*tableView*/,
                                                                                   int section)
{
    if (section != 0)
        return 0;
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? kRealmHeaderHeightOnPad
                                                                                           : kRealmHeaderHeight;
}

std::optional<ui::Float> WCAuthenticationDialog::tableViewHeightForFooterInSection(ui::TableView& tableView,
                                                                                   int section)
{
    return section == numberOfSectionsInTableView(tableView) - 1 ? kFooterHeight : 0;
}
