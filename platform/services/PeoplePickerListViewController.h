#pragma once

#include "services/AddressBookPerson.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

// The people picker's first screen: everyone in the book by name, read off
// the main thread each time the list appears; Cancel at the right.
class PeoplePickerListViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    explicit PeoplePickerListViewController(std::string folder);

    const std::vector<Person>& people() const { return people_; }
    // True once the book has been read at least once.
    bool hasRead() const { return hasRead_; }
    ui::TableView* tableView() const { return table_.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void cancel();

    std::string folder_;
    std::vector<Person> people_;
    bool hasRead_ = false;
    std::shared_ptr<ui::TableView> table_;
};

}  // namespace svc
