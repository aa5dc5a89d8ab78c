#pragma once

#include "postcard/service/PCAPIModel.h"

#include <optional>
#include <string>
#include <string_view>

// Posted (object none) when a reply says the caller's verification is no
// longer valid; the request's delegate then hears nothing of it.
inline constexpr std::string_view PCCardApiDidReceiveVerificationErrorNotification =
    "PCCardApiDidReceiveVerificationErrorNotification";

// The client version every request and event names.
inline constexpr const char* kPCCardApiAppVersion = "1.1.2";

// The postcard service's request types.
enum PCCardApiRequestType : int {
    PCCardApiRequestHello = 0,
    PCCardApiRequestAccountExists = 1,
    PCCardApiRequestAuthenticate = 2,
    PCCardApiRequestCreateUser = 3,
    PCCardApiRequestAccountInfo = 4,
    PCCardApiRequestForgotPassword = 5,
    PCCardApiRequestRecentAddresses = 6,
    PCCardApiRequestVerifyAddress = 7,
    PCCardApiRequestBillingInfo = 10,
    PCCardApiRequestSendPhoto = 11,
    PCCardApiRequestSendAvatar = 12,
    PCCardApiRequestProcessOrder = 13,
    PCCardApiRequestBillingProcess = 14,
    PCCardApiRequestSendPostcard = 15,
    PCCardApiRequestReadAddressBook = 16,
    PCCardApiRequestCreateContact = 17,
    PCCardApiRequestDeleteContact = 18,
    PCCardApiRequestUpdateContact = 19,
    PCCardApiRequestCountries = 20,
    PCCardApiRequestAnalyticsEvent = 21,
};

// One request of the postcard service's API: the common fields, the type's
// own, sent to "https://" + postcard_api_host + the type's path. A missing
// verification (nullopt) leaves its field out. Dictionaries are fnd::Value
// dictionaries; fields they do not hold are left out.
class PCCardApiModel : public PCAPIModel {
public:
    using Verification = std::optional<std::string>;

    void retrieveHelloForVerification(const Verification& verification);
    void retrieveAccountExistsForEmail(const std::string& email, const Verification& verification);
    // `credentials` holds "email" and "password".
    void authenticateUser(const fnd::Value& credentials, const Verification& verification);
    void createUserWithEmail(const std::string& email, const fnd::Value& address, const Verification& verification);
    void retrieveAccountInfo(const Verification& verification);
    void forgotPasswordWithEmail(const std::string& email);
    void retrieveRecentAddresses(const Verification& verification);
    void verifyAddress(const fnd::Value& address, const Verification& verification);
    void billingInfo(const fnd::Value& order, const Verification& verification);
    void sendPhoto(const fnd::Data& jpeg, const Verification& verification, bool avatar);
    // `card` null: no card fields (paid from credits).
    void processOrder(int credits, const std::string& amount, const fnd::Value& card, const Verification& verification);
    void billingProcess(const fnd::Value& order, const std::string& amount, const fnd::Value& card,
                        const Verification& verification);
    void sendPostcard(const fnd::Value& postcard, const fnd::Value& addresses, const Verification& verification);
    void readAddressBook(const Verification& verification);
    void createAddressBookContact(const fnd::Value& address, bool verified, const Verification& verification);
    void deleteAddressBookContact(const std::string& contactIdentifier, const Verification& verification);
    void updateAddressBookContact(const std::string& contactIdentifier, const fnd::Value& address, bool verified,
                                  const Verification& verification);
    void retrieveCountries();

    // The fields every request but the password reminder and the country
    // list carries.
    void _setBareMinimum(const Verification& verification);

    // A reply the client can act on: a dictionary whose "result",
    // "reference", "action" and "message", where present, are text. Anything
    // else takes the failure path, as an undecodable reply does.
    static bool isReadableReply(const fnd::Value& reply);
    // For the log: a refusing reply's "result", "reference" and "message",
    // or that it is not the service's kind of reply.
    static std::string refusalOf(const fnd::Value& reply);
    // The reference a /photo reply hands out: "ref" of an accepted reply;
    // nothing for a refusal, a reply without one, or no reply.
    static std::optional<std::string> photoReference(const std::optional<fnd::Value>& reply);

    // A verification no longer valid becomes the notification instead of a result.
    void APIRequestDidFinish() override;

private:
    void post(std::string_view path, int requestType);
    void setAddressFields(const fnd::Value& address);
    void setCardFields(const fnd::Value& card);
    void setRecipientFields(size_t position, const fnd::Value& address);
    std::optional<std::string> serviceURL(std::string_view path);
};
