#pragma once

#include "PromoboardSDK/service/PMHTTPManager.h"
#include "PromoboardSDK/service/PMPBReachability.h"
#include "PromoboardSDK/service/PMSDKCache.h"

#include "network/RepeatedFailureLog.h"

#include "foundation/Error.h"
#include "foundation/ObservationToken.h"
#include "foundation/OperationQueue.h"
#include "foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Hears the one answer of a service request: (result, nothing) or (nothing
// or a tagged result, the error); see PMSDKWebService.
class PMWSResponder {
public:
    virtual ~PMWSResponder() = default;
    virtual void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) = 0;
};

// The promotion client's one road to its service. A request names a service
// number and parameters; the layer makes the URL, keys the request by the
// MD5 digest of URL and parameters, answers from the file cache when the
// caller allows it, folds identical requests in flight into one, runs the
// others as PMHTTPManager operations (at most 8 at once) and gives every
// request exactly one answer. Requests that set state at the service (the
// badge flags) go apart, one at a time in the order they were made
// (postJSONInOrder). The answers:
// - JSON: (the dictionary, nothing) or (null, the error); a body that is not
//   "{...}" is kPMErrorNotJSON;
// - raw data and images: (the data, nothing) or (null, the error); with a
//   tag, ({"tag": tag, "data": data}, nothing), and on failure "data" holds
//   the error as {"domain", "code", "userInfo"}.
// Network answers and folded ones arrive on the operation's thread, cached
// ones and images from memory on the calling thread before the call
// returns, images from the file cache on the main thread.
//
// A failed request is logged with its address and cause the first time, and
// again only when the cause changes or after the request has succeeded
// (net::RepeatedFailureLog): a service that is down is one line per
// request, not one per refresh. Whether the service's last request got no
// reply at all is kept (serviceUnreachable).
//
// The settings `promotion_service_url` (the service's root, http) and
// `promotion_image_url` name the service; without the first every request
// answers an error (logged once). `promotion_reachability_host` (default:
// the service's host) is the host the layer's probe watches: raw-data
// requests are dropped, unanswered, while it is unreachable.
class PMSDKWebService final : public PMHTTPManagerDelegate, public std::enable_shared_from_this<PMSDKWebService> {
public:
    static constexpr std::string_view kServiceURLSetting = "promotion_service_url";
    static constexpr std::string_view kImageURLSetting = "promotion_image_url";
    static constexpr std::string_view kReachabilityHostSetting = "promotion_reachability_host";
    static constexpr std::string_view kReachabilityChangedNotification = "kReachabilityChangedNotification";
    static constexpr int kMaxConcurrentOperationCount = 8;
    static constexpr double kRequestTimeOut = 20;
    static constexpr double kImageMaxAge = 86400;

    // A request in flight.
    struct Entry {
        std::shared_ptr<PMHTTPManager> request;
        std::shared_ptr<PMWSResponder> originalDelegate;
        bool mustCacheResult = false;
        std::string type;  // "json" or "nsdata"
        std::string hashValue;
        std::optional<fnd::Value> customTag;
    };

    static PMSDKWebService& sharedInstance();
    static bool isConnected();
    // Whether the last request to the service (under `promotion_service_url`;
    // the images may come from elsewhere) ended without any reply: no
    // address, no connection, no answer in time. The network may well be up:
    // the service is down. A reply of any status clears it.
    static bool serviceUnreachable();

