#pragma once

#include "webclient/WCHTTPRequestCodecs.h"
#include "webclient/WCHTTPRequestDelegate.h"
#include "webclient/WCLockedProperty.h"
#include "webclient/WCReadStream.h"

#include "foundation/Error.h"
#include "foundation/InputStream.h"
#include "foundation/Operation.h"
#include "foundation/RecursiveLock.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "foundation/Value.h"
#include "network/HTTPAuthentication.h"
#include "network/HTTPCookie.h"
#include "network/HTTPMessage.h"
#include "network/ProxyEntry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {
class Clock;
class OperationQueue;
class Thread;
class Timer;
}  // namespace fnd
namespace net {
class PACLookup;
class ProxySettings;
}  // namespace net

// The run-loop mode a synchronous request turns its thread's loop in, so
// that nothing else scheduled on that thread runs while it waits.
inline constexpr std::string_view kWCHTTPRequestRunLoopMode = "WCHTTPRequestRunLoopMode";
inline constexpr const char* kWCHTTPRequestDefaultResponseEncoding = "ISO-8859-1";

class WCHTTPRequest;

// Shows the credentials dialog for a request, on the main thread. The engine
// has no dialog of its own: a user-interface library installs one.
using WCAuthenticationDialogPresenter = std::function<void(std::shared_ptr<WCHTTPRequest>)>;

// A credentials "dictionary": shared, so that the session stores can tell
// the very credentials a request applied from equal ones.
using WCCredentials = std::shared_ptr<const net::HTTPCredentials>;

// A record of a session credential store: credentials that worked, for a
// URL (server) or a proxy host and port, with the challenge they answered
// (none for credentials a server took unchallenged).
struct WCSessionCredentials {
    std::optional<net::HTTPAuthentication> authentication;
    WCCredentials credentials;
    std::optional<fnd::URL> url;      // server records
    std::optional<std::string> host;  // proxy records
    int32_t port = 0;
    std::string authenticationScheme;
    std::optional<std::string> authenticationRealm;
};

// One connection the engine has used: reused by later requests to the same
// scheme, host and port while idle (no request) and not past `expires`.
struct WCConnectionRecord {
    int64_t id = 0;
    std::string host;
    int port = 0;  // 0 when the URL names none
    std::string scheme;
    std::optional<int64_t> request;          // the request using it; none while idle
    std::shared_ptr<WCReadStream> stream;    // the last stream on it, kept open between requests
    std::weak_ptr<fnd::RunLoop> streamLoop;  // where that stream is scheduled, and in which mode
    std::string streamMode;
    std::optional<double> expires;  // on the clock of the loop that set it
};

// The fields of a request that progress goes to. A delivery names the field,
// not the receiver, and reads the field again when it runs on the main
// thread, so a receiver cleared meanwhile gets nothing.
enum class WCProgressReceiver { queue, uploadProgressDelegate, downloadProgressDelegate };

// One receiver field of one request; a queued delivery holds the request.
struct WCProgressTarget {
    std::shared_ptr<WCHTTPRequest> request;
    WCProgressReceiver field;

    // What the field holds now (for the queue: when it takes progress too).
    std::shared_ptr<WCProgressDelegate> receiver() const;
};

// A progress message with its arguments bound, ready for a receiver.
using WCProgressInvocation = std::function<void(WCProgressDelegate&)>;
// A byte-count or size message of the progress delegate.
using WCProgressAmountSelector = void (WCProgressDelegate::*)(WCHTTPRequest&, int64_t);

// The HTTP engine: one object per exchange. It builds the request, opens a
// (possibly shared) connection through the platform's read stream, follows
// redirects, answers what challenges it can, collects the response and says
// how it ended through its fields, its delegate (on the main thread) and an
// error of kWCHTTPRequestErrorDomain.
//
// A synchronous run (startSynchronous) does all of it on the caller's thread,
// turning that thread's loop in kWCHTTPRequestRunLoopMode until the request
// is complete. Any thread may cancel it.
class WCHTTPRequest : public fnd::Operation, public WCHTTPRequestCodecs {
public:
    // --- creation ---
    static std::shared_ptr<WCHTTPRequest> requestWithURL(std::optional<fnd::URL> url);
    static std::shared_ptr<WCHTTPRequest> requestWithURL(std::optional<fnd::URL> url,
                                                         std::shared_ptr<WCCacheDelegate> cache, int policy = 0);
    explicit WCHTTPRequest(std::optional<fnd::URL> url);  // initWithURL:
    ~WCHTTPRequest() override;

    void addRequestHeader(std::string_view name, std::string value);

    // --- running ---
    void startSynchronous();
    // Fails the request with code 4 unless it has ended; it reads as
    // cancelled before that failure is reported.
    void cancel() override;
    void main() override;
    bool isConcurrent() const override { return true; }
    void buildRequestHeaders();

