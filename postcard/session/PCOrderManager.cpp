#include "postcard/session/PCOrderManager.h"

#include "foundation/NotificationCenter.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCCurrencyFormatter.h"
#include "postcard/session/PCErrors.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int kPostcardProductIdentifier = 3;
constexpr const char* kBillingInfoKey = "billingInfo";
constexpr const char* kSorryTitle = "We're Sorry";
constexpr const char* kCorrectionsTitle = "Correction(s) Needed";
constexpr const char* kDefaultReason = "An error has occurred. Please try again.";

bool isAccepted(const fnd::Value& reply)
{
    return PCCardApiModel::isReadableReply(reply) && reply["result"].string() == "ok";
}

// A number, or text that is a whole decimal number; nothing for anything else.
std::optional<double> numberIn(const fnd::Value& value)
{
    if (value.isNumber())
        return value.doubleValue();
    if (!value.isString() || value.string().empty())
        return std::nullopt;
    const std::string& text = value.string();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() ? std::optional(number) : std::nullopt;
}

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::shared_ptr<PCOrderManager> PCOrderManager::init()
{
    auto manager = std::make_shared<PCOrderManager>(PCPhotoManager::sharedManager(), PCAvatarManager::sharedManager());
    manager->observeManagers();
    return manager;
}

PCOrderManager::PCOrderManager(std::shared_ptr<PCPhotoManager> photoManager,
                               std::shared_ptr<PCAvatarManager> avatarManager)
    : photoManager_(std::move(photoManager)), avatarManager_(std::move(avatarManager))
{
}

PCOrderManager::~PCOrderManager()
{
    photoObservation_.reset();
    avatarObservation_.reset();
    if (billingModel_)
        billingModel_->cancel();
    if (orderModel_)
        orderModel_->cancel();
}

void PCOrderManager::observeManagers()
{
    std::weak_ptr<PCOrderManager> weak = weak_from_this();
    if (photoManager_)
        photoObservation_ =
            photoManager_->addObserver("photoReferences", PCKeyValueObservable::New, [weak](auto, const auto& change) {
                if (auto self = weak.lock(); self && !change.newValue.isNull())
                    self->photoReferencesChanged();
            });
    if (avatarManager_)
        avatarObservation_ =
            avatarManager_->addObserver("avatars", PCKeyValueObservable::New, [weak](auto, const auto& change) {
                if (auto self = weak.lock(); self && !change.newValue.isNull())
                    self->avatarsChanged(change);
            });
}

fnd::Value PCOrderManager::valueForObservedKey(std::string_view key) const
{
    return key == kBillingInfoKey ? billingInfo_ : fnd::Value();
}

void PCOrderManager::setBillingInfo(fnd::Value billingInfo)
{
    billingInfo_ = std::move(billingInfo);
    didChangeValueForKey(kBillingInfoKey);
}

std::shared_ptr<PCCardApiModel> PCOrderManager::makeModel()
{
    auto model = std::make_shared<PCCardApiModel>();
    model->setDelegate(weak_from_this());
    return model;
}

void PCOrderManager::retrieveAccountOrderInformation()
{
    if (billingModel_)
        billingModel_->cancel();
    setBillingInfo({});
    billingModel_ = makeModel();
    billingModel_->billingInfo(dictionaryRepresentationOfOrder(), PCSessionManager::sharedVerification());
}

fnd::Value PCOrderManager::dictionaryRepresentationOfOrder() const
{
    int international = 0;
    for (size_t i = 0; i < numberOfRecipients(); ++i) {
        const fnd::Value& country = recipients_[i]["country"];
        if (country.isString() && !country.string().empty() && lowercased(country.string()) != "united states")
            ++international;
    }
    fnd::Value item = fnd::Value::dictionary({{"product_id", kPostcardProductIdentifier},
                                              {"international_count", international},
                                              {"total_count", static_cast<int>(numberOfRecipients())}});
    return fnd::Value::dictionary({{"items", fnd::Value::array({std::move(item)})}});
}

bool PCOrderManager::hasBillingInfo() const
{
    const fnd::Value& have = billingInfo_["have_billinginfo"];
    return billingInfo_["result"].string() == "ok" && (have.isNumber() || have.isString()) && have.boolValue();
}

bool PCOrderManager::hasEnoughCredits() const
{
    if (!billingInfo_.isDictionary() || !billingInfo_.contains("credits_needed_to_buy"))
        return true;
    const auto needed = numberIn(billingInfo_["credits_needed_to_buy"]);
    return needed && *needed == 0;
}

