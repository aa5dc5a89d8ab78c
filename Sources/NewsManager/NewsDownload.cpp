#include "NewsManager/NewsDownload.h"

#include "network/URLErrors.h"
#include "network/URLRequest.h"

#include <string>
#include <utility>

std::shared_ptr<NewsDownload> NewsDownload::start(const fnd::URL& url, size_t maxBytes, Completion completion)
{
    auto download = std::make_shared<NewsDownload>(maxBytes, std::move(completion));
    download->connection_ = net::URLConnection::connectionWithRequest(net::URLRequest(url), download);
    return download;
}

NewsDownload::NewsDownload(size_t maxBytes, Completion completion)
    : maxBytes_(maxBytes), completion_(std::move(completion))
{
}

void NewsDownload::cancel()
{
    completion_ = nullptr;
    if (auto connection = std::exchange(connection_, nullptr))
        connection->cancel();
}

void NewsDownload::connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response)
{
    reply_.statusCode = response.statusCode();
    reply_.headerFields = response.allHeaderFields();
    reply_.body.clear();
    if (response.expectedContentLength() > static_cast<int64_t>(maxBytes_))
        refuseOversizedBody(connection);
}

void NewsDownload::connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& data)
{
    if (reply_.body.size() + data.size() > maxBytes_) {
        refuseOversizedBody(connection);
        return;
    }
    reply_.body.insert(reply_.body.end(), data.begin(), data.end());
}

void NewsDownload::connectionDidFinishLoading(net::URLConnection&) { finish(std::move(reply_)); }

void NewsDownload::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) { finish(error); }

void NewsDownload::refuseOversizedBody(net::URLConnection& connection)
{
    auto keepAlive = shared_from_this();  // the cancel lets the connection drop its delegate
    const std::string url =
        connection.originalRequest().url() ? connection.originalRequest().url()->absoluteString() : std::string();
    connection.cancel();
    reply_ = {};
    finish(net::urlError(net::kURLErrorDataLengthExceedsMaximum,
                         "the answer of " + url + " is larger than " + std::to_string(maxBytes_) + " bytes",
                         connection.originalRequest().url()));
}

void NewsDownload::finish(const Outcome& outcome)
{
    // The completion may drop the last owner of this download.
    auto keepAlive = shared_from_this();
    connection_ = nullptr;
    if (auto completion = std::exchange(completion_, nullptr))
        completion(outcome);
}
