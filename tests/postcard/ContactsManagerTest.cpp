#include "PostcardSessionTestSupport.h"

#include "postcard/session/PCContactsManager.h"

#include <gtest/gtest.h>

using postcard_test::PostcardSessionTest;

namespace {

// Each message as a line: "read failed", "created", "created 100", "updated 500".
class RecordingContactsDelegate : public PCContactsManagerDelegate {
public:
    void contactsManagerDidFailReadingContacts(PCContactsManager&) override { add("read failed", std::nullopt); }
    void contactsManagerDidFinishCreatingContact(PCContactsManager&, const std::optional<fnd::Error>& error) override
    {
        add("created", error);
    }
    void contactsManagerDidFinishUpdatingContact(PCContactsManager&, const std::optional<fnd::Error>& error) override
    {
        add("updated", error);
    }

    std::vector<std::string> messages;
    std::optional<fnd::Error> lastError;

private:
    void add(std::string message, const std::optional<fnd::Error>& error)
    {
        if (error)
            message += " " + std::to_string(error->code);
        messages.push_back(std::move(message));
        lastError = error;
    }
};

class ContactsManager : public PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        session->updateVerification("v-contacts");
        contacts->setDelegate(recorder);
    }

    std::string nextMessage()
    {
        const size_t before = recorder->messages.size();
        if (!waitFor([&] { return recorder->messages.size() > before; }))
            return "(nothing)";
        return recorder->messages.back();
    }

    // Reads the book and waits for the read to be over.
    void read(PCContactsManager& manager)
    {
        const size_t before = service->requestsTo("/addressbook/read").size();
        manager.retrieveContactsIfNeeded();
        ASSERT_TRUE(waitFor([&] { return service->requestsTo("/addressbook/read").size() > before; }));
        ASSERT_TRUE(waitFor([&] { return manager.hasRetrievedAddressBookContacts(); })) << service->log();
    }

    std::vector<size_t> selectedRows(const PCContactsManager& manager) const
    {
        std::vector<size_t> rows;
        for (size_t i = 0; i < manager.numberOfContacts() + 1; ++i)
            if (manager.contactIsSelectedAtIndex(i))
                rows.push_back(i);
        return rows;
    }

    static fnd::Value contact(const char* id, const char* name)
    {
        fnd::Value value = fnd::Value::dictionary({{"name", name}, {"street1", "1 Main St"}});
        if (id)
            value.set("id", id);
        return value;
    }

    std::shared_ptr<PCContactsManager> contacts = std::make_shared<PCContactsManager>();
    std::shared_ptr<RecordingContactsDelegate> recorder = std::make_shared<RecordingContactsDelegate>();
};

TEST_F(ContactsManager, SelectionFollowsRowsAsTheyComeAndGo)
{
    for (const char* id : {"d", "c", "b", "a"})
        contacts->preloadContact(contact(id, id));
    ASSERT_EQ(contacts->numberOfContacts(), 4u);
    EXPECT_EQ(contacts->primaryDisplayAtIndex(0), "a");
    EXPECT_EQ(selectedRows(*contacts), (std::vector<size_t>{0, 1, 2, 3}));
    contacts->switchContactSelectionAtIndex(0);
    EXPECT_EQ(contacts->numberOfSelectedContacts(), 3u);

    contacts->deleteContactAtIndex(1);
    EXPECT_EQ(selectedRows(*contacts), (std::vector<size_t>{1, 2}));
    const fnd::Value selected = contacts->selectedContactsArray();
    ASSERT_EQ(selected.count(), 2u);
    EXPECT_EQ(selected[0]["id"].string(), "c");
    EXPECT_EQ(selected[1]["id"].string(), "d");
    ASSERT_TRUE(waitFor([&] { return service->requestsTo("/addressbook/delete").size() == 1; }));
    EXPECT_EQ(service->requestsTo("/addressbook/delete").at(0).form.at("id"), "b");
    EXPECT_EQ(service->requestsTo("/addressbook/delete").at(0).form.at("verification"), "v-contacts");
    ASSERT_TRUE(waitFor([&] { return contacts->deleteModels().empty(); }));

    // A contact typed in this run and never saved goes without a request.
    contacts->preloadContact(contact(nullptr, "unsaved"));
    contacts->deleteContactAtIndex(0);
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_EQ(service->requestsTo("/addressbook/delete").size(), 1u);
    EXPECT_EQ(contacts->numberOfContacts(), 3u);
    EXPECT_TRUE(contacts->contactAtIndex(3).isNull());
}

