#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCKeyValueObserving.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PCAvatarManager;
class PCOrderManager;
class PCPhotoManager;

inline constexpr const char* kPCOrderErrorDomain = "PCOrderErrorDomain";
// The postcard request went out and its answer was lost.
inline constexpr int kPCOrderMayHaveBeenPlacedError = 103;

// Posted, the manager as its object, when the billing information could not
// be fetched: each recipient list listens to its own order only.
inline constexpr std::string_view PCOrderManagerDidFailRetrievingBillingInfoNotification =
    "PCOrderManagerDidFailRetrievingBillingInfoNotification";

// The order screen. A delegate that keeps a default hears nothing of it (a
// failure then leaves the order stopped without a report).
class PCOrderManagerDelegate {
public:
    virtual ~PCOrderManagerDelegate() = default;
    // "ccnum", "expiry", "cvv" and "zip"; null pays without a card.
    virtual fnd::Value creditCardInformationForCurrentOrder(PCOrderManager& /*manager*/) { return {}; }
    virtual void orderManagerDidProcessOrder(PCOrderManager& /*manager*/) {}
    virtual void orderManagerDidFail(PCOrderManager& /*manager*/, const fnd::Error& /*error*/) {}
};

// Places the order: before the order screen, the account's billing
// situation for the chosen recipients; then, in order, the print photo's and
// the selected profile photo's service references (at most two uploads
// each), the payment (credits, or a card through the service) and the
// postcard itself, ending in one delegate message. A payment that went
// through is not asked for again when the order is started anew. Main
// thread; made by init. "billingInfo" is observable: the recipient list goes
// on when the reply arrives.
class PCOrderManager : public PCAPIModelDelegate,
                       public PCKeyValueObservable,
                       public std::enable_shared_from_this<PCOrderManager> {
public:
    // Uses the shared photo and profile photo managers of this moment.
    static std::shared_ptr<PCOrderManager> init();

    std::weak_ptr<PCOrderManagerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PCOrderManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Address dictionaries.
    const fnd::Value& recipients() const { return recipients_; }
    void setRecipients(fnd::Value recipients) { recipients_ = std::move(recipients); }
    // The last /billing/info reply, or null.
    const fnd::Value& billingInfo() const { return billingInfo_; }

    void retrieveAccountOrderInformation();
    // {"items": [{"product_id": 3, "international_count": i, "total_count": n}]}.
    fnd::Value dictionaryRepresentationOfOrder() const;

    bool hasBillingInfo() const;
    // An absent value (or no billing information) counts as nothing needed;
    // a value that is neither a number nor numeric text counts as needing,
    // so that a malformed reply never skips the payment.
    bool hasEnoughCredits() const;
    int numberOfCredits() const;
    int numberOfCreditsUsed() const;
    std::string creditCardStringRepresentation() const;
    bool hasAvatar() const { return avatarRef_.has_value(); }
    size_t numberOfRecipients() const { return recipients_.isArray() ? recipients_.count() : 0; }
    fnd::Value recipientAtIndex(size_t index) const;
    std::string stringRepresentationOfTotal(bool withSymbol) const;
    std::string stringRepresentationOfPrice(bool withSymbol) const;

    void clearOrderProcessData();
    void beginOrderProcess();
    // Whether this card (photo, profile photo, message, recipients) was
    // ordered before and the order request went out but its answer was
    // lost: it may have been placed, and ordering it again asks first.
    bool mayHaveBeenOrderedAlready() const;

    void _proceedToNextStep();
    void _processPayment();
    void _sendPostcard();
    void _showErrorFromOrder(const fnd::Value& reply, int code);

    fnd::Value valueForObservedKey(std::string_view key) const override;

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCOrderManager(std::shared_ptr<PCPhotoManager> photoManager, std::shared_ptr<PCAvatarManager> avatarManager);
    ~PCOrderManager() override;

private:
    void observeManagers();
    // Sets the billing information and tells its observers.
    void setBillingInfo(fnd::Value billingInfo);
    void photoReferenceStep();
    void avatarReferenceStep();
    void photoReferencesChanged();
    void avatarsChanged(const PCKeyValueChange& change);
    // What makes two orders the same card.
    fnd::Value cardOfOrder() const;
    void fail(int code, std::string title, std::string reason);
    void failWithDefaultTexts(int code);
    std::shared_ptr<PCCardApiModel> makeModel();

    std::weak_ptr<PCOrderManagerDelegate> delegate_;
    fnd::Value recipients_;
    fnd::Value billingInfo_;
    bool didProcessCredits_ = false;
    bool waitingForPhotoRef_ = false;
    bool waitingForAvatarRef_ = false;
    int photoErrorCount_ = 0;
    int avatarErrorCount_ = 0;
    std::optional<std::string> photoRef_;
    std::optional<std::string> avatarRef_;
    // The card of the last order whose outcome is unknown.
    std::optional<fnd::Value> unconfirmedCard_;
    std::shared_ptr<PCCardApiModel> billingModel_;
    std::shared_ptr<PCCardApiModel> orderModel_;
    const std::shared_ptr<PCPhotoManager> photoManager_;
    const std::shared_ptr<PCAvatarManager> avatarManager_;
    PCKeyValueObservable::Registration photoObservation_;
    PCKeyValueObservable::Registration avatarObservation_;
};
