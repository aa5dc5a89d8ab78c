#pragma once

#include "services/AddressBookPerson.h"

#include "uikit/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

class PeoplePickerNavigationController;

// The people picker's delegate. Each answer says whether the picker goes on
// with its own next step: after a person, that person's details; after a
// property value, nothing (there is no dialling or mailing here), so the
// picker stays until its presenter dismisses it.
class PeoplePickerNavigationControllerDelegate {
public:
    virtual ~PeoplePickerNavigationControllerDelegate() = default;
    virtual bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePickerNavigationController& picker,
                                                                const Person& person) = 0;
    virtual bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePickerNavigationController& picker,
                                                                const Person& person, PersonProperty property,
                                                                int identifier) = 0;
    virtual void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController& picker) = 0;
};

// The platform's people picker on the desktop: the people of the address
// book (AddressBook), then a person's values of the displayed properties,
// and Cancel. Like the platform's, the caller presents and dismisses it.
class PeoplePickerNavigationController : public ui::NavigationController {
public:
    // The book at AddressBook::folderPath(), or at another folder.
    PeoplePickerNavigationController();
    explicit PeoplePickerNavigationController(std::string folder);

    // The properties a person's screen lists; empty (the default) lists all.
    const std::vector<PersonProperty>& displayedProperties() const { return displayedProperties_; }
    void setDisplayedProperties(std::vector<PersonProperty> properties)
    {
        displayedProperties_ = std::move(properties);
    }
    // Whether a person's screen lists `property`.
    bool displaysProperty(PersonProperty property) const;

    std::shared_ptr<PeoplePickerNavigationControllerDelegate> peoplePickerDelegate() const { return delegate_.lock(); }
    void setPeoplePickerDelegate(std::weak_ptr<PeoplePickerNavigationControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    const std::string& folder() const { return folder_; }

    // For the picker's screens: a person chosen, a value chosen, Cancel.
    void selectPerson(const Person& person);
    void selectProperty(const Person& person, PersonProperty property, int identifier);
    void cancel();

private:
    std::string folder_;
    std::vector<PersonProperty> displayedProperties_;
    std::weak_ptr<PeoplePickerNavigationControllerDelegate> delegate_;
};

}  // namespace svc