    // ======== asynchronous requests on the request thread (WCHTTPRequestAsynchronous.cpp)
    // An asynchronous request is an operation of a queue: the queue's start
    // hands its `main` to the one request thread, whose loop carries the
    // streams and status timers of every asynchronous request; its delegate
    // hears from it on the main thread, as ever.
    //
    // Adds the request to sharedRequestQueue.
    void startAsynchronous();
    // The queue's entry: in progress at once, `main` run on the request
    // thread, without waiting. A request cancelled while queued is still
    // handed over, and its `main` only marks it finished.
    void start() override;
    // Executing from the claimed start, before its state is set, too.
    bool isExecuting() const override { return inProgress() || Operation::isExecuting(); }
    // Finished as an operation (marked so on the request thread), or a
    // synchronous run over: complete, and not merely waiting for
    // credentials, whose answer starts another attempt. A request cancelled
    // while queued is complete but not finished until the queue starts it,
    // so that nothing depending on it runs early.
    bool isFinished() const override
    {
        return Operation::isFinished() ||
            (startedSynchronously_ && complete() && !isWaitingForCredentials() && !inProgress());
    }
    // At most 4 requests at once; made on first use, lives for the process.
    static fnd::OperationQueue& sharedRequestQueue();
    // The request thread, or none before the first asynchronous request.
    static std::shared_ptr<fnd::Thread> requestThread();
    // Whether this thread is inside a request's call to its delegate or queue.
    static bool isDeliveringCallbackOnThisThread();
    // The request thread, made and started once, whoever calls first and
    // however many call at the same moment; the request does not matter.
    static std::shared_ptr<fnd::Thread> threadForRequest(const std::shared_ptr<WCHTTPRequest>& request);

private:
    // The request thread's body: turns its loop for ever.
    static void runRequests();
    // The request thread's loop, the thread made first if need be.
    static fnd::RunLoop& requestThreadLoop();
    // `main` on the request thread, with the request's loop set to it.
    void runOnRequestThread();
    // Set by startSynchronous: the run that ends without the operation's marks.
    std::atomic<bool> startedSynchronously_{false};

public:
    // --- results ---
    std::optional<fnd::Data> responseData() const;
    std::optional<std::string> responseString() const;
    bool isResponseCompressed() const;
    std::optional<int64_t> connectionID() const;

    // --- copies ---
    std::shared_ptr<WCHTTPRequest> copyWithZone() const;
    std::shared_ptr<WCHTTPRequest> HEADRequest();

    // --- class-wide ---
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    static std::shared_ptr<WCCacheDelegate> defaultCache();
    static void setDefaultCache(std::shared_ptr<WCCacheDelegate> cache);
    static void expirePersistentConnections();
    static bool isNetworkInUse();
    static void setShouldUpdateNetworkActivityIndicator(bool update);
    // The most a body read takes at once, from the announced length.
    static size_t readChunkSize(uint64_t contentLength);
    // The pool of connection records, in order (a copy of the list).
    static std::vector<std::shared_ptr<WCConnectionRecord>> connectionPool();
    // Where every stream comes from; the platform's stream unless replaced.
    static void setReadStreamFactory(WCReadStreamFactory factory);
    // The system's proxy settings the engine asks; the process's unless replaced.
    static void setSystemProxySettings(std::shared_ptr<net::ProxySettings> settings);
    // Who shows the credentials dialog; none (the default) shows nothing.
    static void setAuthenticationDialogPresenter(WCAuthenticationDialogPresenter presenter);
    // The proxy list a PAC script gives for `url`: empty when the script
    // cannot be loaded, nothing when it cannot be run.
    static std::optional<std::vector<net::ProxyEntry>> proxiesForURL(const fnd::URL& url, const fnd::URL& pacURL);

    // Cookies the engine has seen in responses, at most one per (domain, path, name).
    static std::vector<net::HTTPCookie> sessionCookies();
    static void setSessionCookies(std::optional<std::vector<net::HTTPCookie>> cookies);
    static void addSessionCookie(const net::HTTPCookie& cookie);
    // Forgets the session's cookies and credentials and empties the default
    // cache's session store; the error of a store that could not be emptied.
    static fnd::Result<void> clearSession();

