#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The system's store of the user's web accounts, which can sign an
// application in without asking for a password. This desktop has none: the
// factory gives null and classExists("ACAccountStore") answers NO, so the
// Facebook client goes on to its other sign-in paths. Tests put a store in.

// The Facebook account type.
inline constexpr std::string_view ACAccountTypeIdentifierFacebook = "com.apple.facebook";
// The options of a Facebook access request.
inline constexpr std::string_view ACFacebookAppIdKey = "ACFacebookAppIdKey";
inline constexpr std::string_view ACFacebookPermissionsKey = "ACFacebookPermissionsKey";
inline constexpr std::string_view ACFacebookAudienceKey = "ACFacebookAudienceKey";
// Who sees what the application publishes through the account.
inline constexpr std::string_view ACFacebookAudienceOnlyMe = "me";
inline constexpr std::string_view ACFacebookAudienceFriends = "friends";
inline constexpr std::string_view ACFacebookAudienceEveryone = "everyone";

// The store's errors.
inline constexpr std::string_view ACErrorDomain = "com.apple.accounts";
inline constexpr int64_t ACErrorAccountNotFound = 6;
inline constexpr int64_t ACErrorPermissionDenied = 7;

struct AccountType {
    std::string identifier;
};

struct AccountCredential {
    std::string oauthToken;
};

struct Account {
    std::string identifier;
    AccountType accountType;
    AccountCredential credential;
};

enum class AccountCredentialRenewResult { Renewed = 0, Rejected = 1, Failed = 2 };

class AccountStore {
public:
    // May come on any thread.
    using AccessCompletion = std::function<void(bool granted, const std::optional<fnd::Error>& error)>;
    using RenewCompletion =
        std::function<void(AccountCredentialRenewResult result, const std::optional<fnd::Error>& error)>;

    virtual ~AccountStore() = default;

    // The system's store; null where there is none (always, on this desktop,
    // unless a test installed one).
    static std::shared_ptr<AccountStore> make();
    // While set, make() answers with the factory; an empty one restores the
    // real answer.
    static void setFactoryForTesting(std::function<std::shared_ptr<AccountStore>()> factory);

    virtual std::optional<AccountType> accountTypeWithAccountTypeIdentifier(std::string_view identifier) = 0;
    // The accounts the application was granted.
    virtual std::vector<Account> accountsWithAccountType(const AccountType& type) = 0;
    virtual void requestAccessToAccountsWithType(const AccountType& type, const fnd::Value& options,
                                                 AccessCompletion completion) = 0;
    virtual void renewCredentialsForAccount(const Account& account, RenewCompletion completion) = 0;
};

}  // namespace svc
