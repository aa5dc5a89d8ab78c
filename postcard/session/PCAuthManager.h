#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "postcard/session/PCCardApiModel.h"

#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kPCAuthenticationErrorDomain = "PCAuthenticationErrorDomain";

// What the sign-in screen hears: one message per operation. Each has an
// empty default, so a delegate takes only those it needs.
class PCAuthManagerDelegate {
public:
    virtual ~PCAuthManagerDelegate() = default;
    virtual void authManagerDidCheckIfAccountExists(bool /*exists*/) {}
    // NO comes with error 100.
    virtual void authManagerDidAuthenticateUser(bool /*success*/, const std::optional<fnd::Error>& /*error*/) {}
    // NO comes with error 200 or 201.
    virtual void authManagerDidCreateUser(bool /*success*/, const std::optional<fnd::Error>& /*error*/) {}
    virtual void authManagerDidFinishForgotPassword() {}
    // The transfer failed (its error), or the reply could not be read, or a
    // password reminder was refused (no error).
    virtual void authManagerDidFail(const std::optional<fnd::Error>& /*error*/) {}
};

// The account operations of the postcard service: does an account exist,
// sign in, create one, send a password reminder. One request at a time: an
// operation asked for while another runs is ignored. It records no sign-in
// itself. Main thread; made with std::make_shared.
class PCAuthManager : public PCAPIModelDelegate, public std::enable_shared_from_this<PCAuthManager> {
public:
    std::weak_ptr<PCAuthManagerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PCAuthManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isBusy() const { return accountModel_ != nullptr; }

    void checkIfAccountExists(const std::string& email);
    void authenticateUserWithEmail(const std::string& email, const std::string& password);
    // `address` holds "name", "street1", "city", "state", "postalcode", "country".
    void createUserWithEmail(const std::string& email, const fnd::Value& address);
    void forgotPasswordWithEmail(const std::string& email);

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    ~PCAuthManager() override;

private:
    // The new request, or none while one runs.
    std::shared_ptr<PCCardApiModel> startRequest();
    static fnd::Error creationError(const fnd::Value& reply);

    std::weak_ptr<PCAuthManagerDelegate> delegate_;
    std::shared_ptr<PCCardApiModel> accountModel_;
};
