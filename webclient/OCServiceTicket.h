#pragma once

#include "webclient/OCMutableURLRequest.h"

#include "network/HTTPURLResponse.h"

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

// The outcome of one fetch: the request, the last response (none when the
// load failed before one came), the bytes of that response, and whether the
// call succeeded (a status below 400).
class OCServiceTicket {
public:
    OCServiceTicket(std::shared_ptr<OCMutableURLRequest> request, std::optional<net::HTTPURLResponse> response,
                    fnd::Data data, bool didSucceed)
        : request_(std::move(request)), response_(std::move(response)), data_(std::move(data)), didSucceed_(didSucceed)
    {
    }

    const std::shared_ptr<OCMutableURLRequest>& request() const { return request_; }
    const std::optional<net::HTTPURLResponse>& response() const { return response_; }
    const fnd::Data& data() const { return data_; }
    bool didSucceed() const { return didSucceed_; }
    // The bytes as UTF-8 text; nothing without bytes or for bytes that are
    // not UTF-8.
    std::optional<std::string> body() const;

private:
    std::shared_ptr<OCMutableURLRequest> request_;
    std::optional<net::HTTPURLResponse> response_;
    fnd::Data data_;
    bool didSucceed_;
};
