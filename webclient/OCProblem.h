#pragma once

#include "foundation/Value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The reason an OAuth service gives for refusing a call ("oauth_problem="
// in its reply), one of a fixed list of ten; its place in the list is its code.
class OCProblem {
public:
    static constexpr std::string_view signature_method_rejected = "signature_method_rejected";
    static constexpr std::string_view parameter_absent = "parameter_absent";
    static constexpr std::string_view version_rejected = "version_rejected";
    static constexpr std::string_view consumer_key_unknown = "consumer_key_unknown";
    static constexpr std::string_view token_rejected = "token_rejected";
    static constexpr std::string_view signature_invalid = "signature_invalid";
    static constexpr std::string_view nonce_used = "nonce_used";
    static constexpr std::string_view timestamp_refused = "timestamp_refused";
    static constexpr std::string_view token_expired = "token_expired";
    static constexpr std::string_view token_not_renewable = "token_not_renewable";

    // The ten problems in code order.
    static const std::array<std::string_view, 10>& validProblems();

    // Holds the text unchecked.
    static OCProblem initWithPointer(std::string problem) { return OCProblem(std::move(problem)); }
    // Nothing unless the text is one of the ten.
    static std::optional<OCProblem> initWithProblem(std::string_view problem);
    // The problem the first "oauth_problem=" piece of a reply names; nothing
    // without one, or for a problem outside the list.
    static std::optional<OCProblem> initWithResponseBody(std::string_view body);
    static std::optional<OCProblem> problemWithResponseBody(std::string_view body)
    {
        return initWithResponseBody(body);
    }

    static OCProblem SignatureMethodRejected() { return OCProblem(signature_method_rejected); }
    static OCProblem ParameterAbsent() { return OCProblem(parameter_absent); }
    static OCProblem VersionRejected() { return OCProblem(version_rejected); }
    static OCProblem ConsumerKeyUnknown() { return OCProblem(consumer_key_unknown); }
    static OCProblem TokenRejected() { return OCProblem(token_rejected); }
    static OCProblem SignatureInvalid() { return OCProblem(signature_invalid); }
    static OCProblem NonceUsed() { return OCProblem(nonce_used); }
    static OCProblem TimestampRefused() { return OCProblem(timestamp_refused); }
    static OCProblem TokenExpired() { return OCProblem(token_expired); }
    static OCProblem TokenNotRenewable() { return OCProblem(token_not_renewable); }

    const std::string& problem() const { return problem_; }
    bool isEqualToProblem(const OCProblem& other) const { return problem_ == other.problem_; }
    bool isEqualToString(std::string_view text) const { return problem_ == text; }
    bool isEqualTo(const OCProblem& other) const { return isEqualToProblem(other); }
    // A string compares as isEqualToString; any other value is unequal.
    bool isEqualTo(const fnd::Value& other) const { return other.isString() && isEqualToString(other.string()); }
    bool operator==(const OCProblem& other) const { return isEqualToProblem(other); }
    // The place in validProblems(); -1 for a text outside the list.
    int code() const;
    // "OAuth Problem: <problem>".
    std::string description() const;

private:
    explicit OCProblem(std::string_view problem) : problem_(problem) {}

    std::string problem_;
};
