#pragma once

#include "support/loopback/LoopbackServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake Flickr web API (tests/fixtures/webclient/fake_flickr.py) on a
// loopback port over HTTPS with the test CA's leaf, reached by address.
// Starting it writes the settings file: the CA (`network_ca_file`), the
// three endpoints and the application's key pair (`flickr_api_key`,
// `flickr_shared_secret`). It checks every signature; stopped by process id
// when the object goes.
class FlickrFakeService {
public:
    static constexpr const char* kAPIKey = "9a0554259914a86fb9e7eb014e4e5d52";
    static constexpr const char* kSharedSecret = "000005fab4534d05";
    // The token and user name the frob "good" gets.
    static constexpr const char* kToken = "T";
    static constexpr const char* kUserName = "U";

    static std::unique_ptr<FlickrFakeService> start();

    // "https://127.0.0.1:<port>".
    std::string root() const;
    // What start() wrote to the settings file, for a test that adds to it.
    const std::string& settings() const { return settings_; }

    // Where the sign-in page sends the browser (a 302).
    void setCallback(const std::string& url) const;
    // The query of each sign-in page request, as fields.
    std::vector<std::map<std::string, std::string>> signInQueries() const;
    // The last upload's body and its "Content-Type: ..." and "Content-Length: ..." lines.
    std::string uploadBody() const;
    std::string uploadFields() const;
    // The upload titled "slow" waits until released.
    bool isHoldingAReply() const;
    void releaseReplies() const;

    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    std::string folder_;
    std::string settings_;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace testing_support