int PCOrderManager::numberOfCredits() const { return billingInfo_["credits_remain"].intValue(); }

int PCOrderManager::numberOfCreditsUsed() const { return billingInfo_["credits_used"].intValue(); }

std::string PCOrderManager::creditCardStringRepresentation() const
{
    return hasBillingInfo() ? billingInfo_["lastfour"].string() : std::string();
}

fnd::Value PCOrderManager::recipientAtIndex(size_t index) const
{
    return index < numberOfRecipients() ? recipients_[index] : fnd::Value();
}

std::string PCOrderManager::stringRepresentationOfTotal(bool withSymbol) const
{
    return PCCurrencyFormatter::stringFromDollars(billingInfo_["cost_of_needed_credits"].floatValue(), withSymbol);
}

std::string PCOrderManager::stringRepresentationOfPrice(bool withSymbol) const
{
    const auto config = PCConfigManager::sharedManager();
    return PCCurrencyFormatter::stringFromDollars(config ? config->price() : PCConfigManager::kDefaultPrice,
                                                  withSymbol);
}

void PCOrderManager::clearOrderProcessData()
{
    didProcessCredits_ = false;
    recipients_ = {};
    setBillingInfo({});
    if (orderModel_)
        orderModel_->cancel();
    orderModel_.reset();
}

void PCOrderManager::beginOrderProcess()
{
    waitingForPhotoRef_ = false;
    waitingForAvatarRef_ = false;
    photoErrorCount_ = 0;
    avatarErrorCount_ = 0;
    photoRef_ = photoManager_ ? photoManager_->firstPhotoReference() : std::nullopt;
    avatarRef_ = avatarManager_ ? avatarManager_->avatarReferenceForSelectedIdentifier() : std::nullopt;
    _proceedToNextStep();
}

void PCOrderManager::_proceedToNextStep()
{
    if (!photoRef_)
        photoReferenceStep();
    else if (!avatarRef_ && avatarManager_ && avatarManager_->selectedIdentifier())
        avatarReferenceStep();
    else if (didProcessCredits_)
        _sendPostcard();
    else
        _processPayment();
}

void PCOrderManager::photoReferenceStep()
{
    if (photoErrorCount_ > 1 || !photoManager_) {
        waitingForPhotoRef_ = false;
        fail(100, kSorryTitle, "Your photo could not be uploaded. Please try again.");
        return;
    }
    waitingForPhotoRef_ = true;
    photoManager_->retrieveFirstReferenceIfNeeded();
}

void PCOrderManager::avatarReferenceStep()
{
    if (avatarErrorCount_ > 1) {
        waitingForAvatarRef_ = false;
        fail(101, kSorryTitle, "Your avatar could not be uploaded. Please try again.");
        return;
    }
    waitingForAvatarRef_ = true;
    avatarManager_->retrieveAvatarReferenceForSelectedIdentifierIfNeeded();
}

void PCOrderManager::photoReferencesChanged()
{
    if (!waitingForPhotoRef_)
        return;
    // Heard once per request: a later upload's announcement (a photo
    // replaced meanwhile) must not run the order's steps a second time.
    waitingForPhotoRef_ = false;
    ++photoErrorCount_;
    photoRef_ = photoManager_->firstPhotoReference();
    _proceedToNextStep();
}

void PCOrderManager::avatarsChanged(const PCKeyValueChange& change)
{
    const auto selected = avatarManager_->indexOfSelectedAvatar();
    if (!waitingForAvatarRef_ || !selected ||
        std::find(change.indexes.begin(), change.indexes.end(), *selected) == change.indexes.end())
        return;
    waitingForAvatarRef_ = false;
    ++avatarErrorCount_;
    avatarRef_ = avatarManager_->avatarReferenceForSelectedIdentifier();
    _proceedToNextStep();
}

void PCOrderManager::_processPayment()
{
    if (hasEnoughCredits()) {
        didProcessCredits_ = true;
        _proceedToNextStep();
        return;
    }
    fnd::Value card;
    if (auto delegate = delegate_.lock())
        card = delegate->creditCardInformationForCurrentOrder(*this);
    if (!card.isDictionary())
        card = {};
    orderModel_ = makeModel();
    orderModel_->billingProcess(dictionaryRepresentationOfOrder(), stringRepresentationOfTotal(false), card,
                                PCSessionManager::sharedVerification());
}

