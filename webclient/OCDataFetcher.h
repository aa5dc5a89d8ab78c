#pragma once

#include "webclient/OCMutableURLRequest.h"
#include "webclient/OCServiceTicket.h"

#include "network/URLConnection.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>

// Sends one signed request on the current thread's run loop and tells a
// delegate how it went, through the two members ("selectors") the caller
// names. A status of 400 or more still finishes (with didSucceed NO); only
// a transport failure fails. The connection keeps the fetcher alive until
// the load ends, so the caller may let go of it at once. The delegate is
// held weakly: one that is gone hears nothing.
class OCDataFetcher : public net::URLConnectionDelegate, public std::enable_shared_from_this<OCDataFetcher> {
public:
    using Ticket = std::shared_ptr<OCServiceTicket>;
    template <class Delegate>
    using FinishSelector = std::function<void(Delegate&, const Ticket&, const fnd::Data&)>;
    template <class Delegate>
    using FailSelector = std::function<void(Delegate&, const Ticket&, const fnd::Error&)>;

    static std::shared_ptr<OCDataFetcher> create() { return std::shared_ptr<OCDataFetcher>(new OCDataFetcher()); }

    // Prepares (signs) the request again unless told not to, then starts it.
    template <class Delegate>
    void fetchDataWithRequest(std::shared_ptr<OCMutableURLRequest> request, const std::shared_ptr<Delegate>& delegate,
                              FinishSelector<Delegate> didFinishSelector, FailSelector<Delegate> didFailSelector,
                              bool prepareRequest = true)
    {
        std::weak_ptr<Delegate> weak = delegate;
        start(
            std::move(request),
            [weak, didFinishSelector](const Ticket& ticket, const fnd::Data& data) {
                if (auto target = weak.lock())
                    didFinishSelector(*target, ticket, data);
            },
            [weak, didFailSelector](const Ticket& ticket, const fnd::Error& error) {
                if (auto target = weak.lock())
                    didFailSelector(*target, ticket, error);
            },
            prepareRequest);
    }

    const std::shared_ptr<OCMutableURLRequest>& request() const { return request_; }

    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection&, const fnd::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;

private:
    OCDataFetcher() = default;
    void start(std::shared_ptr<OCMutableURLRequest> request,
               std::function<void(const Ticket&, const fnd::Data&)> didFinish,
               std::function<void(const Ticket&, const fnd::Error&)> didFail, bool prepareRequest);

    std::shared_ptr<OCMutableURLRequest> request_;
    std::optional<net::HTTPURLResponse> response_;
    std::shared_ptr<net::URLConnection> connection_;
    fnd::Data responseData_;
    std::function<void(const Ticket&, const fnd::Data&)> didFinish_;
    std::function<void(const Ticket&, const fnd::Error&)> didFail_;
};
