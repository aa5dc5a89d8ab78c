#pragma once

#include "support/loopback/LoopbackServer.h"

#include "foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake postcard service (fake_postcard.py) on a loopback port, over
// HTTPS with the test CA's leaf. Starting it trusts the test CA
// (`network_ca_file`), points `postcard_api_host` and `postcard_analytics_url`
// at it, sets `postcard_hello_key` and `postcard_application_key` (the one key
// its hello takes) and writes the test device id. Paths answer
// as the service does (fake_postcard.py) unless replies were scripted for
// them; every request is recorded as the service read it, analytics events in
// a log of their own. Stopped by process id when the object goes.
class PostcardFakeService {
public:
    // The device id and hello key the fake expects a first token from.
    static constexpr const char* kDeviceIdentifier = "5f2b3a9c0d1e4f6a7b8c9d0e1f2a3b4c5d6e7f80";
    static constexpr const char* kHelloKey = "5aB0cD1eF2gH3iJ4kL5mN6oP7qR8sT9uV0wX1yZ2aB3cD4eF5g";
    // The application key the fake's hello takes; any other gets "APPKEY_INVALID".
    static constexpr const char* kApplicationKey = "K3STROVA0APPLICATION0KEY0FOR0THE0TESTS0";
    // What the fake hands out for a first token, and the account it knows.
    static constexpr const char* kIssuedVerification = "fake-verification-0001";
    static constexpr const char* kKnownEmail = "known@example.com";
    static constexpr const char* kPassword = "correct horse battery";

    static std::unique_ptr<PostcardFakeService> start();
    // Settings with everything Postcard needs before it opens, the key
    // given, and no service behind the host (a closed loopback port): for
    // tests of the client's screens, which need no reply.
    static std::string settingsWithoutService(const std::string& applicationKey);

    // "127.0.0.1:<port>".
    std::string host() const;
    // The settings the service's start wrote, to write again after a test changed them.
    std::string settingsText() const;

    // One scripted reply, taken by the next request to its path.
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // "", "close", "reset", "hold", "cut", "huge" (20 MiB) or "redirect".
        std::string fault;
        double delay = 0;
        std::string location;  // the redirect's path
    };
    void enqueue(const std::string& path, const Reply& reply) const;
    void enqueueJSON(const std::string& path, const std::string& json, int status = 200) const;
    void enqueueFault(const std::string& path, const std::string& fault, const std::string& location = {}) const;
    // Drops the path's scripted replies no request has taken yet: the
    // service answers it as it does unscripted again (it "recovers").
    void dropScripted(const std::string& path) const;
    // Held replies: one goes on per release, or all.
    void releaseOne() const;
    void releaseAll() const;

    // One request as the service read it.
    struct Request {
        std::string method, path, query;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::map<std::string, std::string> form;   // a form body's fields
        std::map<std::string, std::string> parts;  // a multipart body's text parts
        std::map<std::string, std::string> files;  // its file parts: "filename;content type;size"
        // The request line's target as sent: the path, and the query after a
        // "?" when there is one ("/countries?" keeps its "?").
        std::string target;
        std::string header(const std::string& name) const;  // "" when absent
        // The form's or the multipart body's fields.
        const std::map<std::string, std::string>& fields() const { return parts.empty() ? form : parts; }
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    // The analytics events ("/create"), in order.
    std::vector<Request> events() const;
    // The size in pixels of each JPEG /photo read, in order: "1800x1200".
    std::vector<std::string> uploadedPhotoSizes() const;

    // Scripts the next /billing/info reply: no credits to pay with and no
    // card on file, so the order is paid by a new card (unscripted, the
    // account's credits cover it).
    void enqueueBillingNeedingACard() const;

    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    std::string folder_;
    std::unique_ptr<ServerProcess> process_;
    mutable int scripted_ = 0;
};

}  // namespace testing_support