    // --- the steps, public as the engine's companions call them ---
    void requestStarted();
    void requestReceivedResponseHeaders();
    void requestFinished();
    void reportFailure();
    void failWithError(std::optional<fnd::Error> error);
    // Sets the error only when there is none yet, in one step, so that a
    // request and its HEAD request failing at once report one failure; false
    // when it had failed already.
    bool setErrorUnlessFailed(const std::optional<fnd::Error>& error);
    void markAsFinished();
    void startRequest();
    void handleNetworkEvent(unsigned event);
    void handleBytesAvailable();
    // The chunks a stream event finds waiting, read one after the other.
    void readAvailableChunks();
    void handleStreamComplete();
    void handleStreamError();
    void updateStatus();
    void checkRequestStatus();
    bool shouldTimeOut();
    bool retryUsingNewConnection();
    void cancelLoad();
    void destroyReadStream();
    void scheduleReadStream();
    void unscheduleReadStream();
    void setStatusTimer(std::shared_ptr<fnd::Timer> timer);
    // Runs `invocation` with the delegate on the main thread (at once when
    // already there), if the request still has a delegate then.
    void invocateDelegate(std::function<void(WCHTTPRequestDelegate&)> invocation);
    void readResponseHeaders();
    void parseStringEncodingFromHeaders();
    void performRedirect();
    void applyCookieHeader();
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeaderWithUsername(const std::string& username, const std::string& password);
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    // What the delegate or the dialog calls, from any thread, once it has set
    // the credential fields (or given up) after being asked. Either runs on
    // the request's own thread, in its run-loop mode, where a synchronous
    // run is still waiting for the answer.
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();
    // True from the moment the delegate or the dialog is asked until one of
    // the two above has run.
    bool isWaitingForCredentials() const { return waitingForCredentials_; }
    // Credentials for the current server (proxy) challenge, or none.
    WCCredentials findCredentials();
    WCCredentials findProxyCredentials();
    // Writes them into the next attempt's message and remembers them.
    bool applyCredentials(const WCCredentials& credentials);
    bool applyProxyCredentials(const WCCredentials& credentials);
    bool askDelegateForCredentials();
    bool askDelegateForProxyCredentials();
    bool showAuthenticationDialog();
    bool showProxyAuthenticationDialog();
    // Into the platform credential storage, for this URL (proxy) and realm.
    void saveCredentialsToKeychain(const WCCredentials& credentials);
    void saveProxyCredentialsToKeychain(const WCCredentials& credentials);

    // The session stores: class-wide, for the process, guarded by credentialStoreLock.
    static std::vector<WCSessionCredentials> sessionCredentialsStore();
    static std::vector<WCSessionCredentials> sessionProxyCredentialsStore();
    // Replaces the record holding the very same credentials, else appends.
    static void storeAuthenticationCredentialsInSessionStore(WCSessionCredentials record);
    static void storeProxyAuthenticationCredentialsInSessionStore(WCSessionCredentials record);
    static void removeAuthenticationCredentialsFromSessionStore(const WCCredentials& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const WCCredentials& credentials);
    // The server store emptied; the proxy store is kept, as the proxy is the machine's.
    static void clearSessionCredentials();
    std::optional<WCSessionCredentials> findSessionAuthenticationCredentials();
    std::optional<WCSessionCredentials> findSessionProxyAuthenticationCredentials();
    // Pre-set credentials sent unasked that the server took: remembered for the session.
    void storePresetCredentialsIfAccepted(int status);

    // The platform credential storage's default credential per protection space.
    static void saveCredentials(const net::HTTPCredentials& credentials, const std::string& host, int port,
                                const std::string& protocol, const std::optional<std::string>& realm);
    static void saveCredentials(const net::HTTPCredentials& credentials, const std::string& proxy, int port,
                                const std::optional<std::string>& realm);
    static std::optional<net::HTTPCredentials> savedCredentialsForHost(const std::string& host, int port,
                                                                       const std::string& protocol,
                                                                       const std::optional<std::string>& realm);
    // The protocol is not part of a proxy's space; it is taken and ignored.
    static std::optional<net::HTTPCredentials> savedCredentialsForProxy(const std::string& proxy, int port,
                                                                        const std::string& protocol,
                                                                        const std::optional<std::string>& realm);
    static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::optional<std::string>& realm);
    static void removeCredentialsForProxy(const std::string& proxy, int port, const std::optional<std::string>& realm);

    // --- the request body (WCHTTPRequestBody.cpp) ---
    // Prepares the store the appends write to: a body file in disk mode
    // (a new temporary one when no path is set), else bytes in memory.
    void setupPostBody();
    void appendPostData(const fnd::Data& data);
    void appendPostData(const uint8_t* bytes, size_t length);
    // Copies the file into the body in pieces of up to 256 KiB; `inspect`, when
    // given, sees each piece first and stops the copy by answering false.
    // False when it was stopped so, or when the file could not be read: the
    // request has then failed with code 8.
    bool appendPostDataFromFile(const std::string& path,
                                const std::function<bool(std::string_view piece)>& inspect = nullptr);
    // How much of a file the first piece of such a copy takes: less than a
    // chunk when that ends the body file on a chunk boundary.
    size_t firstPostBodyPieceLength() const;
    // Fixes the body's length (and its gzip form when asked), once per
    // request; a body file whose size cannot be read fails the request with
    // code 8 and leaves the body unbuilt. Form requests assemble theirs first.
    virtual void buildPostBody();
    // Deletes the temporary body files this request made, if any; the
    // deletion's failure (code 8), if one failed.
    std::optional<fnd::Error> removePostDataFile();

