#include "postcard/session/PCCardApiModel.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringFormat.h"
#include "network/URLErrors.h"
#include "postcard/service/PCServiceSettings.h"
#include "postcard/session/PCConfigManager.h"
#include "services/DeviceFacts.h"

namespace {

// A reply field read as text; any other kind counts as absent.
std::string replyText(const fnd::Value& reply, std::string_view key) { return reply[key].string(); }

bool isVerificationError(const std::string& reference)
{
    return reference == "ERR_BAD_VERIFICATION" || reference == "ERR_BAD_VERIFY" || reference == "INVALID_SESSION";
}

fnd::Value optionalText(const std::optional<std::string>& text) { return text ? fnd::Value(*text) : fnd::Value(); }

}  // namespace

std::optional<std::string> PCCardApiModel::serviceURL(std::string_view path)
{
    auto host = postcardAPIHost();
    if (!host) {
        fnd::log(fnd::format("Postcard request: %s is not set in %s; the request fails", kPostcardAPIHostSetting,
                             "settings.conf"));
        failBeforeStart(fnd::Error::make(net::kURLErrorDomain, net::kURLErrorBadURL,
                                         "The postcard service's host is not set (postcard_api_host)."));
        return std::nullopt;
    }
    return "https://" + *host + std::string(path);
}

void PCCardApiModel::post(std::string_view path, int requestType)
{
    if (auto url = serviceURL(path))
        APIRequestWithURL(*url, requestType, "POST");
}

void PCCardApiModel::_setBareMinimum(const Verification& verification)
{
    PCQueryBuilder& query = queryBuilder();
    query.setParam(kPCCardApiAppVersion, "appversion");
    query.setParam("iPhone", "type");
    query.setParam(svc::DeviceFacts::uniqueIdentifier(), "uid");
    query.setParam("library_iphone", "app");
    query.setParam("JSON", "output");
    if (auto config = PCConfigManager::sharedManager())
        query.setParam(config->applicationKey(), "appkey");
    query.setParam("3", "product_id");
    query.setParam(optionalText(verification), "verification");
}

void PCCardApiModel::setAddressFields(const fnd::Value& address)
{
    for (const char* key : {"name", "street1", "city", "state", "postalcode", "country"})
        queryBuilder().setParam(address[key], key);
}

void PCCardApiModel::setCardFields(const fnd::Value& card)
{
    if (card.isNull())
        return;
    for (const char* key : {"ccnum", "expiry", "cvv", "zip"})
        queryBuilder().setParam(card[key], key);
}

void PCCardApiModel::retrieveHelloForVerification(const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(svc::DeviceFacts::systemVersion(), "osversion");
    post("/hello", PCCardApiRequestHello);
}

void PCCardApiModel::retrieveAccountExistsForEmail(const std::string& email, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(email, "email");
    queryBuilder().setParam("exists", "action");
    post("/account", PCCardApiRequestAccountExists);
}

void PCCardApiModel::authenticateUser(const fnd::Value& credentials, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(credentials["email"], "email");
    queryBuilder().setParam(credentials["password"], "password");
    queryBuilder().setParam("login", "action");
    post("/account", PCCardApiRequestAuthenticate);
}

void PCCardApiModel::createUserWithEmail(const std::string& email, const fnd::Value& address,
                                         const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(email, "email");
    setAddressFields(address);
    queryBuilder().setParam("create", "action");
    post("/account", PCCardApiRequestCreateUser);
}

void PCCardApiModel::retrieveAccountInfo(const Verification& verification)
{
    _setBareMinimum(verification);
    post("/account_info", PCCardApiRequestAccountInfo);
}

void PCCardApiModel::forgotPasswordWithEmail(const std::string& email)
{
    queryBuilder().setParam(email, "email");
    queryBuilder().setParam("JSON", "output");
    post("/forgotpassword", PCCardApiRequestForgotPassword);
}

void PCCardApiModel::retrieveRecentAddresses(const Verification& verification)
{
    _setBareMinimum(verification);
    post("/recents", PCCardApiRequestRecentAddresses);
}

void PCCardApiModel::verifyAddress(const fnd::Value& address, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(address["street"], "street1");
    queryBuilder().setParam(address["postalcode"], "postalcode");
    post("/verify_address", PCCardApiRequestVerifyAddress);
}

void PCCardApiModel::billingInfo(const fnd::Value& order, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(order, "order");
    post("/billing/info", PCCardApiRequestBillingInfo);
}

void PCCardApiModel::sendPhoto(const fnd::Data& jpeg, const Verification& verification, bool avatar)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(jpeg, "photo");
    if (auto url = serviceURL("/photo"))
        APIMultipartRequestWithURL(*url, avatar ? PCCardApiRequestSendAvatar : PCCardApiRequestSendPhoto);
}

void PCCardApiModel::processOrder(int credits, const std::string& amount, const fnd::Value& card,
                                  const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(amount, "amount");
    queryBuilder().setParam(std::to_string(credits), "credits");
    setCardFields(card);
    post("/order_cc", PCCardApiRequestProcessOrder);
}

