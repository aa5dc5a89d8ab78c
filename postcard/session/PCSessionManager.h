#pragma once

#include "foundation/Value.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCSharedManager.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Posted (object none) by every updateCardApiAuthentication, also when the
// value did not change.
inline constexpr std::string_view PCSessionManagerDidChangeCardApiAuthorizationNotification =
    "PCSessionManagerDidChangeCardApiAuthorizationNotification";

// The postcard session: the verification token every request carries and
// whether the user is signed in (both kept in the user defaults, so they
// outlive the process), the account's name and postal code, and the
// destination countries. Main thread.
class PCSessionManager : public PCSharedManager<PCSessionManager>,
                         public PCAPIModelDelegate,
                         public std::enable_shared_from_this<PCSessionManager> {
public:
    static constexpr const char* kVerificationDefaultsKey = "PCSessionManagerCardApiVerificationKey";
    static constexpr const char* kLoggedIntoCardApiDefaultsKey = "PCSessionManagerLoggedIntoCardApiKey";

    // A new manager, which becomes the shared one, reads the stored
    // verification and starts fetching the countries.
    static std::shared_ptr<PCSessionManager> init();

    const std::optional<std::string>& verification() const { return verification_; }
    // The shared manager's verification; nothing without one.
    static std::optional<std::string> sharedVerification();
    const std::optional<std::string>& postalCode() const { return postalCode_; }
    const std::optional<std::string>& name() const { return name_; }
    // Each {"name": text, "timing": text}.
    const fnd::Value& countries() const { return countries_; }

    // Stored (nothing removes it), then kept.
    void updateVerification(std::optional<std::string> verification);
    void updateCardApiAuthentication(bool loggedIn);
    bool loggedIntoCardApi() const;
    // Once per manager, when signed in with a verification; a failure lets
    // the next call ask again.
    void retrieveAccountInfo();
    bool isRetrievingAccountInfo() const { return accountModel_ != nullptr; }
    // The bundled list, then the service's, once per manager.
    void _retrieveCountries();

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCSessionManager();
    ~PCSessionManager() override;

private:
    void takeAccountInfo(const fnd::Value& reply);
    void takeCountries(const fnd::Value& decoded);
    void requestCountriesFromService();

    bool hasRetrievedAccount_ = false;
    bool readingCountries_ = false;
    std::optional<std::string> verification_;
    std::optional<std::string> postalCode_;
    std::optional<std::string> name_;
    fnd::Value countries_;
    std::shared_ptr<PCCardApiModel> accountModel_;
    std::shared_ptr<PCCardApiModel> countryModel_;
};
