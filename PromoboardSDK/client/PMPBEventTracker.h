#pragma once

#include "PromoboardSDK/service/PMSDKWebService.h"

#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

// The promotion client's usage events: small records of what the user did
// with the panel and its notifications, kept in the file cache until the
// service (service 301) acknowledges them with exactly "ACK".
//
// The event API for every part of the client:
//
//   PMPBEventTracker::addEvent(int code, int notificationID);
//
// with one of the codes below and the notification's identifier (0 where
// the event concerns none). It returns at once; the record is written on a
// global queue.
//
// Files: "PMSessionDataFile" holds the records waiting to be sent;
// "PMSessionDataFileTemp" those made while an upload is under way. One
// mutex guards every read-append-save of either file and the uploading
// flag, so that no record slips between an upload's read and its flag, and
// the flag is set before the upload reads.
class PMPBEventTracker final : public PMWSResponder, public std::enable_shared_from_this<PMPBEventTracker> {
public:
    enum Code : int {
        kOpened = 1,         // a notification opened by a tap
        kAllMarkedRead = 2,  // mark-all-read in the panel
        kShownUnread = 3,    // shown while unread, first time in a session
        kPanelShown = 4,
        kPanelClosed = 5,         // the panel or its web view closed
        kDroppedAsInstalled = 7,  // the promoted application is installed
        kFeedbackSent = 8,
        kAppStorePromptDeclined = 11,
        kLeavePromptDeclined = 12,  // Safari, review or other-application prompt
        kFeedbackShown = 13,
        kShownRead = 14,   // shown while read, first time in a session
        kAppMissing = 15,  // a tapped link named an application not installed
        kPoweredByAccepted = 16,
        kPoweredByDeclined = 17,
        kOpenedByIdentifier = 18,  // opened through its identifier (push)
    };
    static constexpr std::string_view kSessionDataFile = "PMSessionDataFile";
    static constexpr std::string_view kSessionDataTempFile = "PMSessionDataFileTemp";
    static constexpr std::string_view kAcknowledgement = "ACK";
    static constexpr int kEventsService = 301;

    static std::shared_ptr<PMPBEventTracker> sharedInstance();

    // Records one event asynchronously (see above).
    static void addEvent(int code, int notificationID);
    // Uploads the waiting records: nothing when offline, already uploading,
    // or with nothing waiting.
    static void sendSessionData();
    // From now on: an upload whenever the application becomes active, goes
    // to the background or terminates.
    static void addObservers();
    static void removeObservers();

    // Codes whose records name their notification ("id", and "ta").
    static bool namesNotification(int code);
    // The record as it is stored: "e", "t" (UTC seconds), and for those codes "id" and "ta".
    static fnd::Value makeRecord(int code, int notificationID);
    // The same work as addEvent, on the calling thread.
    void recordEvent(int code, int notificationID);

    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override;
    void mergeTempSessionDataIntoMainSessionDataFile();
    bool isUploading() const { return isUploading_; }

    // Idle, no observers (tests; the files are the cache's).
    void resetForTesting();

    PMPBEventTracker() = default;

private:
    void upload();
    void append(std::string_view file, const fnd::Value& record);
    void mergeLocked();

    std::mutex filesLock_;
    std::atomic<bool> isUploading_ = false;
    std::mutex observersLock_;
    std::vector<fnd::ObservationToken> observers_;
};
