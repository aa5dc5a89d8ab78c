#pragma once

#include "foundation/Error.h"
#include "foundation/InputStream.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "foundation/URL.h"
#include "foundation/Value.h"
#include "network/HTTPMessage.h"
#include "network/HTTPReadStream.h"
#include "network/ProxySettings.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RLHTTPRequest;

// What a failure hands its delegate: failures travel as these texts.
inline constexpr std::string_view RLHTTPRequestConnectionError = "HTTP request connection lost";
inline constexpr std::string_view RLHTTPRequestTimeoutError = "HTTP request timeout";

inline constexpr std::string_view RLHTTPRequestWWWFormURLEncodedContentType = "application/x-www-form-urlencoded";
inline constexpr std::string_view RLHTTPRequestGETMethod = "GET";
inline constexpr std::string_view RLHTTPRequestHEADMethod = "HEAD";
inline constexpr std::string_view RLHTTPRequestPOSTMethod = "POST";

// Every message is optional. Totals are RLHTTPRequest::kLengthNotGiven when
// the length is not known.
class RLHTTPRequestDelegate {
public:
    virtual ~RLHTTPRequestDelegate() = default;

    // When the first body bytes arrive, or at the end of a response without
    // any. `url` is the final URL after redirects; the status is 0 when no
    // response header came.
    virtual void httpRequestDidReceiveStatusCode(RLHTTPRequest& /*request*/, unsigned /*statusCode*/,
                                                 const fnd::URL& /*url*/, const net::HTTPMessage& /*responseHeader*/)
    {
    }
    // On each second that saw the body go out, and once more when the
    // response begins, with both numbers the bytes written.
    virtual void httpRequestSentBytes(RLHTTPRequest& /*request*/, uint64_t /*sentBytes*/, uint64_t /*total*/) {}
    // A delegate that answers this takes every body byte itself, straight
    // from the read buffer; the request then keeps none of them.
    virtual bool respondsToHttpRequestWriteReceivedBytes() const { return false; }
    virtual void httpRequestWriteReceivedBytes(RLHTTPRequest& /*request*/, const uint8_t* /*bytes*/, size_t /*size*/,
                                               uint64_t /*expectedTotal*/)
    {
    }
    // After each read kept in receivedData(): the bytes received so far.
    virtual void httpRequestReceivedBytes(RLHTTPRequest& /*request*/, uint64_t /*receivedBytes*/,
                                          uint64_t /*expectedTotal*/)
    {
    }
    virtual void httpRequestDidComplete(RLHTTPRequest& /*request*/) {}
    virtual void httpRequestDidCancel(RLHTTPRequest& /*request*/) {}
    // RLHTTPRequestConnectionError or RLHTTPRequestTimeoutError.
    virtual void httpRequestDidFailWithError(RLHTTPRequest& /*request*/, std::string_view /*error*/) {}
};

// One HTTP request at a time on the run loop of the thread that starts it:
// a body from memory or streamed from an input stream, redirects followed,
// the system proxy, progress both ways, and a stall limit on the side that
// is moving (sending until the response begins, receiving after). A status
// of 400 or more is reported, not a failure.
//
// Made with std::make_shared: the stream and the trackers hold it weakly.
// With shouldWaitUntilDone the start turns the loop (in its current mode)
// until the request has ended, serving the mode's other sources meanwhile.
class RLHTTPRequest : public std::enable_shared_from_this<RLHTTPRequest> {
public:
    static constexpr uint64_t kLengthNotGiven = std::numeric_limits<uint64_t>::max();
    static constexpr double kDefaultTimeoutInterval = 10.0;
    static constexpr size_t kDefaultReadBufferSize = 16384;

    RLHTTPRequest();
    ~RLHTTPRequest();
    RLHTTPRequest(const RLHTTPRequest&) = delete;
    RLHTTPRequest& operator=(const RLHTTPRequest&) = delete;

    // False when nothing was started: no URL, already running, or a request
    // or stream that could not be made; the delegate then hears nothing.
    bool performMethod(std::string_view method, const std::optional<fnd::URL>& url,
                       const std::vector<uint8_t>& data = {});
    // A known size of 0 or kLengthNotGiven sends the stream chunked.
    bool performMethod(std::string_view method, const std::optional<fnd::URL>& url,
                       std::unique_ptr<fnd::InputStream> stream, uint64_t knownContentSize);

