#pragma once

#include "webclient/OCCall.h"
#include "webclient/OCConsumer.h"
#include "webclient/OCProblem.h"
#include "webclient/OCRequestParameter.h"
#include "webclient/OCToken.h"

#include "foundation/Error.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OCTokenManager;

// What the token manager asks of its delegate. The two failure messages
// answer YES to drop the call from the queue.
class OCTokenManagerDelegate {
public:
    virtual ~OCTokenManagerDelegate() = default;
    virtual bool tokenManager(OCTokenManager& manager, OCCall& call, const std::optional<fnd::Error>& error) = 0;
    virtual bool tokenManager(OCTokenManager& manager, OCCall& call, const OCProblem& problem) = 0;
    // NO forbids starting a new authorisation.
    virtual bool tokenManagerNeedsToken(OCTokenManager& /*manager*/) { return true; }
};

// A queue of signed calls that gets, stores, exchanges and renews its
// tokens by itself before running them: a request token, the user's
// authorisation in the system browser, an access token, renewal through the
// session handle, a repeat after a used nonce. Calls run one at a time, in
// order; each answer goes to the call's own delegate, or else to the
// manager's. Tokens are stored in the user defaults under the provider
// oauthBase and the prefixes "access:" and "request:" followed by the realm.
// Main thread (the authorisation page opens through the application).
class OCTokenManager : public OCCallDelegate, public std::enable_shared_from_this<OCTokenManager> {
public:
    // Sent to the call's delegate (or the manager's) with the answer's body.
    using FinishedSelector = std::function<void(OCTokenManagerDelegate&, const std::string& body)>;
    // Repeats of a call refused for a used nonce, in a row, before the
    // delegate is asked: a service that keeps refusing is not hammered.
    static constexpr int kMaxNonceRepeats = 3;

    static std::shared_ptr<OCTokenManager> create();
    // oauthBase ends in "/": "request_token", "authorize" and "access_token"
    // are appended to it.
    static std::shared_ptr<OCTokenManager> create(std::optional<OCConsumer> consumer, std::optional<OCToken> token,
                                                  std::string oauthBase, std::string realm, std::string callback,
                                                  std::weak_ptr<OCTokenManagerDelegate> delegate);

    void fetchData(const std::string& url, const std::string& method, const std::vector<OCRequestParameter>& parameters,
                   const OCCall::Files& files, FinishedSelector finished,
                   std::weak_ptr<OCTokenManagerDelegate> delegate);
    void fetchData(const std::string& url, const std::string& method, const std::vector<OCRequestParameter>& parameters,
                   const OCCall::Files& files, FinishedSelector finished);
    void fetchData(const std::string& url, const std::string& method, const std::vector<OCRequestParameter>& parameters,
                   FinishedSelector finished);
    void fetchData(const std::string& url, const std::vector<OCRequestParameter>& parameters,
                   const OCCall::Files& files, FinishedSelector finished);
    void fetchData(const std::string& url, FinishedSelector finished);

    // The service's authorisation callback named this request token.
    void authorizedToken(const std::string& key);

    void requestToken();
    void exchangeToken();
    void renewToken();
    void setAccessToken(std::optional<OCToken> token);
    void deleteSavedRequestToken();
    void dispatch();
    void performCall(const std::shared_ptr<OCCall>& call);
    void callFinished(OCCall& call, const std::string& body);
    void requestTokenReceived(OCCall& call, const std::string& body);

    void enqueue(std::shared_ptr<OCCall> call, FinishedSelector selector);
    void dequeue(const OCCall& call);
    // The first waiting call.
    std::shared_ptr<OCCall> queue() const;
    FinishedSelector getSelector(const OCCall& call) const;

    const std::optional<OCToken>& accessToken() const { return acToken_; }
    const std::optional<OCToken>& requestTokenInUse() const { return reqToken_; }

    // OCCallDelegate
    void call(OCCall& call, const std::optional<fnd::Error>& error) override;
    void call(OCCall& call, const OCProblem& problem) override;

private:
    OCTokenManager() = default;
    enum class TokenStep { None, RequestToken, AccessToken };

    std::string accessPrefix() const { return "access:" + realm_; }
    std::string requestPrefix() const { return "request:" + realm_; }
    void startTokenStep(TokenStep step, const std::string& endpoint, const std::optional<OCToken>& token);
    void accessTokenReceived(OCCall& call, const std::string& body);
    void tokenStepAnswered();
    // Clears the in-flight mark; true when it was set.
    void finishDispatching();
    // Drops a call from the queue after the delegate said so.
    void giveUp(OCCall& call, bool drop);
    bool isQueued(const OCCall& call) const;

    std::optional<OCConsumer> consumer_;
    std::optional<OCToken> acToken_;
    std::optional<OCToken> reqToken_;
    std::optional<OCToken> initialToken_;
    std::string authorizedTokenKey_;
    std::string oauthBase_;
    std::string realm_;
    std::string callback_;
    std::weak_ptr<OCTokenManagerDelegate> delegate_;

    mutable std::mutex queueLock_;  // calls_, selectors_, delegates_
    std::deque<std::shared_ptr<OCCall>> calls_;
    std::deque<FinishedSelector> selectors_;
    std::map<std::string, std::weak_ptr<OCTokenManagerDelegate>> delegates_;  // by the call's "%p"

    std::mutex dispatchLock_;  // isDispatching_
    bool isDispatching_ = false;

    // The request-token or access-token call in flight, kept until its
    // answer has been handled.
    std::shared_ptr<OCCall> tokenStepCall_;
    TokenStep tokenStep_ = TokenStep::None;
    int nonceRepeats_ = 0;
};
