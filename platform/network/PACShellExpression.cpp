#include "network/PACShellExpression.h"

#include <cstdint>

namespace net {

namespace {

constexpr uint32_t kStepsBetweenStopChecks = 4096;

// The offset after the character that starts at `at`.
size_t nextCharacter(std::string_view text, size_t at)
{
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
        ++at;
    return at;
}

}  // namespace

ShellMatch matchShellExpression(std::string_view text, std::string_view pattern, const std::function<bool()>& stop)
{
    constexpr size_t kNoStar = std::string_view::npos;
    size_t t = 0, p = 0;
    size_t star = kNoStar, starText = 0;  // the last star seen, and where its run would end
    uint32_t steps = 0;
    while (t < text.size()) {
        if (++steps == kStepsBetweenStopChecks) {
            steps = 0;
            if (stop())
                return ShellMatch::Stopped;
        }
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t = nextCharacter(text, t);
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != kNoStar) {
            // The star takes one more character and the rest is tried again.
            p = star + 1;
            t = starText = nextCharacter(text, starText);
        } else {
            return ShellMatch::NoMatch;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size() ? ShellMatch::Match : ShellMatch::NoMatch;
}

}  // namespace net
