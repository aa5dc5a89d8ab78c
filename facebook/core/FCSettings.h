#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

// The logging behaviours: the names FCLogger checks against the enabled set.
inline constexpr std::string_view FCLoggingBehaviorFCRequests = "fc_requests";
inline constexpr std::string_view FCLoggingBehaviorFCURLConnections = "fcurl_connections";
// When enabled, access tokens are written as they are rather than hidden.
inline constexpr std::string_view FCLoggingBehaviorAccessTokens = "include_access_tokens";
inline constexpr std::string_view FCLoggingBehaviorSessionStateTransitions = "state_transitions";
inline constexpr std::string_view FCLoggingBehaviorPerformanceCharacteristics = "perf_characteristics";

// The Facebook client's process-wide settings. Safe from any thread.
class FCSettings {
public:
    using BehaviorSet = std::set<std::string, std::less<>>;

    // The enabled logging behaviours; empty at start, so the client's
    // diagnostic logger stays silent until someone enables one.
    static BehaviorSet loggingBehavior();
    static void setLoggingBehavior(BehaviorSet behaviors);
    static bool isLoggingBehaviorEnabled(std::string_view behavior);
    static bool isAnyLoggingBehaviorEnabled();

    // --- The install report: once per installation the service is told
    // that the application was installed, with the device's advertising
    // identifier and the attribution id the Facebook application left on the
    // pasteboard "fb_app_attribution", when the service supports it for the
    // application. The date of the report is kept in the user defaults.
    static constexpr std::string_view kLastAttributionPingKeyFormat = "com.vorteska.fcclient:lastAttributionPing%@";
    static constexpr std::string_view kAttributionPasteboardName = "fb_app_attribution";

    // Whether creating a session or a transfer triggers the report; true at start.
    static bool shouldAutoPublishInstall();
    static void setShouldAutoPublishInstall(bool autoPublish);
    // The first call of a launch (while the flag is on) schedules
    // publishInstall 0.1 s later on the calling thread's run loop; a report
    // whose post failed lets the next call schedule it again.
    static void autoPublishInstall(const std::optional<std::string>& appID);
    // Asks the service whether it takes install reports for the identifier
    // (the session's default one when none), then posts the report, unless
    // one was recorded or there is nothing to report. Network failures end
    // the attempt silently; nothing is shown.
    static void publishInstall(const std::optional<std::string>& appID);
    // How often autoPublishInstall was called in this process.
    static unsigned autoPublishInstallCallCountForTesting();
    // A new launch: the guard open, the flag on.
    static void resetInstallPublishingForTesting();
};
