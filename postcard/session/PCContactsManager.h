#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCKeyValueObserving.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PCContactsManager;

inline constexpr const char* kPCContactsErrorDomain = "PCContactsErrorDomain";

// What the recipient list hears; each message has an empty default.
class PCContactsManagerDelegate {
public:
    virtual ~PCContactsManagerDelegate() = default;
    virtual void contactsManagerDidFailReadingContacts(PCContactsManager& /*manager*/) {}
    virtual void contactsManagerDidFinishCreatingContact(PCContactsManager& /*manager*/,
                                                         const std::optional<fnd::Error>& /*error*/)
    {
    }
    virtual void contactsManagerDidFinishUpdatingContact(PCContactsManager& /*manager*/,
                                                         const std::optional<fnd::Error>& /*error*/)
    {
    }
};

// The recipient list's model: the user's address book read once from the
// service, rows top first with a set of selected rows, contacts created,
// updated and deleted through the service, and each row's two display lines.
// "contacts" is observable. Main thread; made with std::make_shared.
class PCContactsManager : public PCAPIModelDelegate,
                          public PCKeyValueObservable,
                          public std::enable_shared_from_this<PCContactsManager> {
public:
    // A row's member status.
    enum MagicStatus : int { StatusPlain = 0, StatusMemberWithoutAddress = 1, StatusMember = 2 };

    std::weak_ptr<PCContactsManagerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PCContactsManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    void retrieveContactsIfNeeded();
    // Read, or rows made here.
    bool hasRetrievedContacts() const { return hasRetrievedContacts_ || !contacts_.empty(); }
    bool hasRetrievedAddressBookContacts() const { return hasRetrievedContacts_; }

    size_t numberOfContacts() const { return contacts_.size(); }
    size_t numberOfSelectedContacts() const { return selectedContacts_.size(); }
    // Null beyond the end.
    fnd::Value contactAtIndex(size_t index) const;
    bool contactIsSelectedAtIndex(size_t index) const { return selectedContacts_.count(index) > 0; }
    void switchContactSelectionAtIndex(size_t index);
    // In row order.
    fnd::Value selectedContactsArray() const;
    int magicStatusForContactAtIndex(size_t index) const;
    bool contactIsEditableAtIndex(size_t index) const;
    bool contactIsDeletableAtIndex(size_t index) const;
    std::string primaryDisplayAtIndex(size_t index) const;
    // How a contact or a recipient is named on screen: its "name", else its
    // first and last names, whichever it has; " (you)" behind the signed-in
    // user's own address.
    static std::string displayNameOfContact(const fnd::Value& contact);
    std::string secondaryDisplayAtIndex(size_t index) const;

    // The service's identifier of a contact as text (it may come as a
    // number); empty for a contact it does not hold, as one the host handed in.
    static std::string identifierOfContact(const fnd::Value& contact);

    // Added at the top, selected.
    void preloadContact(const fnd::Value& contact);
    void createContact(const fnd::Value& address, bool verified);
    void cancelCreateContactRequest();
    void updateContactForID(const std::string& contactIdentifier, const fnd::Value& address, bool verified);
    void cancelUpdateContactRequest();
    // Local only.
    void updateContactAtIndex(size_t index, const fnd::Value& address);
    // The row goes at once; a saved contact is deleted at the service too.
    void deleteContactAtIndex(size_t index);
    const std::vector<std::shared_ptr<PCCardApiModel>>& deleteModels() const { return deleteModels_; }

    fnd::Value valueForObservedKey(std::string_view key) const override;

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    ~PCContactsManager() override;

private:
    void _addContact(fnd::Value contact);
    void _removeContactAtIndex(size_t index);
    void _updateContactAtIndex(size_t index, const fnd::Value& address);
    void _updateContactForID(const std::string& contactIdentifier, const fnd::Value& address);
    std::shared_ptr<PCCardApiModel> makeModel();
    void takeReadReply(const fnd::Value& reply);
    void finishCreating(const std::optional<fnd::Error>& error);
    void finishUpdating(const std::optional<fnd::Error>& error);
    static fnd::Error contactsError(int code);

    std::weak_ptr<PCContactsManagerDelegate> delegate_;
    std::shared_ptr<PCCardApiModel> accountModel_;
    std::shared_ptr<PCCardApiModel> addModel_;
    std::shared_ptr<PCCardApiModel> updateModel_;
    std::vector<std::shared_ptr<PCCardApiModel>> deleteModels_;
    bool hasRetrievedContacts_ = false;
    std::vector<fnd::Value> contacts_;
    std::set<size_t> selectedContacts_;
    fnd::Value latestCreateAddress_;
    std::string latestUpdateIdentifier_;
    fnd::Value latestUpdateAddress_;
};