protected:
    // The request a copy starts from: one of the copied request's own class.
    virtual std::shared_ptr<WCHTTPRequest> emptyCopy() const { return requestWithURL(url()); }

public:
    // --- progress (WCHTTPRequestProgress.cpp) ---
    // The receivers of progress, held weakly, read and written under cancelledLock.
    std::weak_ptr<WCHTTPRequestDelegate> queue() const;
    // The queue hears the request's outcomes; `progress`, when given (the
    // same queue, seen as a WCProgressDelegate), hears its bytes too.
    void setQueue(std::weak_ptr<WCHTTPRequestDelegate> queue, std::weak_ptr<WCProgressDelegate> progress = {});
    std::weak_ptr<WCProgressDelegate> queueProgressDelegate() const;
    std::weak_ptr<WCProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver);
    std::weak_ptr<WCProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver);
    // Reports bytes moved since the last report: run by the status check and
    // at the end of the stream.
    void updateProgressIndicators();
    void updateUploadProgress();
    void updateDownloadProgress();
    // Sizes announced to the queue, then to the upload (download) delegate.
    void incrementUploadSizeBy(int64_t amount);
    void incrementDownloadSizeBy(int64_t amount);
    // Takes back the bytes reported as sent and sets the upload fraction to 0.
    void removeUploadProgressSoFar();
    // At the start of an attempt: the upload size grows by the body and both
    // fractions go back to 0 (the download's only when not resuming).
    void resetProgressForAttempt();
    // Hands `progress` of `total` to the receiver as a fraction (for a total
    // of 0: 1.0 once the request is complete, 0 before).
    static void updateProgressIndicator(const WCProgressTarget& target, uint64_t progress, uint64_t total);
    // Runs `invocation` for the receiver in the field on the main thread (at
    // once when already there, queued in order otherwise); nothing when the
    // field is empty.
    static void performSelector(WCProgressInvocation invocation, const WCProgressTarget& target);
    static void performSelector(WCProgressAmountSelector selector, const WCProgressTarget& target, int64_t amount);
    // The main-thread half: the field read again, the call made if it still holds a receiver.
    static void performInvocation(const WCProgressInvocation& invocation, const WCProgressTarget& target);

    // --- downloads to a file (WCHTTPRequestDownload.cpp) ---
    // With resume allowed and a temporary file present: partialDownloadSize
    // from its size. False when the size cannot be read (the request failed).
    bool updatePartialDownloadSize();
    // Deletes the temporary file, if any, and forgets its path; the
    // deletion's failure (code 8), if it failed.
    std::optional<fnd::Error> removeTemporaryDownloadFile();
    // Writes a chunk of the body into the temporary file, starting the file
    // (rewritten, or appended to when the response continues it) with the
    // first chunk of a response. A write error fails the request.
    void writeToDownloadFile(const uint8_t* bytes, size_t length);
    // At the end of the stream: the temporary file moved (or decoded) to
    // the destination; the failure (code 8), if one came.
    std::optional<fnd::Error> finishFileDownload();
    // Closes the file; unless resume is allowed, a file this request wrote is deleted.
    void abandonFileDownload();

    // --- the download cache (WCHTTPRequestCache.cpp) ---
    // Answers the request from the stored response of its cache, when there
    // is one (under policy 2 only when the cache calls it current, or the
    // server just said it is unchanged): status 200, the stored headers and
    // body, success reported and the request finished. A load under way is
    // dropped first.
    bool useDataFromCache();
    // The hooks; each does nothing without a cache. Before connecting: the
    // policy settled, and true when the request was answered without the
    // network (policy 3), else the stored validators added (policy 2).
    bool applyCachePolicy();
    // After the response headers: true when the request was finished from the cache (policy 2).
    bool useCachedDataAfterResponseHeaders();
    // At the end of the stream: the response handed to the cache, when the request kept its body.
    void storeResponseInCache();
    // On failure: true when the stored copy stands in for the failed load
    // (policy 4). A cancelled request stays cancelled.
    bool useCachedDataOnFailure(const std::optional<fnd::Error>& failure);
    // Takes back the validators applyCachePolicy added: once the copy they
    // describe is gone, or the request goes to another address, a 304 to
    // them would leave the request nothing to answer with.
    void dropCacheValidators();

    // --- bandwidth (WCHTTPRequestThrottle.cpp), class-wide under throttleLock ---
    static bool isBandwidthThrottled();
    static uint32_t maxBandwidthPerSecond();
    static void setMaxBandwidthPerSecond(uint32_t bytes);
    static void incrementBandwidthUsedInLastSecond(uint32_t bytes);
    // Gives back bytes counted ahead that were not sent after all (a read
    // that gave fewer than it reserved); never below nothing.
    static void returnUnusedBandwidth(uint32_t bytes);
    static uint32_t averageBandwidthUsedPerSecond();
    static void measureBandwidthUsage();
    // The most a throttled body read may take now (0: wait for the next period).
    static uint32_t maxUploadReadLength();
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void throttleBandwidthForWWANUsingLimit(uint32_t limit);
    static void registerForNetworkReachabilityNotifications();
    static void unsubscribeFromNetworkReachabilityNotifications();
    static bool isNetworkReachableViaWWAN();
    static void reachabilityChanged();
    // Periods and resume times are read on this clock (monotonic unless
    // set); a new clock starts the measurement afresh.
    static void setBandwidthClock(std::shared_ptr<fnd::Clock> clock);
    // Holds the read stream back while throttled streams must wait, and lets
    // it go again once they may move.
    void performThrottling();
    // The most one response read takes: `chunk`, or less while throttled.
    static size_t throttledReadSize(size_t chunk);
    // Whether streams must stay out of their loop until the resume time.
    static bool isHeldBackByThrottling();

    // --- fields (getter and setter of each) ---
    WC_LOCKED_PROPERTY(std::optional<fnd::URL>, url, setURL);
    WC_LOCKED_PROPERTY(std::optional<fnd::URL>, originalURL, setOriginalURL);
    WC_LOCKED_PROPERTY(std::weak_ptr<WCHTTPRequestDelegate>, delegate, setDelegate);
    WC_LOCKED_PROPERTY(std::string, requestMethod, setRequestMethod) = "GET";
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::Data>, postBody, setPostBody);
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::Data>, compressedPostBody, setCompressedPostBody);
    WC_LOCKED_PROPERTY(bool, shouldStreamPostDataFromDisk, setShouldStreamPostDataFromDisk) = false;
    WC_LOCKED_PROPERTY(std::optional<std::string>, postBodyFilePath, setPostBodyFilePath);
    WC_LOCKED_PROPERTY(std::optional<std::string>, compressedPostBodyFilePath, setCompressedPostBodyFilePath);
    WC_LOCKED_PROPERTY(bool, didCreateTemporaryPostDataFile, setDidCreateTemporaryPostDataFile) = false;
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::OutputStream>, postBodyWriteStream, setPostBodyWriteStream);
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::InputStream>, postBodyReadStream, setPostBodyReadStream);
    WC_LOCKED_PROPERTY(std::optional<net::HTTPHeaderFields>, requestHeaders, setRequestHeaders);
    WC_LOCKED_PROPERTY(bool, haveBuiltRequestHeaders, setHaveBuiltRequestHeaders) = false;
    WC_LOCKED_PROPERTY(std::optional<net::HTTPHeaderFields>, responseHeaders, setResponseHeaders);
    WC_LOCKED_PROPERTY(std::vector<net::HTTPCookie>, requestCookies, setRequestCookies);
    WC_LOCKED_PROPERTY(std::vector<net::HTTPCookie>, responseCookies, setResponseCookies);
    WC_LOCKED_PROPERTY(bool, useCookiePersistence, setUseCookiePersistence) = true;
    WC_LOCKED_PROPERTY(bool, useKeychainPersistence, setUseKeychainPersistence) = false;
    WC_LOCKED_PROPERTY(bool, useSessionPersistence, setUseSessionPersistence) = true;
    WC_LOCKED_PROPERTY(bool, allowCompressedResponse, setAllowCompressedResponse) = true;
    WC_LOCKED_PROPERTY(bool, shouldCompressRequestBody, setShouldCompressRequestBody) = false;
    WC_LOCKED_PROPERTY(std::optional<std::string>, downloadDestinationPath, setDownloadDestinationPath);
    WC_LOCKED_PROPERTY(std::optional<std::string>, temporaryFileDownloadPath, setTemporaryFileDownloadPath);
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::OutputStream>, fileDownloadOutputStream, setFileDownloadOutputStream);
    WC_LOCKED_PROPERTY(bool, complete, setComplete) = false;
    WC_LOCKED_PROPERTY(std::optional<fnd::Error>, error, setError);
    WC_LOCKED_PROPERTY(std::optional<std::string>, username, setUsername);
    WC_LOCKED_PROPERTY(std::optional<std::string>, password, setPassword);
    WC_LOCKED_PROPERTY(std::optional<std::string>, domain, setDomain);
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyUsername, setProxyUsername);
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyPassword, setProxyPassword);
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyDomain, setProxyDomain);
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::Data>, rawResponseData, setRawResponseData);
    WC_LOCKED_PROPERTY(std::shared_ptr<WCReadStream>, readStream, setReadStream);
    WC_LOCKED_PROPERTY(WCCredentials, requestCredentials, setRequestCredentials);
    WC_LOCKED_PROPERTY(int32_t, authenticationRetryCount, setAuthenticationRetryCount) = 0;
    WC_LOCKED_PROPERTY(std::optional<std::string>, authenticationScheme, setAuthenticationScheme);
    WC_LOCKED_PROPERTY(std::optional<std::string>, authenticationRealm, setAuthenticationRealm);
    WC_LOCKED_PROPERTY(bool, shouldPresentAuthenticationDialog, setShouldPresentAuthenticationDialog) = false;
    WC_LOCKED_PROPERTY(bool, shouldPresentProxyAuthenticationDialog, setShouldPresentProxyAuthenticationDialog) = true;
    WC_LOCKED_PROPERTY(WCCredentials, proxyCredentials, setProxyCredentials);
    WC_LOCKED_PROPERTY(int32_t, proxyAuthenticationRetryCount, setProxyAuthenticationRetryCount) = 0;
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyAuthenticationScheme, setProxyAuthenticationScheme);
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyAuthenticationRealm, setProxyAuthenticationRealm);
    WC_LOCKED_PROPERTY(int32_t, responseStatusCode, setResponseStatusCode) = 0;
    WC_LOCKED_PROPERTY(std::optional<std::string>, responseStatusMessage, setResponseStatusMessage);
    WC_LOCKED_PROPERTY(uint64_t, contentLength, setContentLength) = 0;
    WC_LOCKED_PROPERTY(uint64_t, partialDownloadSize, setPartialDownloadSize) = 0;
    WC_LOCKED_PROPERTY(uint64_t, postLength, setPostLength) = 0;
    WC_LOCKED_PROPERTY(uint64_t, totalBytesRead, setTotalBytesRead) = 0;
    WC_LOCKED_PROPERTY(uint64_t, totalBytesSent, setTotalBytesSent) = 0;
    WC_LOCKED_PROPERTY(uint64_t, lastBytesRead, setLastBytesRead) = 0;
    WC_LOCKED_PROPERTY(uint64_t, lastBytesSent, setLastBytesSent) = 0;
    WC_LOCKED_PROPERTY(WCRequestSelector, didStartSelector,
                       setDidStartSelector) = &WCHTTPRequestDelegate::requestStarted;
    WC_LOCKED_PROPERTY(WCRequestSelector, didReceiveResponseHeadersSelector,
                       setDidReceiveResponseHeadersSelector) = &WCHTTPRequestDelegate::requestReceivedResponseHeaders;
    WC_LOCKED_PROPERTY(WCRequestSelector, didFinishSelector,
                       setDidFinishSelector) = &WCHTTPRequestDelegate::requestFinished;
    WC_LOCKED_PROPERTY(WCRequestSelector, didFailSelector, setDidFailSelector) = &WCHTTPRequestDelegate::requestFailed;
    WC_LOCKED_PROPERTY(WCRequestDataSelector, didReceiveDataSelector,
                       setDidReceiveDataSelector) = &WCHTTPRequestDelegate::requestDidReceiveData;
    WC_LOCKED_PROPERTY(std::optional<double>, lastActivityTime, setLastActivityTime);
    WC_LOCKED_PROPERTY(double, timeOutSeconds, setTimeOutSeconds) = 10.0;
    WC_LOCKED_PROPERTY(bool, shouldResetUploadProgress, setShouldResetUploadProgress) = true;
    WC_LOCKED_PROPERTY(bool, shouldResetDownloadProgress, setShouldResetDownloadProgress) = true;
    WC_LOCKED_PROPERTY(std::weak_ptr<WCHTTPRequest>, mainRequest, setMainRequest);
    WC_LOCKED_PROPERTY(bool, showAccurateProgress, setShowAccurateProgress) = true;
    WC_LOCKED_PROPERTY(bool, updatedProgress, setUpdatedProgress) = false;
    WC_LOCKED_PROPERTY(bool, haveBuiltPostBody, setHaveBuiltPostBody) = false;
    WC_LOCKED_PROPERTY(uint64_t, uploadBufferSize, setUploadBufferSize) = 0;
    WC_LOCKED_PROPERTY(std::string, defaultResponseEncoding,
                       setDefaultResponseEncoding) = kWCHTTPRequestDefaultResponseEncoding;
    WC_LOCKED_PROPERTY(std::optional<std::string>, responseEncoding, setResponseEncoding);
    WC_LOCKED_PROPERTY(bool, allowResumeForFileDownloads, setAllowResumeForFileDownloads) = false;
    WC_LOCKED_PROPERTY(fnd::Value, userInfo, setUserInfo);
    WC_LOCKED_PROPERTY(bool, useHTTPVersionOne, setUseHTTPVersionOne) = false;
    WC_LOCKED_PROPERTY(bool, shouldRedirect, setShouldRedirect) = true;
    WC_LOCKED_PROPERTY(bool, needsRedirect, setNeedsRedirect) = false;
    WC_LOCKED_PROPERTY(int32_t, redirectCount, setRedirectCount) = 0;
    WC_LOCKED_PROPERTY(bool, validatesSecureCertificate, setValidatesSecureCertificate) = true;
    WC_LOCKED_PROPERTY(std::optional<std::string>, proxyHost, setProxyHost);
    WC_LOCKED_PROPERTY(int32_t, proxyPort, setProxyPort) = 0;
    WC_LOCKED_PROPERTY(std::optional<net::ProxyType>, proxyType, setProxyType);
    WC_LOCKED_PROPERTY(std::optional<fnd::URL>, PACurl, setPACurl);
    WC_LOCKED_PROPERTY(int32_t, authenticationNeeded, setAuthenticationNeeded) = 0;
    WC_LOCKED_PROPERTY(bool, shouldPresentCredentialsBeforeChallenge,
                       setShouldPresentCredentialsBeforeChallenge) = true;
    WC_LOCKED_PROPERTY(bool, inProgress, setInProgress) = false;
    WC_LOCKED_PROPERTY(bool, readStreamIsScheduled, setReadStreamIsScheduled) = false;
    WC_LOCKED_PROPERTY(int32_t, numberOfTimesToRetryOnTimeout, setNumberOfTimesToRetryOnTimeout) = 0;
    WC_LOCKED_PROPERTY(int32_t, retryCount, setRetryCount) = 0;
    WC_LOCKED_PROPERTY(bool, shouldAttemptPersistentConnection, setShouldAttemptPersistentConnection) = true;
    WC_LOCKED_PROPERTY(double, persistentConnectionTimeoutSeconds, setPersistentConnectionTimeoutSeconds) = 60.0;
    WC_LOCKED_PROPERTY(bool, connectionCanBeReused, setConnectionCanBeReused) = false;
    WC_LOCKED_PROPERTY(std::shared_ptr<WCConnectionRecord>, connectionInfo, setConnectionInfo);
    WC_LOCKED_PROPERTY(bool, shouldUseRFC2616RedirectBehaviour, setShouldUseRFC2616RedirectBehaviour) = false;
    WC_LOCKED_PROPERTY(bool, downloadComplete, setDownloadComplete) = false;
    WC_LOCKED_PROPERTY(std::optional<int64_t>, requestID, setRequestID);
    WC_LOCKED_PROPERTY(std::string, runLoopMode, setRunLoopMode) = std::string(fnd::kDefaultRunLoopMode);
    WC_LOCKED_PROPERTY(std::shared_ptr<fnd::Timer>, statusTimer, setStatusTimerField);
    WC_LOCKED_PROPERTY(std::weak_ptr<WCCacheDelegate>, downloadCache, setDownloadCache);
    WC_LOCKED_PROPERTY(int32_t, cachePolicy, setCachePolicy) = 0;
    WC_LOCKED_PROPERTY(int32_t, cacheStoragePolicy, setCacheStoragePolicy) = 0;
    WC_LOCKED_PROPERTY(bool, didUseCachedResponse, setDidUseCachedResponse) = false;
    WC_LOCKED_PROPERTY(double, secondsToCache, setSecondsToCache) = 0;

