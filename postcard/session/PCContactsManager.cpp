#include "postcard/session/PCContactsManager.h"

#include "foundation/StringUtils.h"
#include "postcard/session/PCErrors.h"
#include "postcard/session/PCSessionManager.h"

#include <algorithm>

namespace {

constexpr const char* kContactsKey = "contacts";

// A flag of a contact: absent, or a value that is no flag, reads as `absent`.
bool flag(const fnd::Value& contact, std::string_view key, bool absent)
{
    const fnd::Value& value = contact[key];
    if (!value.isNumber() && !value.isString())
        return absent;
    return value.boolValue();
}

void cancelModel(const std::shared_ptr<PCCardApiModel>& model)
{
    if (model)
        model->cancel();
}

}  // namespace

PCContactsManager::~PCContactsManager()
{
    cancelModel(accountModel_);
    cancelModel(addModel_);
    cancelModel(updateModel_);
    for (const auto& model : deleteModels_)
        model->cancel();
}

fnd::Error PCContactsManager::contactsError(int code)
{
    switch (code) {
    case 100:
        return PCMakeError(kPCContactsErrorDomain, 100, "Correction(s) Needed",
                           "You already have a contact with that address.");
    case 101: return PCMakeError(kPCContactsErrorDomain, 101, "Correction(s) Needed", "Please enter a valid address.");
    default: return PCMakeError(kPCContactsErrorDomain, 500, "We're Sorry", "An error has occurred. Please try again.");
    }
}

std::string PCContactsManager::identifierOfContact(const fnd::Value& contact)
{
    const fnd::Value& id = contact["id"];
    if (id.isString())
        return id.string();
    if (id.isNumber() && !id.isBool())
        return id.description();
    return {};
}

fnd::Value PCContactsManager::valueForObservedKey(std::string_view key) const
{
    if (key != kContactsKey)
        return {};
    return fnd::Value(fnd::Value::Array(contacts_.begin(), contacts_.end()));
}

std::shared_ptr<PCCardApiModel> PCContactsManager::makeModel()
{
    auto model = std::make_shared<PCCardApiModel>();
    model->setDelegate(weak_from_this());
    return model;
}

void PCContactsManager::retrieveContactsIfNeeded()
{
    if (hasRetrievedContacts_ || accountModel_)
        return;
    accountModel_ = makeModel();
    accountModel_->readAddressBook(PCSessionManager::sharedVerification());
}

fnd::Value PCContactsManager::contactAtIndex(size_t index) const
{
    return index < contacts_.size() ? contacts_[index] : fnd::Value();
}

void PCContactsManager::switchContactSelectionAtIndex(size_t index)
{
    if (index >= contacts_.size())
        return;
    if (!selectedContacts_.erase(index))
        selectedContacts_.insert(index);
}

fnd::Value PCContactsManager::selectedContactsArray() const
{
    fnd::Value selected = fnd::Value::array();
    for (size_t index : selectedContacts_)
        selected.append(contacts_[index]);
    return selected;
}

int PCContactsManager::magicStatusForContactAtIndex(size_t index) const
{
    if (index >= contacts_.size())
        return StatusPlain;
    const fnd::Value& contact = contacts_[index];
    if (!flag(contact, "member", false))
        return StatusPlain;
    return flag(contact, "has_address", true) ? StatusMember : StatusMemberWithoutAddress;
}

bool PCContactsManager::contactIsEditableAtIndex(size_t index) const
{
    return index < contacts_.size() && flag(contacts_[index], "editable", true);
}

bool PCContactsManager::contactIsDeletableAtIndex(size_t index) const
{
    return index < contacts_.size() && flag(contacts_[index], "deletable", true);
}

std::string PCContactsManager::primaryDisplayAtIndex(size_t index) const
{
    return index < contacts_.size() ? displayNameOfContact(contacts_[index]) : std::string();
}

