#include "webclient/OCProblem.h"

#include "foundation/StringUtils.h"

#include <algorithm>

namespace {

constexpr std::string_view kOAuthProblemPiecePrefix = "oauth_problem=";

}  // namespace

const std::array<std::string_view, 10>& OCProblem::validProblems()
{
    static constexpr std::array<std::string_view, 10> problems = {
        signature_method_rejected, parameter_absent, version_rejected,  consumer_key_unknown, token_rejected,
        signature_invalid,         nonce_used,       timestamp_refused, token_expired,        token_not_renewable,
    };
    return problems;
}

std::optional<OCProblem> OCProblem::initWithProblem(std::string_view problem)
{
    const auto& list = validProblems();
    auto found = std::find(list.begin(), list.end(), problem);
    if (found == list.end())
        return std::nullopt;
    return OCProblem(*found);
}

std::optional<OCProblem> OCProblem::initWithResponseBody(std::string_view body)
{
    for (const std::string& piece : fnd::componentsSeparatedByString(body, "&")) {
        if (!fnd::hasPrefix(piece, kOAuthProblemPiecePrefix))
            continue;
        const std::string_view named = std::string_view(piece).substr(kOAuthProblemPiecePrefix.size());
        return initWithProblem(named.substr(0, named.find('=')));
    }
    return std::nullopt;
}

int OCProblem::code() const
{
    const auto& list = validProblems();
    auto found = std::find(list.begin(), list.end(), problem_);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

std::string OCProblem::description() const { return "OAuth Problem: " + problem_; }
