#include "webclient/OCTokenManager.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "uikit/Application.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cstdio>

namespace {

// A call's entry in the table of per-call delegates: its address.
std::string callAddressKey(const OCCall& call)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<const void*>(&call));
    return text;
}

std::optional<fnd::URL> tokenManagerURL(const std::string& text) { return fnd::URL::parse(text); }

}  // namespace

std::shared_ptr<OCTokenManager> OCTokenManager::create()
{
    return std::shared_ptr<OCTokenManager>(new OCTokenManager());
}

std::shared_ptr<OCTokenManager> OCTokenManager::create(std::optional<OCConsumer> consumer, std::optional<OCToken> token,
                                                       std::string oauthBase, std::string realm, std::string callback,
                                                       std::weak_ptr<OCTokenManagerDelegate> delegate)
{
    auto manager = create();
    manager->consumer_ = std::move(consumer);
    manager->initialToken_ = std::move(token);
    manager->oauthBase_ = std::move(oauthBase);
    manager->realm_ = std::move(realm);
    manager->callback_ = std::move(callback);
    manager->delegate_ = std::move(delegate);
    return manager;
}

// ---- Queueing calls

void OCTokenManager::fetchData(const std::string& url, const std::string& method,
                               const std::vector<OCRequestParameter>& parameters, const OCCall::Files& files,
                               FinishedSelector finished, std::weak_ptr<OCTokenManagerDelegate> delegate)
{
    auto call = OCCall::create(tokenManagerURL(url), method, parameters, files);
    fnd::log("Received request for: " + url);
    enqueue(call, std::move(finished));
    if (!delegate.expired()) {
        std::lock_guard lock(queueLock_);
        delegates_[callAddressKey(*call)] = std::move(delegate);
    }
    dispatch();
}

void OCTokenManager::fetchData(const std::string& url, const std::string& method,
                               const std::vector<OCRequestParameter>& parameters, const OCCall::Files& files,
                               FinishedSelector finished)
{
    fetchData(url, method, parameters, files, std::move(finished), {});
}

void OCTokenManager::fetchData(const std::string& url, const std::string& method,
                               const std::vector<OCRequestParameter>& parameters, FinishedSelector finished)
{
    fetchData(url, method, parameters, {}, std::move(finished), {});
}

void OCTokenManager::fetchData(const std::string& url, const std::vector<OCRequestParameter>& parameters,
                               const OCCall::Files& files, FinishedSelector finished)
{
    fetchData(url, "POST", parameters, files, std::move(finished), {});
}

void OCTokenManager::fetchData(const std::string& url, FinishedSelector finished)
{
    fetchData(url, {}, {}, {}, std::move(finished), {});
}

void OCTokenManager::enqueue(std::shared_ptr<OCCall> call, FinishedSelector selector)
{
    std::lock_guard lock(queueLock_);
    calls_.push_back(std::move(call));
    selectors_.push_back(std::move(selector));
}

void OCTokenManager::dequeue(const OCCall& call)
{
    std::lock_guard lock(queueLock_);
    auto found = std::find_if(calls_.begin(), calls_.end(), [&](const auto& queued) { return queued.get() == &call; });
    if (found == calls_.end())
        return;
    selectors_.erase(selectors_.begin() + (found - calls_.begin()));
    calls_.erase(found);
    delegates_.erase(callAddressKey(call));
}

std::shared_ptr<OCCall> OCTokenManager::queue() const
{
    std::lock_guard lock(queueLock_);
    return calls_.empty() ? nullptr : calls_.front();
}

OCTokenManager::FinishedSelector OCTokenManager::getSelector(const OCCall& call) const
{
    std::lock_guard lock(queueLock_);
    for (size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].get() == &call)
            return selectors_[i];
    return nullptr;
}

bool OCTokenManager::isQueued(const OCCall& call) const { return getSelector(call) != nullptr; }