std::string PCContactsManager::displayNameOfContact(const fnd::Value& contact)
{
    std::string primary;
    if (contact["name"].isString()) {
        primary = contact["name"].string();
    } else {
        const fnd::Value& first = contact["firstname"];
        const fnd::Value& last = contact["lastname"];
        if (first.isString() && last.isString())
            primary = first.string() + " " + last.string();
        else if (first.isString())
            primary = first.string();
        else if (last.isString())
            primary = last.string();
    }
    if (flag(contact, "you", false))
        primary += " (you)";
    return primary;
}

std::string PCContactsManager::secondaryDisplayAtIndex(size_t index) const
{
    if (index >= contacts_.size())
        return {};
    if (magicStatusForContactAtIndex(index) == StatusMemberWithoutAddress)
        return "Request Pending";
    std::vector<std::string> parts;
    for (const char* key : {"street1", "city", "state"}) {
        const fnd::Value& part = contacts_[index][key];
        if (part.isString() && !part.string().empty())
            parts.push_back(part.string());
    }
    return fnd::componentsJoinedByString(parts, ", ");
}

void PCContactsManager::_addContact(fnd::Value contact)
{
    contacts_.insert(contacts_.begin(), std::move(contact));
    std::set<size_t> moved{0};
    for (size_t index : selectedContacts_)
        moved.insert(index + 1);
    selectedContacts_ = std::move(moved);
    didChangeValueForKey(kContactsKey);
}

void PCContactsManager::_removeContactAtIndex(size_t index)
{
    if (index >= contacts_.size())
        return;
    contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(index));
    std::set<size_t> moved;
    for (size_t selected : selectedContacts_)
        if (selected != index)
            moved.insert(selected > index ? selected - 1 : selected);
    selectedContacts_ = std::move(moved);
    didChangeValueForKey(kContactsKey);
}

void PCContactsManager::_updateContactAtIndex(size_t index, const fnd::Value& address)
{
    if (index >= contacts_.size())
        return;
    fnd::Value contact = contacts_[index];
    for (const char* key : {"name", "street1", "city", "state", "postalcode", "country"})
        if (address.contains(key))
            contact.set(key, address[key]);
    contacts_[index] = std::move(contact);
    didReplaceValuesAtIndexes(kContactsKey, {index});
}

void PCContactsManager::_updateContactForID(const std::string& contactIdentifier, const fnd::Value& address)
{
    auto row = std::find_if(contacts_.begin(), contacts_.end(), [&](const fnd::Value& contact) {
        return identifierOfContact(contact) == contactIdentifier;
    });
    if (row != contacts_.end())
        _updateContactAtIndex(static_cast<size_t>(row - contacts_.begin()), address);
}

void PCContactsManager::preloadContact(const fnd::Value& contact)
{
    if (contact.isDictionary())
        _addContact(contact);
}

void PCContactsManager::createContact(const fnd::Value& address, bool verified)
{
    cancelCreateContactRequest();
    latestCreateAddress_ = address;
    addModel_ = makeModel();
    addModel_->createAddressBookContact(address, verified, PCSessionManager::sharedVerification());
}

void PCContactsManager::cancelCreateContactRequest()
{
    cancelModel(addModel_);
    addModel_.reset();
    latestCreateAddress_ = {};
}

void PCContactsManager::updateContactForID(const std::string& contactIdentifier, const fnd::Value& address,
                                           bool verified)
{
    cancelUpdateContactRequest();
    latestUpdateIdentifier_ = contactIdentifier;
    latestUpdateAddress_ = address;
    updateModel_ = makeModel();
    updateModel_->updateAddressBookContact(contactIdentifier, address, verified,
                                           PCSessionManager::sharedVerification());
}

void PCContactsManager::cancelUpdateContactRequest()
{
    cancelModel(updateModel_);
    updateModel_.reset();
    latestUpdateIdentifier_.clear();
    latestUpdateAddress_ = {};
}

void PCContactsManager::updateContactAtIndex(size_t index, const fnd::Value& address)
{
    _updateContactAtIndex(index, address);
}

