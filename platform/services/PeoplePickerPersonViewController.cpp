#include "services/PeoplePickerPersonViewController.h"

#include "services/PeoplePickerNavigationController.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/StringUtils.h"
#include "foundation/WeakSelf.h"

namespace svc {

namespace {

// An address on one line: its parts in the order they are written on an
// envelope, the street's lines included, separated by commas.
std::string oneLineAddress(const PersonAddress& address)
{
    std::string text;
    for (std::string_view key :
         {kAddressStreetKey, kAddressCityKey, kAddressStateKey, kAddressZIPKey, kAddressCountryKey}) {
        auto part = address.parts.find(key);
        if (part == address.parts.end())
            continue;
        for (const std::string& line : fnd::componentsSeparatedByString(part->second, "\n"))
            text += (text.empty() ? "" : ", ") + line;
    }
    return text;
}

}  // namespace

PeoplePickerPersonViewController::PeoplePickerPersonViewController(Person person) : person_(std::move(person))
{
    setTitle(person_.displayName());
}

void PeoplePickerPersonViewController::loadView()
{
    ui::ViewController::loadView();
    auto* picker = dynamic_cast<PeoplePickerNavigationController*>(navigationController());
    const std::pair<PersonProperty, bool> has[] = {{PersonProperty::Address, !person_.addresses.empty()},
                                                   {PersonProperty::Phone, !person_.phones.empty()},
                                                   {PersonProperty::Email, !person_.emails.empty()}};
    for (const auto& [property, present] : has) {
        if (present && (!picker || picker->displaysProperty(property)))
            sections_.push_back(property);
    }
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto self = fnd::weakOf(this).lock();  // the picker owns this screen while its view loads
    table_->setDataSource(self);
    table_->setDelegate(self);
    view()->addSubview(table_);
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(this, &PeoplePickerPersonViewController::cancel, ui::BarButtonSystemItem::Cancel));
}

int PeoplePickerPersonViewController::numberOfSectionsInTableView(ui::TableView& /*tableView*/)
{
    return int(sections_.size());
}

int PeoplePickerPersonViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int section)
{
    switch (propertyOfSection(section)) {
    case PersonProperty::Address: return int(person_.addresses.size());
    case PersonProperty::Phone: return int(person_.phones.size());
    case PersonProperty::Email: return int(person_.emails.size());
    }
    return 0;
}

std::pair<std::string, std::string> PeoplePickerPersonViewController::row(const ui::IndexPath& indexPath) const
{
    auto index = size_t(indexPath.row);
    switch (propertyOfSection(indexPath.section)) {
    case PersonProperty::Address: {
        const PersonAddress& address = person_.addresses.at(index);
        return {address.label, oneLineAddress(address)};
    }
    case PersonProperty::Phone: return {person_.phones.at(index).label, person_.phones.at(index).text};
    case PersonProperty::Email: return {person_.emails.at(index).label, person_.emails.at(index).text};
    }
    return {};
}

int PeoplePickerPersonViewController::identifierAt(const ui::IndexPath& indexPath) const
{
    auto index = size_t(indexPath.row);
    switch (propertyOfSection(indexPath.section)) {
    case PersonProperty::Address: return person_.addresses.at(index).identifier;
    case PersonProperty::Phone: return person_.phones.at(index).identifier;
    case PersonProperty::Email: return person_.emails.at(index).identifier;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell>
PeoplePickerPersonViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath)
{
    static const std::string kIdentifier = "PersonValue";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value2, kIdentifier);
    auto [label, text] = row(indexPath);
    cell->textLabel()->setText(label);
    cell->detailTextLabel()->setText(text);
    return cell;
}

void PeoplePickerPersonViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto* picker = dynamic_cast<PeoplePickerNavigationController*>(navigationController()))
        picker->selectProperty(person_, propertyOfSection(indexPath.section), identifierAt(indexPath));
}

void PeoplePickerPersonViewController::cancel()
{
    if (auto* picker = dynamic_cast<PeoplePickerNavigationController*>(navigationController()))
        picker->cancel();
}

}  // namespace svc
