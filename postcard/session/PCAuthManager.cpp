#include "postcard/session/PCAuthManager.h"

#include "postcard/session/PCErrors.h"
#include "postcard/session/PCSessionManager.h"

namespace {

bool isOK(const fnd::Value& reply) { return reply["result"].string() == "ok"; }

}  // namespace

PCAuthManager::~PCAuthManager()
{
    if (accountModel_)
        accountModel_->cancel();
}

std::shared_ptr<PCCardApiModel> PCAuthManager::startRequest()
{
    if (accountModel_)
        return nullptr;
    accountModel_ = std::make_shared<PCCardApiModel>();
    accountModel_->setDelegate(weak_from_this());
    return accountModel_;
}

void PCAuthManager::checkIfAccountExists(const std::string& email)
{
    if (auto model = startRequest())
        model->retrieveAccountExistsForEmail(email, PCSessionManager::sharedVerification());
}

void PCAuthManager::authenticateUserWithEmail(const std::string& email, const std::string& password)
{
    if (auto model = startRequest())
        model->authenticateUser(fnd::Value::dictionary({{"email", email}, {"password", password}}),
                                PCSessionManager::sharedVerification());
}

void PCAuthManager::createUserWithEmail(const std::string& email, const fnd::Value& address)
{
    if (auto model = startRequest())
        model->createUserWithEmail(email, address, PCSessionManager::sharedVerification());
}

void PCAuthManager::forgotPasswordWithEmail(const std::string& email)
{
    if (auto model = startRequest())
        model->forgotPasswordWithEmail(email);
}

fnd::Error PCAuthManager::creationError(const fnd::Value& reply)
{
    if (reply["reference"].string() == "ACCOUNT_EXISTS")
        return PCMakeError(kPCAuthenticationErrorDomain, 200, "We're Sorry",
                           "An account with that email already exists.");
    if (const std::string& message = reply["message"].string(); !message.empty())
        return PCMakeError(kPCAuthenticationErrorDomain, 200, "Correction Needed", message);
    return PCMakeError(kPCAuthenticationErrorDomain, 201, "We're Sorry",
                       "An error has occurred. Please try your request again.");
}

void PCAuthManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    if (&model != accountModel_.get())
        return;
    const fnd::Value reply = model.data().value_or(fnd::Value());
    if (!PCCardApiModel::isReadableReply(reply)) {
        APIModelDidFinish(model, requestType, std::nullopt);
        return;
    }
    // Dropped first: the delegate may start the next operation.
    accountModel_.reset();
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    switch (requestType) {
    case PCCardApiRequestAccountExists:
        delegate->authManagerDidCheckIfAccountExists(isOK(reply) && reply["reference"].string() == "ACCOUNT_EXISTS");
        break;
    case PCCardApiRequestAuthenticate:
        if (isOK(reply))
            delegate->authManagerDidAuthenticateUser(true, std::nullopt);
        else
            delegate->authManagerDidAuthenticateUser(
                false,
                PCMakeError(kPCAuthenticationErrorDomain, 100, "Correction Needed",
                            "You entered an incorrect password. Please try again."));
        break;
    case PCCardApiRequestCreateUser:
        if (isOK(reply))
            delegate->authManagerDidCreateUser(true, std::nullopt);
        else
            delegate->authManagerDidCreateUser(false, creationError(reply));
        break;
    case PCCardApiRequestForgotPassword:
        // Only a reminder the service accepted is reported as sent.
        if (isOK(reply))
            delegate->authManagerDidFinishForgotPassword();
        else
            delegate->authManagerDidFail(std::nullopt);
        break;
    default: break;
    }
}

void PCAuthManager::APIModelDidFinish(PCAPIModel& model, int, const std::optional<fnd::Error>& error)
{
    if (&model != accountModel_.get())
        return;
    accountModel_.reset();
    if (auto delegate = delegate_.lock())
        delegate->authManagerDidFail(error);
}