// ---- Running them

void OCTokenManager::dispatch()
{
    auto first = queue();
    if (!first)
        return;
    {
        std::lock_guard lock(dispatchLock_);
        if (isDispatching_)
            return;
        isDispatching_ = true;
    }
    fnd::log("Started dispatching");
    if (acToken_)
        performCall(first);
    else if (reqToken_)
        exchangeToken();
    else
        requestToken();
}

void OCTokenManager::finishDispatching()
{
    std::lock_guard lock(dispatchLock_);
    isDispatching_ = false;
}

void OCTokenManager::performCall(const std::shared_ptr<OCCall>& call)
{
    fnd::log("Performing call");
    call->perform<OCTokenManager>(consumer_.value_or(OCConsumer({}, {})), acToken_, realm_, shared_from_this(),
                                  &OCTokenManager::callFinished);
}

void OCTokenManager::callFinished(OCCall& call, const std::string& body)
{
    nonceRepeats_ = 0;
    const FinishedSelector selector = getSelector(call);
    std::optional<std::weak_ptr<OCTokenManagerDelegate>> own;
    {
        std::lock_guard lock(queueLock_);
        if (auto found = delegates_.find(callAddressKey(call)); found != delegates_.end()) {
            own = found->second;
            delegates_.erase(found);
        }
    }
    // A call's own delegate that has gone hears nothing; its answer is not
    // handed to the manager's delegate, which did not ask for it.
    auto target = own ? own->lock() : delegate_.lock();
    if (selector && target)
        selector(*target, body);
    finishDispatching();
    dequeue(call);
    dispatch();
}

// ---- Failures

void OCTokenManager::giveUp(OCCall& call, bool drop)
{
    if (drop)
        dequeue(call);
    finishDispatching();
}

void OCTokenManager::call(OCCall& call, const std::optional<fnd::Error>& error)
{
    auto delegate = delegate_.lock();
    const bool drop = delegate && delegate->tokenManager(*this, call, error);
    if (&call == tokenStepCall_.get())
        tokenStepCall_.reset();
    giveUp(call, drop);
}

void OCTokenManager::call(OCCall& call, const OCProblem& problem)
{
    auto keepCall = call.shared_from_this();
    const bool isTokenStep = &call == tokenStepCall_.get();
    const TokenStep step = isTokenStep ? tokenStep_ : TokenStep::None;
    if (isTokenStep)
        tokenStepCall_.reset();
    deleteSavedRequestToken();

    const bool tokenProblem = problem.isEqualToString(OCProblem::token_expired) ||
        problem.isEqualToString(OCProblem::token_rejected) || problem.isEqualToString(OCProblem::token_not_renewable);
    // A request-token call refused for its token cannot be helped by asking
    // for a request token again: that would repeat it without end.
    if (tokenProblem && step != TokenStep::RequestToken) {
        nonceRepeats_ = 0;
        // An expired token is renewed, unless the refused call was the
        // renewal (or exchange) itself: renewing again would not end.
        if (problem.isEqualToString(OCProblem::token_expired) && step == TokenStep::None) {
            renewToken();
        } else {
            setAccessToken(std::nullopt);
            requestToken();
        }
        return;
    }
    if (problem.isEqualToString(OCProblem::nonce_used) && nonceRepeats_ < kMaxNonceRepeats) {
        ++nonceRepeats_;
        // Again with a new request, so a new nonce: the queued call, or the
        // token step, whichever was refused.
        if (isQueued(call) && acToken_)
            performCall(keepCall);
        else if (step == TokenStep::AccessToken)
            exchangeToken();
        else
            requestToken();
        return;
    }
    nonceRepeats_ = 0;
    auto delegate = delegate_.lock();
    const bool drop = delegate && delegate->tokenManager(*this, call, problem);
    giveUp(call, drop);
}

// ---- Tokens

