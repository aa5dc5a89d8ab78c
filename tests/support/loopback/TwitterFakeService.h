#pragma once

#include "support/loopback/LoopbackServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake Twitter sign-in service (fake_twitter.py) on a loopback port,
// over HTTPS with the test CA's leaf (for localhost and 127.0.0.1). Starting
// it trusts the test CA (`network_ca_file`) and points the settings at it:
// `twitter_signin_host`, which the HTTP engine reaches, by the name
// "localhost"; `twitter_api_host`, whose page the web view loads, by address,
// since WebKit resolves names itself and "localhost" also gives it ::1, where
// nothing listens and the certificate exception it was granted then does not
// hold. It recomputes every signature; stopped by process id when the object
// goes. Beside it listens the image host of the photo uploads, over HTTP.
class TwitterFakeService {
public:
    static constexpr const char* kConsumerKey = "kestrovaConsumerKey21";
    static constexpr const char* kConsumerSecret = "kestrova+consumer&secret/41";
    static constexpr const char* kRequestToken = "RT";
    static constexpr const char* kRequestTokenSecret = "RTS";
    static constexpr const char* kAccessToken = "AT";
    static constexpr const char* kAccessTokenSecret = "ATS";
    static constexpr const char* kPIN = "7731049";
    static constexpr const char* kUserID = "42";
    static constexpr const char* kScreenName = "kestrova_fan";
    // The image host's API key, and the link it answers for a photo.
    static constexpr const char* kImageHostKey = "0123456789abcdef0123456789abcdef";
    static constexpr const char* kPhotoLink = "http://pic.kestrova.test/p/1";

    static std::unique_ptr<TwitterFakeService> start();

    // "localhost:<port>".
    std::string host() const;
    int port() const { return port_; }
    // The plain-HTTP image host, "127.0.0.1:<port>" (setting `twitter_image_host`).
    std::string imageHost() const;
    // What start() wrote to the settings file (the hosts above, the web host
    // as the API host, the consumer pair and the image host's key), for a
    // test that adds to it.
    const std::string& settings() const { return settings_; }

    // One request as the service saw it.
    struct Request {
        std::string method, path, query;
        int status = 0;
        std::map<std::string, std::string> oauth;  // the Authorization header's fields
        std::string body;                          // a form body as sent
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;

    // The next signed call is answered with this status and body (an HTML
    // page when none is given).
    void failNextCall(int status, const std::string& body = {}) const;
    // Follow calls are refused (403) from now on.
    void refuseFollows() const;
    // Text added (after "&") to the next token reply.
    void addToNextReply(const std::string& fields) const;
    // Token replies, status updates and photo uploads wait while held, until released.
    void holdReplies() const;
    void releaseReplies() const;
    // Whether a reply has started waiting.
    bool isHoldingAReply() const;
    // The image host's answer to the next photo upload (see fake_twitter.py).
    void setNextImageReply(const std::string& mode) const;
    // The last photo upload's body, and its Content-Type and two echo header
    // fields by name.
    std::string uploadBody() const;
    std::map<std::string, std::string> uploadHeaders() const;

    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    int imagePort_ = 0;
    std::string folder_;
    std::string settings_;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace testing_support