    static void getJSONresponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                           bool async, std::shared_ptr<PMWSResponder> delegate);
    static void getJSONresponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                           bool async, std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                           double cacheMaxTimeout);
    // A POST that sets state at the service (a badge flag): sent once every
    // earlier one of these has been answered, so that the service applies
    // them in the order they were made, and never folded into an identical
    // one in flight (flags 1, 0, 1 are three requests, the last one kept).
    // Answered as a JSON request.
    static void postJSONInOrder(int service, const fnd::Value& parameters, std::shared_ptr<PMWSResponder> delegate);
    static void getResponseFromService(int service, const fnd::Value& parameters, const std::string& method, bool async,
                                       std::shared_ptr<PMWSResponder> delegate, bool useCache, double cacheMaxTimeout);
    static void getImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate);
    static void getImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate, const fnd::Value& tag);
    static void getImageFromUrlWithTimeout(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                           double maxAge);
    static void getImageFromUrlWithTimeout(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                           double maxAge, const fnd::Value& tag);

    void requestJSONresponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                        bool async, std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                        double cacheMaxTimeout);
    void requestResponseFromService(int service, const fnd::Value& parameters, const std::string& method, bool async,
                                    std::shared_ptr<PMWSResponder> delegate, bool useCache, double cacheMaxTimeout);
    void requestImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate, double maxAge,
                             std::optional<fnd::Value> tag);
    void downloadImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate, double maxAge,
                              std::optional<fnd::Value> tag);

    // The service's URL under the configured root; "" for an unknown number.
    std::string getWSUrl(int service) const;
    // The request's key text and its digest, the cache key.
    static std::string keyText(const std::string& url, const fnd::Value& parameters);

    bool itemIsBeingRequestedWithHash(const std::string& hash) const;
    void pingOtherIdenticalRequests(const std::optional<Entry>& entry, const fnd::Value& result,
                                    const std::optional<fnd::Error>& error);
    void removeFromLookUp(const std::string& tag);
    void receivedDataFromAFHTTPManager(const fnd::Result<fnd::Data>& result, const std::string& tag) override;

    fnd::OperationQueue& sharedQueue() { return *sharedQueue_; }
    std::shared_ptr<PMPBReachability> hostReach() const;
    bool connected() const { return connected_; }
    // Lookups still waiting for their answer or having it delivered: zero
    // once every delegate has had its call.
    size_t lookupCount() const;
    int32_t lookupNum() const;

    // Called on every kNetworkReachabilityChangedNotification.
    void reachabilityChanged(const void* object);
    void removeObservers();

    // Cancels every request and waits until each has ended and answered
    // (turning the main loop meanwhile when called on the main thread).
    void endRequests();
    // At process exit: stops watching the network, then ends the requests.
    void endAtExit();
    // A new probe for the current settings and routing table, an empty
    // lookup, `connected` NO, the service not known unreachable and no
    // failure logged yet (tests; requests in flight are forgotten).
    void resetForTesting();

private:
    PMSDKWebService();
    void makeProbe();
    // What an ended request tells: a failure (its error, a failing status or
    // both) to the failure log, or its success, which clears that log's
    // entry; for a request to the service, whether a reply came. Nothing for
    // one stopped before it ran.
    void noteOutcome(const PMHTTPManager& request, const std::optional<fnd::Error>& error);
    // Answers from a cache entry younger than `maxAge` (any age at 0 or
    // less) that reads as `type`; false when there is none.
    static bool answerFromCache(const std::string& key, const std::string& hash, PMSDKCache::Type type, double maxAge,
                                const std::shared_ptr<PMWSResponder>& delegate);
    std::shared_ptr<PMHTTPManager> makeOperation(const std::string& url, const fnd::Value& parameters,
                                                 const std::string& method, bool async);
    // Stores the entry and tells whether an identical request is already in
    // flight, in one step, so that no answer can pass between the two.
    bool storeEntry(const std::string& tag, Entry entry);
    std::string nextTag();
    void enqueue(const std::string& tag, Entry entry, fnd::OperationQueue& queue);
    // Every request of both queues.
    size_t operationCount() const;
    void cancelAllOperations();
    // The entry of `tag` (into `finished`) and every entry folded into it,
    // removed in one step: a request stored meanwhile either is among them
    // or found nothing in flight and went to the network itself.
    std::vector<Entry> takeEntries(const std::string& tag, std::optional<Entry>& finished);
    // Removes and returns the entries of the hash; the lookup lock held.
    std::vector<Entry> takeFoldedLocked(const std::string& hash);
    void answerUnanswered(const std::string& tag);
    static void answer(const Entry& entry, const fnd::Value& result, const std::optional<fnd::Error>& error);
    static void answerData(const std::shared_ptr<PMWSResponder>& delegate, const std::optional<fnd::Value>& tag,
                           const fnd::Result<fnd::Data>& result);

    std::shared_ptr<fnd::OperationQueue> sharedQueue_;
    std::shared_ptr<fnd::OperationQueue> orderedQueue_;  // one at a time
    mutable std::mutex probeLock_;
    std::shared_ptr<PMPBReachability> hostReach_;
    std::atomic<bool> connected_ = false;
    std::atomic<bool> serviceUnreachable_ = false;
    net::RepeatedFailureLog failureLog_{"Promotion"};
    mutable std::mutex lookup_;
    std::map<std::string, Entry> lookupEntries_;
    size_t answersBeingDelivered_ = 0;  // taken out of lookupEntries_, delegates not yet called
    int32_t lookupNum_ = 1;
    fnd::ObservationToken reachabilityObservation_;
};
