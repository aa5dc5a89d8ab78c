#include "postcard/session/PCHelloManager.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "postcard/service/PCDataUtilities.h"
#include "postcard/service/PCServiceSettings.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCErrors.h"
#include "postcard/session/PCSessionManager.h"
#include "services/DeviceFacts.h"

#include <algorithm>

namespace {

constexpr const char* kHelloEvent = "EVENT_onHello";

void logHelloEvent(const char* result)
{
    PCAnalyticsLogger::logEvent(kHelloEvent, fnd::Value::dictionary({{"result", result}}));
}

// One log for every hello of the process: the hellos of the entry, the
// landing screen and each step retry the same request.
const std::shared_ptr<net::RepeatedFailureLog>& helloFailureLog()
{
    static const auto log = std::make_shared<net::RepeatedFailureLog>("Postcard");
    return log;
}

}  // namespace

std::shared_ptr<PCHelloManager> PCHelloManager::managerWithTarget(std::weak_ptr<const void> target, Callback callback)
{
    return std::make_shared<PCHelloManager>(std::move(target), std::move(callback));
}

PCHelloManager::PCHelloManager(std::weak_ptr<const void> target, Callback callback)
    : target_(std::move(target)), callback_(std::move(callback))
{
}

PCHelloManager::~PCHelloManager() { cancel(); }

std::string PCHelloManager::firstVerificationToken(std::string_view deviceIdentifier, std::string_view key)
{
    // Bytes, not text: a zero byte (equal characters) stays in the token.
    const size_t length = std::min(deviceIdentifier.size(), key.size());
    fnd::Data bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(deviceIdentifier[i] ^ key[i]);
    return PCDataUtilities::base64EncodedStringFromData(bytes);
}

fnd::Error PCHelloManager::helloError()
{
    return PCMakeError(kPCCardApiHelloErrorDomain, kPCCardApiHelloErrorCode, "We're Sorry",
                       "An error has occurred. Please try your request again.");
}

fnd::Error PCHelloManager::unreachableError()
{
    return PCMakeError(kPCCardApiHelloErrorDomain, kPCCardApiHelloUnreachableErrorCode, "We're Sorry",
                       "The postcard service cannot be reached. Please check your connection and try again later.");
}

bool PCHelloManager::isUnreachableError(const fnd::Error& error)
{
    return error.domain == kPCCardApiHelloErrorDomain && error.code == kPCCardApiHelloUnreachableErrorCode;
}

void PCHelloManager::retrieveHello()
{
    std::optional<std::string> verification = PCSessionManager::sharedVerification();
    if (!verification) {
        auto key = postcardHelloKey();
        if (!key) {
            fnd::log(fnd::format("Postcard hello: %s is not set in %s; the hello fails", kPostcardHelloKeySetting,
                                 "settings.conf"));
            // Reported on the next turn, as a failed request would be.
            fnd::RunLoop::main().post([weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->fail();
            });
            return;
        }
        verification = firstVerificationToken(svc::DeviceFacts::uniqueIdentifier(), *key);
    }
    if (helloModel_)
        helloModel_->cancel();
    helloModel_ = std::make_shared<PCCardApiModel>();
    helloModel_->setDelegate(weak_from_this());
    helloModel_->setRepeatedFailureLog(helloFailureLog());
    helloModel_->retrieveHelloForVerification(verification);
}

bool PCHelloManager::retrieveHelloIfNeeded()
{
    // The callback may drop the caller's reference before this returns.
    auto keepAlive = shared_from_this();
    auto config = PCConfigManager::sharedManager();
    const std::optional<std::string> verification = PCSessionManager::sharedVerification();
    if (verification && config && config->hasRetrievedHello()) {
        finish(verification, std::nullopt);
        return false;
    }
    retrieveHello();
    return true;
}

void PCHelloManager::cancel()
{
    target_.reset();
    callback_ = nullptr;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kRetrySelector);
    dropModel();
}

void PCHelloManager::dropModel()
{
    if (!helloModel_)
        return;
    helloModel_->cancel();
    helloModel_.reset();
}

void PCHelloManager::finish(const std::optional<std::string>& verification, const std::optional<fnd::Error>& error)
{
    auto target = target_.lock();
    if (!target || !callback_)
        return;
    // A copy: the callback may cancel this manager or drop it.
    auto keepAlive = shared_from_this();
    Callback callback = callback_;
    callback(verification, error);
}

void PCHelloManager::priceStep(const fnd::Value& reply)
{
    if (auto config = PCConfigManager::sharedManager()) {
        config->updatePrice(reply["price"]);
        config->updatePriceInternational(reply["price_international"]);
        config->setHasRetrievedHello(true);
    }
    dropModel();
}

void PCHelloManager::fail(fnd::Error error)
{
    if (auto config = PCConfigManager::sharedManager())
        config->setHasRetrievedHello(false);
    dropModel();
    finish(std::nullopt, error);
}

void PCHelloManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    if (&model != helloModel_.get())
        return;
    serviceAnswered_ = true;
    const fnd::Value reply = model.data().value_or(fnd::Value());
    if (!PCCardApiModel::isReadableReply(reply)) {
        APIModelDidFinish(model, requestType, std::nullopt);
        return;
    }
    auto session = PCSessionManager::sharedManager();
    if (reply["reference"].string() == "APPKEY_INVALID")
        fnd::NotificationCenter::defaultCenter().post(std::string(PCHelloManagerDidReceiveInvalidAppKeyNotification));
    if (reply["action"].string() == "askforaccount" && session)
        session->updateCardApiAuthentication(false);
    if (reply["action"].string() == "resetandretry" && helloCount_ < kMaximumRetries) {
        logHelloEvent("resetandretry");
        if (session) {
            session->updateCardApiAuthentication(false);
            session->updateVerification(std::nullopt);
        }
        dropModel();
        ++helloCount_;
        retrieveHello();
        return;
    }
    const fnd::Value& verification = reply["verification"];
    if (verification.isString() && !verification.string().empty()) {
        const std::string issued = verification.string();
        if (session)
            session->updateVerification(issued);
        priceStep(reply);
        finish(issued, std::nullopt);
    } else if (reply["result"].string() == "ok") {
        priceStep(reply);
        finish(PCSessionManager::sharedVerification(), std::nullopt);
    } else {
        logHelloEvent("error");
        fail();
    }
}

void PCHelloManager::APIModelDidFinish(PCAPIModel& model, int, const std::optional<fnd::Error>& /*error*/)
{
    if (&model != helloModel_.get())
        return;
    // A request broken after it went out, or a reply that does not decode,
    // reached the service; one refused before it went out did not.
    if (model.answerLostAfterSending())
        serviceAnswered_ = true;
    logHelloEvent("failed");
    dropModel();
    // A service that nothing of this manager has reached (refused, no
    // address, no trusted peer) is down: asking again in a moment would only
    // keep the user waiting for the same answer, so it is told at once.
    if (!serviceAnswered_) {
        fail(unreachableError());
        return;
    }
    if (helloCount_ >= kMaximumRetries) {
        fail(helloError());
        return;
    }
    // A service that broke an answer may be busy for a moment: each retry
    // waits twice as long as the one before.
    const double delay = kFirstRetryDelay * double(1 << helloCount_);
    ++helloCount_;
    fnd::RunLoop::main().performAfterDelay(
        delay, weak_from_this(), [](PCHelloManager& manager) { manager.retrieveHello(); }, kRetrySelector);
}
