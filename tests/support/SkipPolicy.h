#pragma once

// What a test process does with the tests that skipped themselves. ctest sees
// one process per suite, and a suite passes when any of its tests ran, so a
// single skip would pass unseen: CI's run (KESTROVA_CI_TESTS=1) therefore
// fails the process for every skip that the allowed-skips file does not name,
// and every run can append its skips to a log the test script prints at the
// end (KESTROVA_SKIP_LOG).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct SkippedTest {
    std::string name;    // Suite.Test, as GoogleTest's filters name it
    std::string reason;  // the skip's message, on one line
};

// The allowed-skips file: one test a line, its full name, blanks, then why
// CI cannot run it; "#" starts a comment line. Test name -> reason, or the
// error (which file and line) when it cannot be read or a line has no reason.
struct AllowedSkips {
    std::map<std::string, std::string, std::less<>> reasons;
    std::optional<std::string> error;
};
AllowedSkips readAllowedSkips(const std::string& path);

// The tests of this process that skipped, in the order they ran.
std::vector<SkippedTest> skippedTests();

// Applies the policy to a finished run whose RUN_ALL_TESTS gave `result`:
// logs the skips, and under CI turns a skip that is not allowed into a
// failure (said on stderr). Returns the process's new result.
int judgeSkips(int result, const std::vector<SkippedTest>& skipped, std::string_view program);

}  // namespace testing_support