TEST_F(ContactsManager, APreloadedContactStillSelectedIsListedOnce)
{
    contacts->preloadContact(contact("c1", "Bob Example"));
    read(*contacts);
    EXPECT_EQ(contacts->numberOfContacts(), 2u);
    EXPECT_EQ(service->requestsTo("/addressbook/read").at(0).form.at("verification"), "v-contacts");
    // Read once per manager.
    contacts->retrieveContactsIfNeeded();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_EQ(service->requestsTo("/addressbook/read").size(), 1u);

    auto deselected = std::make_shared<PCContactsManager>();
    deselected->preloadContact(contact("c1", "Bob Example"));
    deselected->switchContactSelectionAtIndex(0);
    read(*deselected);
    EXPECT_EQ(deselected->numberOfContacts(), 3u);
    EXPECT_EQ(deselected->primaryDisplayAtIndex(1), "Bob Example");
    EXPECT_EQ(deselected->primaryDisplayAtIndex(2), "Carol Doe");
}

TEST_F(ContactsManager, NoAddressesCountsAsReadAndEmptyOtherRefusalsDoNot)
{
    service->enqueueJSON("/addressbook/read", R"({"result": "error", "reference": "SOMETHING"})");
    contacts->retrieveContactsIfNeeded();
    ASSERT_TRUE(waitFor([&] { return service->requestsTo("/addressbook/read").size() == 1; }));
    fnd::RunLoop::main().runFor(0.5);
    EXPECT_FALSE(contacts->hasRetrievedAddressBookContacts());
    EXPECT_FALSE(contacts->hasRetrievedContacts());

    service->enqueueJSON("/addressbook/read", R"({"result": "error", "reference": "NO_ADDRESSES"})");
    read(*contacts);
    EXPECT_TRUE(contacts->hasRetrievedContacts());
    EXPECT_EQ(contacts->numberOfContacts(), 0u);

    // Only dictionaries become rows.
    service->enqueueJSON("/addressbook/read",
                         R"({"result": "ok", "recipients": [{"id": "x", "name": "X"}, "junk", 5, [1], null]})");
    auto other = std::make_shared<PCContactsManager>();
    read(*other);
    ASSERT_EQ(other->numberOfContacts(), 1u);
    EXPECT_EQ(other->primaryDisplayAtIndex(0), "X");
}

struct ReplyCase {
    const char* name;
    std::string reply;  // JSON, or "!fault"
    std::string message;
    const char* title;
    const char* reason;
};

