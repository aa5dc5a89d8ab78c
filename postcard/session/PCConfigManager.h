#pragma once

#include "foundation/Value.h"
#include "postcard/session/PCSharedManager.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The configuration of one run of the postcard client: the host's
// application key, the prices the last hello gave, whether a hello has
// succeeded in this run, and the message and recipients the host preset.
// Main thread.
class PCConfigManager : public PCSharedManager<PCConfigManager>, public std::enable_shared_from_this<PCConfigManager> {
public:
    static constexpr float kDefaultPrice = 0.99f;
    static constexpr float kDefaultPriceInternational = 1.99f;

    // A new manager, which becomes the shared one.
    static std::shared_ptr<PCConfigManager> initWithApplicationKey(std::string applicationKey);

    const std::string& applicationKey() const { return applicationKey_; }
    float price() const { return price_; }
    float priceInternational() const { return priceInternational_; }
    // A number or numeric text sets the price; anything else is ignored, so
    // an absent or malformed price keeps the one in force.
    void updatePrice(const fnd::Value& price);
    void updatePriceInternational(const fnd::Value& price);

    bool hasRetrievedHello() const { return hasRetrievedHello_; }
    void setHasRetrievedHello(bool retrieved) { hasRetrievedHello_ = retrieved; }

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
    // Shortens the text on a background queue until it fits the card (three
    // characters at a time from its end), then sets it as the message on the
    // main queue.
    void updateMessage(std::string message);
    const fnd::Value& recipients() const { return recipients_; }
    void setRecipients(fnd::Value recipients) { recipients_ = std::move(recipients); }

    // Whether the text fits the card's message box in its lines. Any thread.
    static bool _messageIsUnderLengthConstraints(std::string_view message);
    // `message` less its last three characters (whole code points), or empty
    // when it has fewer.
    static std::string messageByDeletingLastCharacters(std::string message);

    explicit PCConfigManager(std::string applicationKey) : applicationKey_(std::move(applicationKey)) {}

private:
    const std::string applicationKey_;
    float price_ = kDefaultPrice;
    float priceInternational_ = kDefaultPriceInternational;
    bool hasRetrievedHello_ = false;
    std::optional<std::string> message_;
    fnd::Value recipients_;
};
