#pragma once

// For tests that need something from the machine (a program, a package's
// files): on a developer's machine its absence skips the test; on the CI
// service ($CI set, as CI services do), where scripts/deps installs all of
// it, its absence fails the test, so that a broken install cannot pass as a
// run of skipped tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testing_support {

inline bool runsInCI()
{
    const char* value = std::getenv("CI");
    if (!value)
        return false;
    const std::string v = value;
    return !v.empty() && v != "0" && v != "false";
}

}  // namespace testing_support

// Skips the test with `message`, or fails it in CI. A statement of the test's
// body (a skip or failure returns from it); `message` may be a stream chain.
#define KESTROVA_SKIP_OUTSIDE_CI(message)                                                                              \
    do {                                                                                                               \
        if (testing_support::runsInCI())                                                                               \
            GTEST_FAIL() << message << " (CI is set: what scripts/deps installs must be here)";                        \
        GTEST_SKIP() << message;                                                                                       \
    } while (0)
