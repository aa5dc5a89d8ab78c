#pragma once

#include "support/loopback/LoopbackServer.h"

#include "webclient/OCDataFetcher.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oa_fake_service {

inline constexpr const char* kConsumerKey = "kestrova-consumer";
inline constexpr const char* kConsumerSecret = "c&s%cret";

// The fake OAuth service of tests/fixtures/webclient/oauth_service.py on a
// loopback port, over HTTPS with the test CA's leaf for 127.0.0.1; the CA is
// made trusted (setting network_ca_file) when it starts. Stopped by process
// id when the object goes.
class OAFakeService {
public:
    static std::unique_ptr<OAFakeService> start();

    // "https://127.0.0.1:<port>/" and what follows.
    std::string url(const std::string& path) const;
    std::string oauthBase() const { return url("oauth/"); }
    // The next protected calls are refused with these problems, in order.
    void refuseNextCalls(const std::vector<std::string>& problems) const;
    // Every request so far, oldest first, as the service logged it (method,
    // path, query, oauth, status, problem, signed_fields, renewed, callback).
    std::vector<fnd::Value> requests() const;
    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    std::string folder_;
    std::unique_ptr<testing_support::ServerProcess> process_;
};

// A fetch delegate that keeps what it was told.
class FetchRecorder {
public:
    void didFinish(const OCDataFetcher::Ticket& outcome, const fnd::Data& bytes)
    {
        ticket = outcome;
        data = bytes;
        finished = true;
    }
    void didFail(const OCDataFetcher::Ticket& outcome, const fnd::Error& failure)
    {
        ticket = outcome;
        error = failure;
        failed = true;
    }
    bool ended() const { return finished || failed; }

    OCDataFetcher::Ticket ticket;
    fnd::Data data;
    std::optional<fnd::Error> error;
    bool finished = false;
    bool failed = false;
};

// Fetches the request with a new fetcher (prepared again unless told not
// to) and turns the run loop until it ended.
std::shared_ptr<FetchRecorder> fetch(const std::shared_ptr<OCMutableURLRequest>& request, bool prepare = true);

fnd::URL urlOf(const std::string& text);

// A request of the test consumer.
std::shared_ptr<OCMutableURLRequest> signedRequest(const std::string& url, const std::string& method,
                                                   std::optional<OCToken> token = std::nullopt);

// What a browser shown the authorisation page is sent on to: the Location
// of the page's redirect ("" when there is none).
std::string followAuthorisation(const std::string& pageURL);

// The value of `name` in a URL's query ("" when absent).
std::string queryValue(const std::string& url, const std::string& name);

// A request token, authorised through the page (callback
// "kestrova-test://signed-in") and exchanged with its verifier for the
// access token this returns.
OCToken signIn(const OAFakeService& service);

}  // namespace oa_fake_service
