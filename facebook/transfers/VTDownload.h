#pragma once

#include "network/URLConnection.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

// Fetches the body of one address into memory for the photo picker and
// reports once how it ended: finished (the bytes, whatever the status: an
// error page is data too), failed (an error) or cancelled. Started and
// cancelled on one thread, whose run loop it reports on. A running download
// keeps itself alive until it ends.
class VTDownload final : public net::URLConnectionDelegate, public std::enable_shared_from_this<VTDownload> {
public:
    // The download, the bytes (finished; else none), the error (failed; else
    // none), whether it was cancelled.
    using Callback = std::function<void(VTDownload& download, const fnd::Data* data,
                                        const std::optional<fnd::Error>& error, bool cancelled)>;

    // Made for the address, not started.
    static std::shared_ptr<VTDownload> downloadWithURL(std::string_view url, Callback callback);
    VTDownload(const VTDownload&) = delete;
    VTDownload& operator=(const VTDownload&) = delete;

    // Starts a plain GET on the current thread's run loop. An address that is
    // missing, does not parse or names no host fails on that loop once start
    // has returned.
    void start();
    // Stops the transfer; a callback not yet called hears `cancelled`.
    void cancel();

    // None when the text given does not parse.
    const std::optional<fnd::URL>& url() const { return url_; }
    const std::shared_ptr<net::URLConnection>& connection() const { return connection_; }
    const fnd::Data& data() const { return data_; }
    // The reply's HTTP status once one has come, else 0: what a caller that
    // finds no picture in the bytes names in its log line.
    int statusCode() const { return statusCode_; }
    // Nothing sets it.
    const fnd::Value& info() const { return info_; }

    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& piece) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;

private:
    VTDownload(std::optional<fnd::URL> url, Callback callback);
    void fail(const fnd::Error& error);
    // Takes the callback first, so one that raises never runs again.
    void invokeCallback(const fnd::Data* data, const std::optional<fnd::Error>& error, bool cancelled);

    std::optional<fnd::URL> url_;
    std::shared_ptr<net::URLConnection> connection_;
    fnd::Data data_;
    int statusCode_ = 0;
    Callback callback_;
    fnd::Value info_;
};
