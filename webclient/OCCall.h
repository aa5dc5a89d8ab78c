#pragma once

#include "webclient/OCAttachment.h"
#include "webclient/OCConsumer.h"
#include "webclient/OCDataFetcher.h"
#include "webclient/OCMutableURLRequest.h"
#include "webclient/OCProblem.h"
#include "webclient/OCRequestParameter.h"
#include "webclient/OCServiceTicket.h"
#include "webclient/OCToken.h"

#include "foundation/Error.h"
#include "foundation/URL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OCCall;

// What a call tells its delegate when it did not succeed. The error is
// absent when the service answered with a failure status and no problem.
class OCCallDelegate {
public:
    virtual ~OCCallDelegate() = default;
    virtual void call(OCCall& call, const std::optional<fnd::Error>& error) = 0;
    virtual void call(OCCall& call, const OCProblem& problem) = 0;
};

// One signed call whose answer goes back to a delegate: the body to the
// finished selector, a refusal as an OAuth problem when the body names one,
// otherwise as an error. The delegate is held weakly.
class OCCall : public std::enable_shared_from_this<OCCall> {
public:
    using Files = std::vector<OCAttachment>;
    template <class Delegate>
    using FinishedSelector = std::function<void(Delegate&, OCCall&, const std::string& body)>;

    static constexpr const char* kErrorDomain = "OCCallErrorDomain";
    enum ErrorCode : int64_t { NoURL = 1, SeveralFiles = 2 };

    static std::shared_ptr<OCCall> create() { return create(std::nullopt, {}, {}, {}); }
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url) { return create(std::move(url), {}, {}, {}); }
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url, std::string method)
    {
        return create(std::move(url), std::move(method), {}, {});
    }
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url, std::vector<OCRequestParameter> parameters)
    {
        return create(std::move(url), {}, std::move(parameters), {});
    }
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url, std::string method,
                                          std::vector<OCRequestParameter> parameters)
    {
        return create(std::move(url), std::move(method), std::move(parameters), {});
    }
    // A call with files is a POST.
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url, std::vector<OCRequestParameter> parameters,
                                          Files files)
    {
        return create(std::move(url), "POST", std::move(parameters), std::move(files));
    }
    static std::shared_ptr<OCCall> create(std::optional<fnd::URL> url, std::string method,
                                          std::vector<OCRequestParameter> parameters, Files files);

    const std::optional<fnd::URL>& url() const { return url_; }
    // Empty: the request's default (GET).
    const std::string& method() const { return method_; }
    const std::vector<OCRequestParameter>& parameters() const { return parameters_; }
    const Files& files() const { return files_; }
    const std::shared_ptr<OCServiceTicket>& ticket() const { return ticket_; }
    void setTicket(std::shared_ptr<OCServiceTicket> ticket) { ticket_ = std::move(ticket); }
    const std::shared_ptr<OCMutableURLRequest>& request() const { return request_; }

    // Builds the signed request (method and parameters when given; a file
    // is attached after signing, so the signature covers the form fields)
    // and fetches it. A call without URL, or with more files than a form
    // of one file can carry, fails at once with an error of kErrorDomain.
    template <class Delegate>
    void perform(const OCConsumer& consumer, const std::optional<OCToken>& token, const std::string& realm,
                 const std::shared_ptr<Delegate>& delegate, FinishedSelector<Delegate> didFinish)
    {
        std::weak_ptr<Delegate> weak = delegate;
        delegate_ = delegate;
        didFinish_ = [weak, didFinish](OCCall& call, const std::string& body) {
            if (auto target = weak.lock())
                didFinish(*target, call, body);
        };
        start(consumer, token, realm);
    }

private:
    OCCall(std::optional<fnd::URL> url, std::string method, std::vector<OCRequestParameter> parameters, Files files)
        : url_(std::move(url)), method_(std::move(method)), parameters_(std::move(parameters)), files_(std::move(files))
    {
    }
    void start(const OCConsumer& consumer, const std::optional<OCToken>& token, const std::string& realm);
    void fetchFinished(const OCDataFetcher::Ticket& ticket, const fnd::Data& data);
    void fetchFailed(const OCDataFetcher::Ticket& ticket, const std::optional<fnd::Error>& error);
    void failAtOnce(ErrorCode code, const std::string& reason);

    std::optional<fnd::URL> url_;
    std::string method_;
    std::vector<OCRequestParameter> parameters_;
    Files files_;
    std::weak_ptr<OCCallDelegate> delegate_;
    std::function<void(OCCall&, const std::string&)> didFinish_;
    std::shared_ptr<OCDataFetcher> fetcher_;
    std::shared_ptr<OCMutableURLRequest> request_;
    std::shared_ptr<OCServiceTicket> ticket_;
};