public:
    fnd::RecursiveLock& cancelledLock() { return cancelledLock_; }

private:
    std::shared_ptr<WCHTTPRequest> self();
    // What a copy and a HEAD request both take: headers, cookies,
    // credentials, proxy and connection settings.
    void copyConnectionSettingsTo(WCHTTPRequest& other) const;
    // Whether the header was read, without copying it (asked once per chunk).
    bool hasResponseHeaders() const;
    // The loop the current attempt runs on, and "now" on its clock.
    fnd::RunLoop& requestLoop();
    double now();
    // One notification: the selector field to the delegate, then the fixed
    // selector to the queue, each on the main thread.
    void notifyDelegates(WCRequestSelector WCHTTPRequest::*selectorField, WCRequestSelector queueSelector);
    // Packages one send for the main thread; selector and target are read
    // again when it runs. A null `selectorField` sends `fixedSelector`.
    void callSelectorOnMainThread(WCRequestSelector WCHTTPRequest::*selectorField, WCRequestSelector fixedSelector,
                                  std::weak_ptr<WCHTTPRequestDelegate> WCHTTPRequest::*targetField);
    void callSelectorCallback(WCRequestSelector WCHTTPRequest::*selectorField, WCRequestSelector fixedSelector,
                              std::weak_ptr<WCHTTPRequestDelegate> WCHTTPRequest::*targetField);
    void handleStreamEvent(const WCReadStream* stream, unsigned event);
    static void closeStreamOnItsLoop(std::shared_ptr<WCReadStream> stream, std::weak_ptr<fnd::RunLoop> loop,
                                     std::string mode);
    // Steps of the attempt.
    // Decides the proxy from the request's fields or the system's settings;
    // the PAC script still to run for it, if any.
    std::optional<fnd::URL> findProxy(const fnd::URL& target);
    // Runs the script on a worker (PACLookup: a failed script means direct);
    // the attempt goes on with openAttempt when its answer comes back.
    void lookUpProxy(const fnd::URL& target, const fnd::URL& script);
    void proxyLookedUp(const fnd::URL& target, const std::vector<net::ProxyEntry>& proxies);
    void useProxyFrom(const std::vector<net::ProxyEntry>& proxies);
    // The attempt's stream, once its proxy is known: made, connected, opened.
    void openAttempt(const fnd::URL& target);
    void applyProxy(WCReadStream& stream, const fnd::URL& target);
    // Takes or makes this attempt's connection record; the stream the record
    // held before, to close once the new one is open.
    std::shared_ptr<WCConnectionRecord> chooseConnection(const fnd::URL& target, WCReadStream& stream);
    void failToStart(const std::string& message);
    void readContentLength(const net::HTTPMessage& header);
    void applyKeepAlive(const net::HTTPMessage& header);
    void prepareRedirect(const fnd::URL& target, int status);
    // The 401 (server) or 407 (proxy) step, holding cancelledLock.
    void answerChallenge(bool proxy);
    // Asks the delegate, else shows the dialog; false when neither can be.
    bool askForCredentials(bool proxy);
    bool askDelegate(bool proxy);
    bool presentAuthenticationDialog();
    // Runs `step` on the thread whose loop the request runs on (at once when
    // that is this thread, or when the request has no loop of its own).
    void performOnRequestThread(std::function<void(WCHTTPRequest&)> step);
    // User name and password from the main request, else the request's own.
    std::optional<net::HTTPCredentials> credentialFields(bool proxy) const;
    bool applyChallengeCredentials(bool proxy, const WCCredentials& credentials);
    // A session record's credentials applied to the current challenge.
    bool applySessionCredentials(bool proxy);
    // This attempt's body stream (throttled), also kept in postBodyReadStream;
    // none when the request has no body to send.
    std::unique_ptr<fnd::InputStream> makePostBodyStream();
    // Closes postBodyReadStream on the loop that reads it.
    void closePostBodyReadStream();

    // One progress message to the queue, then to the delegate in `field`.
    void reportProgressAmount(WCProgressAmountSelector selector, WCProgressReceiver field, int64_t amount);
    WCProgressTarget progressTarget(WCProgressReceiver field);
    // A receiver field read or written whole under cancelledLock.
    template <class Field>
    Field lockedField(const Field& field) const;
    template <class Field>
    void setLockedField(Field& field, Field value);

    // How a response carries on the temporary file of a download.
    enum class PartialFileUse {
        rewrite,   // the whole body: the file starts afresh
        append,    // the rest, from the file's end
        complete,  // the file already holds everything: the body is dropped
        mismatch,  // a range that does not continue the file: a failure
    };
    PartialFileUse partialFileUse() const;
    // Decides the current response's use of the file and opens it when the
    // body is to be written; the failure (code 8), if one came.
    std::optional<fnd::Error> startDownloadFile();
    std::optional<fnd::Error> replaceDownloadDestination(const std::string& source, const std::string& destination);
    void closeDownloadFile();

    mutable std::mutex propertyMutex_;
    mutable fnd::RecursiveLock cancelledLock_{"cancelledLock"};
    std::weak_ptr<WCHTTPRequestDelegate> queue_;
    std::weak_ptr<WCProgressDelegate> queueProgressDelegate_;
    std::weak_ptr<WCProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<WCProgressDelegate> downloadProgressDelegate_;
    // The current response's use of the download file, once decided.
    std::optional<PartialFileUse> partialFileUse_;
    // The temporary download file holds bytes this request wrote.
    bool wroteTemporaryDownloadFile_ = false;
    std::optional<net::HTTPMessage> request_;
    std::optional<net::HTTPAuthentication> requestAuthentication_;
    std::optional<net::HTTPAuthentication> proxyAuthentication_;
    // The loop the current attempt's stream and timer are scheduled on.
    std::weak_ptr<fnd::RunLoop> runLoop_;
    // The attempt's PAC script being fetched and run; under cancelledLock.
    std::shared_ptr<net::PACLookup> pacLookup_;
    std::atomic<bool> waitingForCredentials_{false};
};
