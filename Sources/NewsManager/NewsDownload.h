#pragma once

#include "network/HTTPMessage.h"
#include "network/URLConnection.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <variant>

// One body fetched from the news host on the main loop: the feed, or one frame
// of a campaign. The feed decides what is fetched, so a body is never taken
// beyond `maxBytes`: a larger one (announced or arriving) cancels the load and
// ends it as a failure, instead of filling memory or the Library folder.
class NewsDownload final : public net::URLConnectionDelegate, public std::enable_shared_from_this<NewsDownload> {
public:
    struct Reply {
        int statusCode = 0;
        net::HTTPHeaderFields headerFields;
        fnd::Data body;
    };
    using Outcome = std::variant<Reply, fnd::Error>;
    // Called once, on the main loop, unless the download is cancelled first.
    using Completion = std::function<void(const Outcome&)>;

    // Starts at once. The load keeps the download alive until it ends, so an
    // owner that loses interest cancels it rather than just dropping it.
    static std::shared_ptr<NewsDownload> start(const fnd::URL& url, size_t maxBytes, Completion completion);

    // Stops the load; the completion is not called.
    void cancel();

    NewsDownload(size_t maxBytes, Completion completion);

private:
    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection&, const fnd::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;

    void refuseOversizedBody(net::URLConnection& connection);
    void finish(const Outcome& outcome);

    const size_t maxBytes_;
    Completion completion_;
    std::shared_ptr<net::URLConnection> connection_;
    Reply reply_;
};
