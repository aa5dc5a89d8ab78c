#pragma once

#include "support/loopback/LoopbackServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake Tumblr service (fake_tumblr.py) on one loopback port: its four
// signed calls over plain HTTP, its authorisation page over HTTPS with the
// test CA's leaf (both by address, since WebKit resolves names itself).
// Starting it trusts the test CA (`network_ca_file`) and writes the
// settings: both hosts, the consumer pair, the blog domain and a short
// request time-out. It recomputes every signature; stopped by process id
// when the object goes.
class TumblrFakeService {
public:
    static constexpr const char* kConsumerKey = "kestrovaTumblrConsumerKey";
    static constexpr const char* kConsumerSecret = "kestrova+tumblr&secret/50";
    static constexpr const char* kRequestToken = "rq-tok-41";
    static constexpr const char* kRequestTokenSecret = "rq-sec-52";
    static constexpr const char* kAccessToken = "ac-tok-63";
    static constexpr const char* kAccessTokenSecret = "ac-sec-74";
    static constexpr const char* kVerifier = "vrf-7f3a9";
    static constexpr const char* kUserName = "kestrova_fan";
    static constexpr const char* kBlogDomain = "tumblr.com";
    static constexpr double kRequestTimeout = 2;

    static std::unique_ptr<TumblrFakeService> start();

    // "127.0.0.1:<port>".
    std::string host() const;
    int port() const { return port_; }
    // What start() wrote to the settings file, for a test that adds to it.
    const std::string& settings() const { return settings_; }

    // One request as the service saw it.
    struct Request {
        std::string method, path, query;
        int status = 0;
        std::map<std::string, std::string> oauth;   // the Authorization header's fields
        std::string signedFields;                   // the names the signature covered, comma-separated
        std::map<std::string, std::string> fields;  // the text fields received
        std::string files;                          // name|filename|type|size, comma-separated
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;

    // The next signed call: "401", "500", "reset" or "stall" (see
    // fake_tumblr.py); with a path, the next request to that path only (the
    // authorisation page's too).
    void failNextCall(const std::string& fate, const std::string& path = "") const;
    // The user-information reply's body.
    void setUserInfo(const std::string& json) const;
    // Where the authorisation page sends the browser, once.
    void setCallback(const std::string& url) const;
    // The last photo posted.
    std::string photo() const;

    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    std::string folder_;
    std::string settings_;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace testing_support
