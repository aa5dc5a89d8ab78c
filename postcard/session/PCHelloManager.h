#pragma once

#include "foundation/Error.h"
#include "postcard/session/PCCardApiModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Posted (object none) when the service rejects the application key.
inline constexpr std::string_view PCHelloManagerDidReceiveInvalidAppKeyNotification =
    "PCHelloManagerDidReceiveInvalidAppKeyNotification";
inline constexpr const char* kPCCardApiHelloErrorDomain = "PCCardApiHelloErrorDomain";
inline constexpr int kPCCardApiHelloErrorCode = 100;
// The service could not be reached: every request failed before it went
// out (no address, no connection, no trusted peer).
inline constexpr int kPCCardApiHelloUnreachableErrorCode = 101;

// The hello handshake: obtains the verification every later request
// carries, learns the prices and follows the service's instructions (sign
// out, reset and retry, invalid key). At most four requests (the first and
// three retries, whatever failed) before the failure is reported. A retry
// the service asked for ("resetandretry") goes at once; one after a request
// whose answer was lost on the way waits, longer each time
// (kFirstRetryDelay, doubled), on the main loop's clock. A request that
// reached nothing, while no earlier one of the manager reached the service,
// is reported at once as the service being unreachable, without a retry. Failures are logged once per kind for all hellos of the
// process (a later one only when its cause changes). Main thread; made with
// managerWithTarget.
class PCHelloManager : public PCAPIModelDelegate, public std::enable_shared_from_this<PCHelloManager> {
public:
    // (verification, none) on success, (none, the hello error) on failure.
    using Callback =
        std::function<void(const std::optional<std::string>& verification, const std::optional<fnd::Error>& error)>;

    // The callback runs only while `target` lives; the manager does not keep it.
    static std::shared_ptr<PCHelloManager> managerWithTarget(std::weak_ptr<const void> target, Callback callback);

    // Always sends a hello.
    void retrieveHello();
    // With a stored verification and a hello that succeeded in this run,
    // calls back at once and answers NO; otherwise sends a hello and answers
    // YES. The caller may drop the manager in that callback.
    bool retrieveHelloIfNeeded();
    // Nothing more reaches the target; the running request stops.
    void cancel();
    int helloCount() const { return helloCount_; }

    // The token a device without a verification introduces itself with: each
    // byte of the device id combined by exclusive or with the key's byte at
    // the same position (as far as the shorter goes), in Base64.
    static std::string firstVerificationToken(std::string_view deviceIdentifier, std::string_view key);
    // "We're Sorry" / "An error has occurred. Please try your request again."
    static fnd::Error helloError();
    // "We're Sorry" / "The postcard service cannot be reached. ...": the
    // failure when no request reached the service at all.
    static fnd::Error unreachableError();
    static bool isUnreachableError(const fnd::Error& error);

    static constexpr double kFirstRetryDelay = 0.5;

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCHelloManager(std::weak_ptr<const void> target, Callback callback);
    ~PCHelloManager() override;

private:
    static constexpr int kMaximumRetries = 3;
    static constexpr const char* kRetrySelector = "retryHello";

    void priceStep(const fnd::Value& reply);
    void fail(fnd::Error error = helloError());
    void finish(const std::optional<std::string>& verification, const std::optional<fnd::Error>& error);
    void dropModel();

    int helloCount_ = 0;
    std::weak_ptr<const void> target_;
    Callback callback_;
    std::shared_ptr<PCCardApiModel> helloModel_;
    // Whether some request of this manager reached the service.
    bool serviceAnswered_ = false;
};