void PCContactsManager::deleteContactAtIndex(size_t index)
{
    if (index >= contacts_.size())
        return;
    const std::string identifier = identifierOfContact(contacts_[index]);
    _removeContactAtIndex(index);
    if (identifier.empty())
        return;
    auto model = makeModel();
    deleteModels_.push_back(model);
    model->deleteAddressBookContact(identifier, PCSessionManager::sharedVerification());
}

void PCContactsManager::takeReadReply(const fnd::Value& reply)
{
    if (reply["result"].string() == "ok") {
        hasRetrievedContacts_ = true;
        // A contact preloaded and still selected is the same entry the book
        // holds: listed once.
        std::set<std::string> selectedIdentifiers;
        for (size_t index : selectedContacts_)
            if (std::string id = identifierOfContact(contacts_[index]); !id.empty())
                selectedIdentifiers.insert(std::move(id));
        for (const fnd::Value& recipient : reply["recipients"].arrayValue())
            if (recipient.isDictionary() && !selectedIdentifiers.count(identifierOfContact(recipient)))
                contacts_.push_back(recipient);
        didChangeValueForKey(kContactsKey);
    } else if (reply["reference"].string() == "NO_ADDRESSES") {
        // The book is read and empty: the list stops waiting for it.
        hasRetrievedContacts_ = true;
        didChangeValueForKey(kContactsKey);
    }
}

void PCContactsManager::finishCreating(const std::optional<fnd::Error>& error)
{
    latestCreateAddress_ = {};
    addModel_.reset();
    if (auto delegate = delegate_.lock())
        delegate->contactsManagerDidFinishCreatingContact(*this, error);
}

void PCContactsManager::finishUpdating(const std::optional<fnd::Error>& error)
{
    latestUpdateIdentifier_.clear();
    latestUpdateAddress_ = {};
    updateModel_.reset();
    if (auto delegate = delegate_.lock())
        delegate->contactsManagerDidFinishUpdatingContact(*this, error);
}

void PCContactsManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    const fnd::Value reply = model.data().value_or(fnd::Value());
    const bool readable = PCCardApiModel::isReadableReply(reply);
    if (&model == accountModel_.get()) {
        if (!readable) {
            APIModelDidFinish(model, requestType, std::nullopt);
            return;
        }
        accountModel_.reset();
        takeReadReply(reply);
    } else if (&model == addModel_.get()) {
        const std::string& reference = reply["reference"].string();
        if (readable && reference == "EXISTING_ENTRY") {
            finishCreating(contactsError(100));
        } else if (readable && reply["result"].string() == "ok") {
            fnd::Value contact = latestCreateAddress_.isDictionary() ? latestCreateAddress_ : fnd::Value::dictionary();
            if (reply.contains("id"))
                contact.set("id", reply["id"]);
            _addContact(std::move(contact));
            finishCreating(std::nullopt);
        } else {
            finishCreating(contactsError(readable && reference == "NO_ADDRESS" ? 101 : 500));
        }
    } else if (&model == updateModel_.get()) {
        const std::string& reference = reply["reference"].string();
        if (readable && reply["result"].string() == "ok") {
            _updateContactForID(latestUpdateIdentifier_, latestUpdateAddress_);
            finishUpdating(std::nullopt);
        } else if (readable && reference == "UPDATE_CONFLICT") {
            finishUpdating(contactsError(100));
        } else {
            finishUpdating(contactsError(readable && reference == "NO_ADDRESS" ? 101 : 500));
        }
    } else {
        std::erase_if(deleteModels_, [&](const auto& running) { return running.get() == &model; });
    }
}

void PCContactsManager::APIModelDidFinish(PCAPIModel& model, int, const std::optional<fnd::Error>&)
{
    if (&model == accountModel_.get()) {
        accountModel_.reset();
        if (auto delegate = delegate_.lock())
            delegate->contactsManagerDidFailReadingContacts(*this);
    } else if (&model == addModel_.get()) {
        finishCreating(contactsError(500));
    } else if (&model == updateModel_.get()) {
        finishUpdating(contactsError(500));
    } else {
        std::erase_if(deleteModels_, [&](const auto& running) { return running.get() == &model; });
    }
}
