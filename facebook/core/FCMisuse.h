#pragma once

#include <string_view>

// What a caller's misuse of the client costs (a session used from another
// thread, a connection used out of order). A development build stops there,
// so that the fault shows where it was made; the shipped program logs it and
// refuses the call, keeping the user's session and requests as they were.
// The choice is made at run time, here alone, so that both behaviours are
// compiled into every build and its tests can hold each of them.
enum class FCMisusePolicy { Stop, LogAndRefuse };

// Stop in a build with assertions, LogAndRefuse in one without, until set.
FCMisusePolicy fcMisusePolicy();
// Returns the policy it replaces. Safe from any thread.
FCMisusePolicy setFCMisusePolicy(FCMisusePolicy policy);

// Logs `message`, then stops the program when the policy says so.
void reportFCMisuse(std::string_view message);

// Sets a policy for its own lifetime, then puts the previous one back.
class FCMisusePolicyScope {
public:
    explicit FCMisusePolicyScope(FCMisusePolicy policy) : previous_(setFCMisusePolicy(policy)) {}
    ~FCMisusePolicyScope() { setFCMisusePolicy(previous_); }
    FCMisusePolicyScope(const FCMisusePolicyScope&) = delete;
    FCMisusePolicyScope& operator=(const FCMisusePolicyScope&) = delete;

private:
    FCMisusePolicy previous_;
};
