#include "services/PeoplePickerNavigationController.h"

#include "services/AddressBook.h"
#include "services/PeoplePickerListViewController.h"
#include "services/PeoplePickerPersonViewController.h"

#include <algorithm>

namespace svc {

PeoplePickerNavigationController::PeoplePickerNavigationController()
    : PeoplePickerNavigationController(AddressBook::folderPath())
{
}

PeoplePickerNavigationController::PeoplePickerNavigationController(std::string folder) : folder_(std::move(folder))
{
    setViewControllers({std::make_shared<PeoplePickerListViewController>(folder_)});
}

bool PeoplePickerNavigationController::displaysProperty(PersonProperty property) const
{
    return displayedProperties_.empty() ||
        std::find(displayedProperties_.begin(), displayedProperties_.end(), property) != displayedProperties_.end();
}

void PeoplePickerNavigationController::selectPerson(const Person& person)
{
    auto delegate = delegate_.lock();
    if (delegate && !delegate->peoplePickerShouldContinueAfterSelectingPerson(*this, person))
        return;
    pushViewController(std::make_shared<PeoplePickerPersonViewController>(person), true);
}

void PeoplePickerNavigationController::selectProperty(const Person& person, PersonProperty property, int identifier)
{
    // Going on would be the value's own action (a call, a mail), which the
    // desktop does not have: the answer changes nothing.
    if (auto delegate = delegate_.lock())
        delegate->peoplePickerShouldContinueAfterSelectingPerson(*this, person, property, identifier);
}

void PeoplePickerNavigationController::cancel()
{
    if (auto delegate = delegate_.lock())
        delegate->peoplePickerNavigationControllerDidCancel(*this);
}

}  // namespace svc