void PCOrderManager::_sendPostcard()
{
    fnd::Value postcard = fnd::Value::dictionary({{"count", std::to_string(static_cast<int>(numberOfRecipients()))}});
    if (const auto config = PCConfigManager::sharedManager(); config && config->message())
        postcard.set("message", *config->message());
    if (photoRef_)
        postcard.set("ref", *photoRef_);
    if (avatarRef_)
        postcard.set("profile_photo_ref", *avatarRef_);
    orderModel_ = makeModel();
    orderModel_->sendPostcard(postcard, recipients_.isArray() ? recipients_ : fnd::Value::array(),
                              PCSessionManager::sharedVerification());
}

fnd::Value PCOrderManager::cardOfOrder() const
{
    const auto config = PCConfigManager::sharedManager();
    const std::optional<std::string> message = config ? config->message() : std::nullopt;
    const std::optional<std::string> photo = photoManager_ ? photoManager_->firstPhotoReference() : std::nullopt;
    const std::optional<std::string> avatar =
        avatarManager_ ? avatarManager_->avatarReferenceForSelectedIdentifier() : std::nullopt;
    return fnd::Value::dictionary({{"message", message.value_or("")},
                                   {"ref", photo.value_or("")},
                                   {"profile_photo_ref", avatar.value_or("")},
                                   {"recipients", recipients_}});
}

bool PCOrderManager::mayHaveBeenOrderedAlready() const
{
    return unconfirmedCard_ && *unconfirmedCard_ == cardOfOrder();
}

void PCOrderManager::fail(int code, std::string title, std::string reason)
{
    if (auto delegate = delegate_.lock())
        delegate->orderManagerDidFail(*this,
                                      PCMakeError(kPCOrderErrorDomain, code, std::move(title), std::move(reason)));
}

void PCOrderManager::failWithDefaultTexts(int code) { fail(code, kSorryTitle, kDefaultReason); }

void PCOrderManager::_showErrorFromOrder(const fnd::Value& reply, int code)
{
    const fnd::Value& message = reply["message"];
    if (PCCardApiModel::isReadableReply(reply) && message.isString())
        fail(code, kCorrectionsTitle, message.string());
    else
        failWithDefaultTexts(code);
}

void PCOrderManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    const fnd::Value reply = model.data().value_or(fnd::Value());
    if (&model == billingModel_.get()) {
        if (!PCCardApiModel::isReadableReply(reply)) {
            APIModelDidFinish(model, requestType, std::nullopt);
            return;
        }
        billingModel_.reset();
        setBillingInfo(reply);
        return;
    }
    if (&model != orderModel_.get())
        return;
    std::shared_ptr<PCCardApiModel> finished = std::move(orderModel_);
    if (!isAccepted(reply))
        finished->logFailure("the service refused it (" + PCCardApiModel::refusalOf(reply) + ")");
    if (requestType == PCCardApiRequestBillingProcess) {
        if (isAccepted(reply)) {
            didProcessCredits_ = true;
            _proceedToNextStep();
        } else {
            _showErrorFromOrder(reply, 101);
        }
    } else if (requestType == PCCardApiRequestSendPostcard) {
        if (isAccepted(reply)) {
            unconfirmedCard_.reset();
            if (auto delegate = delegate_.lock())
                delegate->orderManagerDidProcessOrder(*this);
        } else {
            _showErrorFromOrder(reply, 102);
        }
    }
}

void PCOrderManager::APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>&)
{
    if (&model == billingModel_.get()) {
        billingModel_.reset();
        setBillingInfo({});
        fnd::NotificationCenter::defaultCenter().post(
            std::string(PCOrderManagerDidFailRetrievingBillingInfoNotification), this);
        return;
    }
    if (&model != orderModel_.get())
        return;
    std::shared_ptr<PCCardApiModel> finished = std::move(orderModel_);
    if (requestType == PCCardApiRequestSendPostcard && finished->answerLostAfterSending()) {
        unconfirmedCard_ = cardOfOrder();
        fail(kPCOrderMayHaveBeenPlacedError, "Order Not Confirmed",
             "Your order was sent, but its confirmation did not arrive, so it may have been placed. Please check "
             "your e-mail for the order's confirmation before you order this card again.");
        return;
    }
    failWithDefaultTexts(requestType == PCCardApiRequestBillingProcess ? 101 : 102);
}