    // Stops, then tells the delegate httpRequestDidCancel.
    void cancel();
    // Stops without a word.
    void cancelWithoutDelegateMessage();
    // Hands out the body collected so far and starts an empty one.
    std::vector<uint8_t> getReceivedDataAndDetachFromRequest();
    bool isRunning() const { return readStream_ != nullptr; }

    const std::map<std::string, std::string>& requestHeader() const { return requestHeader_; }
    void setRequestHeader(std::map<std::string, std::string> header);
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds);
    const std::string& userAgent() const { return userAgent_; }
    void setUserAgent(std::string userAgent);
    const std::string& contentType() const { return contentType_; }
    void setContentType(std::string contentType);

    // The buffer itself, valid until the next start or detach.
    const std::vector<uint8_t>& receivedData() const { return receivedData_; }
    uint64_t expectedDataLength() const { return expectedDataLength_; }
    const std::optional<std::string>& receivedContentType() const { return receivedContentType_; }
    // Of the last request: its URL, its response's status (0 before a
    // response began) and, after httpRequestDidFailWithError for a broken
    // connection, the stream's own error (none after a time-out).
    const std::optional<fnd::URL>& requestURL() const { return requestURL_; }
    int statusCode() const { return statusCode_; }
    const std::optional<fnd::Error>& streamError() const { return streamError_; }

    std::shared_ptr<RLHTTPRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RLHTTPRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    const fnd::Value& sessionInfo() const { return sessionInfo_; }
    void setSessionInfo(fnd::Value info) { sessionInfo_ = std::move(info); }
    bool shouldWaitUntilDone() const { return shouldWaitUntilDone_; }
    void setShouldWaitUntilDone(bool wait) { shouldWaitUntilDone_ = wait; }

    size_t readBufferSize() const { return readBuffer_.size(); }
    // Refused (logged, buffer unchanged) while running or for 0.
    void setReadBufferSize(size_t size);

    // The proxy list requests consult; the system's unless a test set
    // another (null restores it).
    static void setProxySettings(std::shared_ptr<net::ProxySettings> settings);

private:
    bool start(std::string_view method, const std::optional<fnd::URL>& url, const std::vector<uint8_t>& data,
               std::unique_ptr<fnd::InputStream> stream, uint64_t knownContentSize);
    void waitUntilDone(fnd::RunLoop& loop);
    void handleEvent(const net::HTTPReadStream* stream, unsigned event);
    void handleBytesAvailable();
    // Reports the response's start: the last sent count, then the status.
    void responseBegins();
    void handleEnd();
    void handleError();
    void sendTrackerTick(const fnd::Timer& timer);
    void receiveTrackerTick(const fnd::Timer& timer);
    void timedOut();
    std::shared_ptr<fnd::Timer> startTracker(void (RLHTTPRequest::*tick)(const fnd::Timer&));
    void cleanUp();
    double now() const;
    bool delegateTakesBytes() const;

    std::weak_ptr<RLHTTPRequestDelegate> delegate_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    std::string userAgent_;
    std::string contentType_;
    std::map<std::string, std::string> requestHeader_;
    std::vector<uint8_t> receivedData_;
    std::optional<std::string> receivedContentType_;
    std::optional<fnd::URL> requestURL_;
    int statusCode_ = 0;
    std::optional<fnd::Error> streamError_;
    std::shared_ptr<net::HTTPReadStream> readStream_;
    std::weak_ptr<fnd::RunLoop> loop_;  // the loop the running request is scheduled on
    std::shared_ptr<fnd::Timer> receivedDataTracker_;
    double lastReceivedDataUpdateTime_ = 0;
    std::shared_ptr<fnd::Timer> requestMessageBodyTracker_;
    double lastSentDataUpdateTime_ = 0;
    uint64_t requestMessageBodySize_ = 0;
    uint64_t expectedDataLength_ = kLengthNotGiven;
    uint64_t lastReceivedBytes_ = 0;
    uint64_t lastSentBytes_ = 0;
    std::vector<uint8_t> readBuffer_;
    fnd::Value sessionInfo_;
    bool shouldWaitUntilDone_ = false;
};