void OCTokenManager::startTokenStep(TokenStep step, const std::string& endpoint, const std::optional<OCToken>& token)
{
    tokenStep_ = step;
    tokenStepCall_ = OCCall::create(tokenManagerURL(oauthBase_ + endpoint), "POST");
    auto call = tokenStepCall_;  // the answer may end the step before perform returns
    call->perform<OCTokenManager>(consumer_.value_or(OCConsumer({}, {})), token, realm_, shared_from_this(),
                                  step == TokenStep::RequestToken ? &OCTokenManager::requestTokenReceived
                                                                  : &OCTokenManager::accessTokenReceived);
}

void OCTokenManager::tokenStepAnswered()
{
    tokenStepCall_.reset();
    nonceRepeats_ = 0;
}

void OCTokenManager::requestToken()
{
    auto stored = OCToken::initWithUserDefaultsUsingServiceProviderName(oauthBase_, accessPrefix());
    if (stored && !stored->hasExpired()) {
        setAccessToken(*stored);
        return;
    }
    auto storedRequest = OCToken::initWithUserDefaultsUsingServiceProviderName(oauthBase_, requestPrefix());
    fnd::log("request token in settings " + (storedRequest ? storedRequest->description() : std::string("(null)")));
    if (storedRequest && storedRequest->key() == authorizedTokenKey_) {
        reqToken_ = *storedRequest;
        exchangeToken();
        return;
    }
    if (auto delegate = delegate_.lock(); delegate && !delegate->tokenManagerNeedsToken(*this)) {
        finishDispatching();
        return;
    }
    startTokenStep(TokenStep::RequestToken, "request_token", initialToken_);
}

void OCTokenManager::requestTokenReceived(OCCall&, const std::string& body)
{
    tokenStepAnswered();
    OCToken token = OCToken::initWithHTTPResponseBody(body);
    fnd::log("Received request token " + token.description());
    reqToken_ = token;
    token.storeInUserDefaultsWithServiceProviderName(oauthBase_, requestPrefix());
    ui::Application::sharedApplication().openURL(oauthBase_ +
                                                 "authorize?oauth_token=" + encodedURLParameterString(token.key()) +
                                                 "&oauth_callback=" + encodedURLParameterString(callback_));
}

void OCTokenManager::authorizedToken(const std::string& key)
{
    if (reqToken_ && reqToken_->key() == key)
        exchangeToken();
    else
        authorizedTokenKey_ = key;
}

void OCTokenManager::exchangeToken()
{
    if (!reqToken_) {
        requestToken();
        return;
    }
    startTokenStep(TokenStep::AccessToken, "access_token", reqToken_);
}

void OCTokenManager::accessTokenReceived(OCCall&, const std::string& body)
{
    tokenStepAnswered();
    setAccessToken(OCToken::initWithHTTPResponseBody(body));
}

void OCTokenManager::renewToken()
{
    fnd::log("Renewing token");
    if (!acToken_ || !acToken_->isRenewable()) {
        // An expired token that cannot be renewed is of no more use: kept,
        // the next request would find it stored and try it again for ever.
        setAccessToken(std::nullopt);
        requestToken();
        return;
    }
    acToken_->setForRenewal(true);
    startTokenStep(TokenStep::AccessToken, "access_token", acToken_);
}

void OCTokenManager::setAccessToken(std::optional<OCToken> token)
{
    deleteSavedRequestToken();
    if (!token) {
        acToken_.reset();
        OCToken::removeFromUserDefaultsWithServiceProviderName(oauthBase_, accessPrefix());
        return;
    }
    acToken_ = std::move(token);
    acToken_->storeInUserDefaultsWithServiceProviderName(oauthBase_, accessPrefix());
    finishDispatching();
    dispatch();
}

void OCTokenManager::deleteSavedRequestToken()
{
    OCToken::removeFromUserDefaultsWithServiceProviderName(oauthBase_, requestPrefix());
}
