#include "PickerScreenTest.h"

#include "services/PeoplePickerListViewController.h"
#include "services/PeoplePickerNavigationController.h"
#include "services/PeoplePickerPersonViewController.h"

#include "support/TestHome.h"

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using svc::PeoplePickerNavigationController;
using svc::Person;
using svc::PersonProperty;

// Writes down every message, answering `continues` to each.
class RecordingPeopleDelegate : public svc::PeoplePickerNavigationControllerDelegate {
public:
    bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePickerNavigationController& /*picker*/,
                                                        const Person& person) override
    {
        heard.push_back("person " + person.displayName());
        return continues;
    }
    bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePickerNavigationController& /*picker*/,
                                                        const Person& person, PersonProperty property,
                                                        int identifier) override
    {
        heard.push_back("value " + person.displayName() + " " + std::to_string(int(property)) + " " +
                        std::to_string(identifier));
        return continues;
    }
    void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController& /*picker*/) override
    {
        heard.push_back("cancel");
    }

    bool continues = true;
    std::vector<std::string> heard;
};

class PeoplePickerTest : public services_test::PickerScreenTest {
protected:
    void SetUp() override
    {
        PickerScreenTest::SetUp();
        folder = testing_support::makeTempFolder("contacts");
        ASSERT_TRUE(
            fnd::FileManager::writeFileAtomically(folder + "/people.vcf",
                                                  "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nTEL;TYPE=cell:555 0100\n"
                                                  "ADR;TYPE=home:;;1 Main St;Springfield;IL;62701;USA\n"
                                                  "ADR;TYPE=work:;;2 Side St;Springfield;IL;62702;USA\nEND:VCARD\n"
                                                  "BEGIN:VCARD\nVERSION:4.0\nFN:Bob\nEND:VCARD\n")
                .ok());
        delegate = std::make_shared<RecordingPeopleDelegate>();
    }

    std::shared_ptr<PeoplePickerNavigationController> showPicker(std::vector<PersonProperty> displayed = {})
    {
        auto picker = show(std::make_shared<PeoplePickerNavigationController>(folder));
        picker->setPeoplePickerDelegate(delegate);
        picker->setDisplayedProperties(std::move(displayed));
        auto* list = dynamic_cast<svc::PeoplePickerListViewController*>(picker->topViewController());
        EXPECT_TRUE(list && waitFor([&] { return list->hasRead(); }));
        return picker;
    }

    void tapRow(ui::ViewController* screen, ui::IndexPath path)
    {
        ui::TableView* table = nullptr;
        if (auto* list = dynamic_cast<svc::PeoplePickerListViewController*>(screen))
            table = list->tableView();
        if (auto* person = dynamic_cast<svc::PeoplePickerPersonViewController*>(screen))
            table = person->tableView();
        ASSERT_TRUE(table);
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell.get()));
        settle();
    }

    svc::PeoplePickerPersonViewController* personScreen(PeoplePickerNavigationController& picker)
    {
        return dynamic_cast<svc::PeoplePickerPersonViewController*>(picker.topViewController());
    }

    std::string folder;
    std::shared_ptr<RecordingPeopleDelegate> delegate;
};

TEST_F(PeoplePickerTest, APersonThenAnAddressHandsOnPersonPropertyAndIdentifierAndThePickerStays)
{
    auto picker = showPicker({PersonProperty::Address});
    auto* list = dynamic_cast<svc::PeoplePickerListViewController*>(picker->topViewController());
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Bob");

    tapRow(list, {0, 0});
    auto* person = personScreen(*picker);
    ASSERT_TRUE(person);
    // Only the addresses are displayed: the phone has no section.
    ASSERT_EQ(person->tableView()->numberOfSections(), 1);
    ASSERT_EQ(person->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(person->tableView()->cellForRowAtIndexPath({0, 1})->detailTextLabel()->text(),
              "2 Side St, Springfield, IL, 62702, USA");

    tapRow(person, {0, 1});
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"person Ann Lee", "value Ann Lee 0 1"}));
    EXPECT_EQ(personScreen(*picker), person);
}

TEST_F(PeoplePickerTest, AnotherPropertyIsHandedOnTooAndKeepsThePickerOpen)
{
    auto picker = showPicker();
    tapRow(picker->topViewController(), {0, 0});
    auto* person = personScreen(*picker);
    ASSERT_TRUE(person);
    ASSERT_EQ(person->tableView()->numberOfSections(), 2);
    ASSERT_EQ(person->propertyOfSection(1), PersonProperty::Phone);
    delegate->continues = false;
    tapRow(person, {1, 0});
    EXPECT_EQ(delegate->heard.back(), "value Ann Lee 1 0");
    EXPECT_EQ(personScreen(*picker), person);
}

TEST_F(PeoplePickerTest, ADelegateThatStopsAtThePersonKeepsTheList)
{
    auto picker = showPicker();
    delegate->continues = false;
    tapRow(picker->topViewController(), {0, 1});
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"person Bob"});
    EXPECT_FALSE(personScreen(*picker));
}

TEST_F(PeoplePickerTest, CancelOnEitherScreenTellsTheDelegate)
{
    auto picker = showPicker();
    EXPECT_TRUE(tapTitled("Cancel"));
    tapRow(picker->topViewController(), {0, 0});
    ASSERT_TRUE(personScreen(*picker));
    EXPECT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"cancel", "person Ann Lee", "cancel"}));
}

}  // namespace