TEST_F(ContactsManager, CreatingAndUpdatingAnswerWithTheirErrors)
{
    const ReplyCase creations[] = {
        {"existing", R"({"result": "error", "reference": "EXISTING_ENTRY"})", "created 100", "Correction(s) Needed",
         "You already have a contact with that address."},
        {"no address", R"({"result": "error", "reference": "NO_ADDRESS"})", "created 101", "Correction(s) Needed",
         "Please enter a valid address."},
        {"other refusal", R"({"result": "error", "reference": "WHATEVER"})", "created 500", "We're Sorry",
         "An error has occurred. Please try again."},
        {"transport", "!reset", "created 500", "We're Sorry", "An error has occurred. Please try again."},
        {"ok", "", "created", nullptr, nullptr},
    };
    contacts->preloadContact(contact("c0", "Earlier"));
    for (const ReplyCase& c : creations) {
        SCOPED_TRACE(c.name);
        if (c.reply.starts_with("!"))
            service->enqueueFault("/addressbook/create", c.reply.substr(1));
        else if (!c.reply.empty())
            service->enqueueJSON("/addressbook/create", c.reply);
        contacts->createContact(contact(nullptr, "New One"), true);
        EXPECT_EQ(nextMessage(), c.message);
        if (c.title) {
            ASSERT_TRUE(recorder->lastError);
            EXPECT_EQ(recorder->lastError->domain, "PCContactsErrorDomain");
            EXPECT_EQ(recorder->lastError->localizedDescription(), c.title);
            EXPECT_EQ(recorder->lastError->userInfo[fnd::Error::kLocalizedFailureReasonKey].string(), c.reason);
        }
    }
    // Only the accepted one was added: first, selected, with the service's id.
    ASSERT_EQ(contacts->numberOfContacts(), 2u);
    EXPECT_EQ(contacts->contactAtIndex(0)["name"].string(), "New One");
    EXPECT_EQ(contacts->contactAtIndex(0)["id"].string(), "new1");
    EXPECT_EQ(selectedRows(*contacts), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(service->requestsTo("/addressbook/create").at(0).form.at("verified"), "1");

    service->enqueueJSON("/addressbook/update", R"({"result": "error", "reference": "UPDATE_CONFLICT"})");
    contacts->updateContactForID("c0", fnd::Value::dictionary({{"city", "Springfield"}}), false);
    EXPECT_EQ(nextMessage(), "updated 100");
    EXPECT_EQ(contacts->contactAtIndex(1)["city"].string(), "");
    contacts->updateContactForID("c0", fnd::Value::dictionary({{"city", "Springfield"}}), false);
    EXPECT_EQ(nextMessage(), "updated");
    EXPECT_EQ(contacts->contactAtIndex(1)["city"].string(), "Springfield");
    EXPECT_EQ(contacts->contactAtIndex(1)["name"].string(), "Earlier");
    EXPECT_EQ(service->requestsTo("/addressbook/update").at(1).form.at("id"), "c0");
}

struct DisplayCase {
    const char* name;
    fnd::Value contact;
    std::string primary;
    std::string secondary;
    int status;
    bool editable;
    bool deletable;
};

TEST_F(ContactsManager, RowsShowTheirNameAddressAndStatus)
{
    using fnd::Value;
    const DisplayCase cases[] = {
        {"you", Value::dictionary({{"firstname", "Ann"}, {"you", true}}), "Ann (you)", "", 0, true, true},
        {"pending member",
         Value::dictionary({{"name", "Bo"}, {"member", true}, {"has_address", false}, {"street1", "1 Main St"}}), "Bo",
         "Request Pending", 1, true, true},
        {"member", Value::dictionary({{"lastname", "Cy"}, {"member", true}, {"has_address", true}, {"city", "X"}}),
         "Cy", "X", 2, true, true},
        {"street and state",
         Value::dictionary({{"firstname", "D"},
                            {"lastname", "E"},
                            {"street1", "1 Main St"},
                            {"city", ""},
                            {"state", "IL"},
                            {"editable", false},
                            {"deletable", "0"}}),
         "D E", "1 Main St, IL", 0, false, false},
        {"nothing", Value::dictionary({{"editable", Value::array()}, {"state", 5}}), "", "", 0, true, true},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = std::make_shared<PCContactsManager>();
        manager->preloadContact(c.contact);
        EXPECT_EQ(manager->primaryDisplayAtIndex(0), c.primary);
        EXPECT_EQ(manager->secondaryDisplayAtIndex(0), c.secondary);
        EXPECT_EQ(manager->magicStatusForContactAtIndex(0), c.status);
        EXPECT_EQ(manager->contactIsEditableAtIndex(0), c.editable);
        EXPECT_EQ(manager->contactIsDeletableAtIndex(0), c.deletable);
        EXPECT_FALSE(manager->contactIsEditableAtIndex(1));
        EXPECT_EQ(manager->magicStatusForContactAtIndex(1), 0);
    }
}

TEST_F(ContactsManager, ContactsObserversHearEachChange)
{
    std::vector<std::string> heard;
    auto registration =
        contacts->addObserver("contacts", PCKeyValueObservable::New | PCKeyValueObservable::Initial,
                              [&](std::string_view, const PCKeyValueChange& change) {
                                  std::string line = change.initial                    ? "initial"
                                      : change.kind == PCKeyValueChange::Kind::Setting ? "set"
                                                                                       : "replace";
                                  for (size_t index : change.indexes)
                                      line += " " + std::to_string(index);
                                  heard.push_back(line + " (" + std::to_string(change.newValue.count()) + ")");
                              });
    auto other = contacts->addObserver("somethingElse", PCKeyValueObservable::New,
                                       [&](std::string_view, const PCKeyValueChange&) { heard.push_back("other"); });
    contacts->preloadContact(contact("a", "A"));
    contacts->preloadContact(contact("b", "B"));
    contacts->updateContactAtIndex(1, fnd::Value::dictionary({{"city", "Y"}}));
    contacts->deleteContactAtIndex(0);
    read(*contacts);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"initial (0)", "set (1)", "set (2)", "replace 1 (2)", "set (1)", "set (3)"}));
    registration.reset();
    contacts->preloadContact(contact("c", "C"));
    EXPECT_EQ(heard.size(), 6u);
}

}  // namespace