void PCCardApiModel::billingProcess(const fnd::Value& order, const std::string& amount, const fnd::Value& card,
                                    const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam("live", "mode");
    queryBuilder().setParam("process", "action");
    setCardFields(card);
    queryBuilder().setParam(amount, "total_confirm");
    queryBuilder().setParam(order, "order");
    post("/billing/process", PCCardApiRequestBillingProcess);
}

void PCCardApiModel::setRecipientFields(size_t position, const fnd::Value& address)
{
    const auto field = [position](const char* pattern) { return fnd::format(pattern, position); };
    if (address.contains("id")) {
        queryBuilder().setParam(address["id"], field("recipient%i_addressbook_id"));
        return;
    }
    fnd::Value name = address["name"];
    if (name.isNull())
        name = fnd::format("%@ %@", address["firstname"], address["lastname"]);
    queryBuilder().setParam(name, field("recipient%i_name"));
    const std::pair<const char*, const char*> fields[] = {
        {"street1", "recipient%i_street1"},
        {"street2", "recipient%i_street2"},
        {"city", "recipient%i_city"},
        {"state", "recipient%i_state"},
        {"postalcode", "recipient%i_postalcode"},
        {"country", "recipient%i_country"},
    };
    for (const auto& [key, pattern] : fields)
        queryBuilder().setParam(address[key], field(pattern));
}

void PCCardApiModel::sendPostcard(const fnd::Value& postcard, const fnd::Value& addresses,
                                  const Verification& verification)
{
    _setBareMinimum(verification);
    PCQueryBuilder& query = queryBuilder();
    query.setParam(postcard["count"], "count");
    query.setParam(postcard["message"], "message");
    if (postcard.contains("ref"))
        query.setParam(postcard["ref"], "ref");
    else
        query.setParam(postcard["ref_url"], "ref_url");
    if (postcard.contains("profile_photo_ref"))
        query.setParam(postcard["profile_photo_ref"], "profile_photo_ref");
    else
        query.setParam(postcard["profile_photo_url"], "profile_photo_url");
    for (size_t i = 0; i < addresses.count(); ++i)
        setRecipientFields(i + 1, addresses[i]);
    post("/postcard", PCCardApiRequestSendPostcard);
}

void PCCardApiModel::readAddressBook(const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam("date", "orderby");
    queryBuilder().setParam("DESC", "ordersort");
    post("/addressbook/read", PCCardApiRequestReadAddressBook);
}

void PCCardApiModel::createAddressBookContact(const fnd::Value& address, bool verified,
                                              const Verification& verification)
{
    _setBareMinimum(verification);
    setAddressFields(address);
    queryBuilder().setParam(verified ? "1" : "0", "verified");
    post("/addressbook/create", PCCardApiRequestCreateContact);
}

void PCCardApiModel::deleteAddressBookContact(const std::string& contactIdentifier, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(contactIdentifier, "id");
    post("/addressbook/delete", PCCardApiRequestDeleteContact);
}

void PCCardApiModel::updateAddressBookContact(const std::string& contactIdentifier, const fnd::Value& address,
                                              bool verified, const Verification& verification)
{
    _setBareMinimum(verification);
    queryBuilder().setParam(contactIdentifier, "id");
    setAddressFields(address);
    queryBuilder().setParam(verified ? "1" : "0", "verified");
    post("/addressbook/update", PCCardApiRequestUpdateContact);
}

void PCCardApiModel::retrieveCountries()
{
    if (auto url = serviceURL("/countries"))
        APIRequestWithURL(*url, PCCardApiRequestCountries);
}

std::optional<std::string> PCCardApiModel::photoReference(const std::optional<fnd::Value>& reply)
{
    if (!reply || !isReadableReply(*reply) || (*reply)["result"].string() != "ok" || !(*reply)["ref"].isString())
        return std::nullopt;
    return (*reply)["ref"].string();
}

bool PCCardApiModel::isReadableReply(const fnd::Value& reply)
{
    if (!reply.isDictionary())
        return false;
    for (const char* key : {"result", "reference", "action", "message"}) {
        const fnd::Value* value = reply.find(key);
        if (value && !value->isString() && !value->isNull())
            return false;
    }
    return true;
}

std::string PCCardApiModel::refusalOf(const fnd::Value& reply)
{
    if (!isReadableReply(reply))
        return "a reply that is not the service's";
    std::string text;
    for (const char* key : {"result", "reference", "message"}) {
        const fnd::Value& value = reply[key];
        if (value.isString() && !value.string().empty())
            text += (text.empty() ? "" : ", ") + std::string(key) + " \"" + value.string() + "\"";
    }
    return text.empty() ? std::string("an empty reply") : text;
}

void PCCardApiModel::APIRequestDidFinish()
{
    if (requestType() != PCCardApiRequestHello && data()) {
        const fnd::Value& reply = *data();
        if (replyText(reply, "result") == "error" && isVerificationError(replyText(reply, "reference"))) {
            fnd::NotificationCenter::defaultCenter().post(
                std::string(PCCardApiDidReceiveVerificationErrorNotification));
            return;
        }
    }
    PCAPIModel::APIRequestDidFinish();
}
