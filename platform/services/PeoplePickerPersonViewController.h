#pragma once

#include "services/AddressBookPerson.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

// The people picker's second screen: one person's values of the displayed
// properties, a section per property that has any (addresses, phones,
// mail addresses); Cancel at the right.
class PeoplePickerPersonViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    explicit PeoplePickerPersonViewController(Person person);

    const Person& person() const { return person_; }
    ui::TableView* tableView() const { return table_.get(); }
    // The property a section lists (valid once the view is loaded).
    PersonProperty propertyOfSection(int section) const { return sections_.at(size_t(section)); }

    void loadView() override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void cancel();
    // The label and the one-line text of a row.
    std::pair<std::string, std::string> row(const ui::IndexPath& indexPath) const;
    int identifierAt(const ui::IndexPath& indexPath) const;

    Person person_;
    std::vector<PersonProperty> sections_;
    std::shared_ptr<ui::TableView> table_;
};

}  // namespace svc
