#include "facebook/transfers/VTDownload.h"

#include "facebook/transfers/FCURLConnectionBody.h"

#include "network/URLErrors.h"
#include "network/URLRequest.h"

#include "foundation/RunLoop.h"

#include <string>
#include <utility>

std::shared_ptr<VTDownload> VTDownload::downloadWithURL(std::string_view url, Callback callback)
{
    return std::shared_ptr<VTDownload>(new VTDownload(fnd::URL::parse(url), std::move(callback)));
}

VTDownload::VTDownload(std::optional<fnd::URL> url, Callback callback)
    : url_(std::move(url)), callback_(std::move(callback))
{
}

void VTDownload::start()
{
    if (url_ && !url_->host().empty()) {
        connection_ = net::URLConnection::connectionWithRequest(net::URLRequest(*url_), shared_from_this());
        return;
    }
    // The picker waits for every download it starts: one without an address
    // must end too, and, as any other, only after start has returned.
    fnd::RunLoop::current().post([self = shared_from_this()] {
        self->fail(net::urlError(net::kURLErrorBadURL, "the picture's address is missing or not a URL of a host",
                                 std::nullopt));
    });
}

void VTDownload::cancel()
{
    if (auto connection = std::exchange(connection_, nullptr))
        connection->cancel();
    invokeCallback(nullptr, std::nullopt, true);
}

void VTDownload::connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response)
{
    data_.clear();
    statusCode_ = response.statusCode();
    if (FCReplyBodyExceedsBound(response.expectedContentLength())) {
        connection.cancel();
        fail(FCReplyBodyTooLargeError(url_));
    }
}

void VTDownload::connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& piece)
{
    if (!FCAppendToReplyBody(data_, piece)) {
        connection.cancel();
        fail(FCReplyBodyTooLargeError(url_));
    }
}

void VTDownload::connectionDidFinishLoading(net::URLConnection&)
{
    connection_ = nullptr;
    invokeCallback(&data_, std::nullopt, false);
}

void VTDownload::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) { fail(error); }

void VTDownload::fail(const fnd::Error& error)
{
    connection_ = nullptr;
    data_.clear();
    invokeCallback(nullptr, error, false);
}

void VTDownload::invokeCallback(const fnd::Data* data, const std::optional<fnd::Error>& error, bool cancelled)
{
    Callback callback = std::exchange(callback_, nullptr);
    if (!callback)
        return;
    auto keepAlive = shared_from_this();  // the callback may drop the last owner
    callback(*this, data, error, cancelled);
}
