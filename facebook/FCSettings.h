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

    // Reports the application's installation to the service once, for the
    // identifier or the configured one. Nothing is reported yet; every new
    // login session and every transfer calls it, so the report can come
    // without touching them.
    static void autoPublishInstall(const std::optional<std::string>& appID);
    // How often autoPublishInstall was called in this process.
    static unsigned autoPublishInstallCallCountForTesting();
};
