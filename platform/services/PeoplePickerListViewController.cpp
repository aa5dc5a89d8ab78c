#include "services/PeoplePickerListViewController.h"

#include "services/AddressBook.h"
#include "services/PeoplePickerNavigationController.h"
#include "services/PickerListTable.h"

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/WeakSelf.h"

namespace svc {

PeoplePickerListViewController::PeoplePickerListViewController(std::string folder) : folder_(std::move(folder))
{
    setTitle("All Contacts");
}

void PeoplePickerListViewController::loadView()
{
    ui::ViewController::loadView();
    table_ = installPickerListTable(*this, &PeoplePickerListViewController::cancel);
}

void PeoplePickerListViewController::viewWillAppear(bool /*animated*/)
{
    AddressBook::readInBackground(folder_, [weak = fnd::weakOf(this)](std::vector<Person> people) {
        if (auto self = weak.lock()) {
            self->people_ = std::move(people);
            self->hasRead_ = true;
            self->table_->reloadData();
        }
    });
}

int PeoplePickerListViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(people_.size());
}

std::shared_ptr<ui::TableViewCell>
PeoplePickerListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    static const std::string kIdentifier = "Person";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->textLabel()->setText(people_.at(size_t(indexPath.row)).displayName());
    return cell;
}

void PeoplePickerListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto* picker = dynamic_cast<PeoplePickerNavigationController*>(navigationController()))
        picker->selectPerson(people_.at(size_t(indexPath.row)));
}

void PeoplePickerListViewController::cancel()
{
    if (auto* picker = dynamic_cast<PeoplePickerNavigationController*>(navigationController()))
        picker->cancel();
}

}  // namespace svc
