// Feeds arbitrary bytes to the request connection as the service's reply: to
// one request and to a batch of two. Beyond "no crash, no undefined
// behaviour": every handler is called exactly once, with a result or an
// error and never both.

#include "FuzzSupport.h"

#include "facebook/core/FCSettings.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"

#include "network/HTTPURLResponse.h"

#include "foundation/URL.h"

#include <cstdint>

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        // Every failed reply is logged.
        fuzzing::silenceLog();
        FCSession::setDefaultAppID("350685531728");
        FCSettings::setShouldAutoPublishInstall(false);
        return true;
    }();
    (void)setUp;
    // The first byte picks the status, the type and whether a cache answered.
    const uint8_t choice = size > 0 ? data[0] : 0;
    static constexpr int kStatuses[] = {200, 201, 304, 400, 404, 500};
    const int status = kStatuses[choice % 6];
    const fnd::Data body(data + (size > 0 ? 1 : 0), data + size);
    net::HTTPHeaderFields fields;
    fields.set("Content-Type", (choice & 0x40) ? "image/png" : "text/javascript; charset=UTF-8");
    std::optional<net::HTTPURLResponse> response;
    if (!(choice & 0x80))
        response = net::HTTPURLResponse(*fnd::URL::parse("https://graph.fb.test/"), status, fields,
                                        static_cast<int64_t>(body.size()));

    for (size_t count : {size_t(1), size_t(2)}) {
        std::vector<int> calls(count, 0);
        auto connection = FCRequestConnection::init();
        for (size_t index = 0; index < count; ++index) {
            connection->addRequest(FCRequest::initWithSession(nullptr, "me"),
                                   [&calls, index](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                                                   const std::optional<fnd::Error>& error) {
                                       ++calls[index];
                                       check(result.has_value() != error.has_value(),
                                             "a handler gets a result or an error");
                                   });
        }
        connection->completeWithReplyForTesting(response, body);
        for (int made : calls)
            check(made == 1, "every handler is called exactly once");
    }
    return 0;
}
