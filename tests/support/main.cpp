#include "foundation/ProcessEnvironment.h"
#include "support/SkipPolicy.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {
void createTestHome();
void removeTestHome();
}  // namespace testing_support

// Every test process runs in a fresh private home so that nothing a test
// writes (defaults, caches, documents) touches the user's folders or leaks
// into another test process.
//
// The environment is settled before any thread starts, as the editor's main
// does, and the variables the tests swap get values that mean what none
// means (a test that adds a variable while the process's threads run can
// crash one of their getenv calls, foundation/ProcessEnvironment.h):
// XDG_DATA_DIRS its default, KESTROVA_RESOURCES empty (the built-in
// resources), and CUPS_SERVER a socket nothing listens on, so that no test
// meets a real print scheduler or its printers.
//
// The tests that skipped themselves are logged, and under CI fail the run
// unless allowed (SkipPolicy.h). A run in which every test skipped itself
// (and was allowed to) exits with $KESTROVA_ALL_SKIPPED_EXIT_CODE when that
// is set: ctest, running a whole suite as one test, then lists the suite as
// not run instead of passed.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing_support::createTestHome();
    fnd::prepareEnvironmentForThreads();
    setenv("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/", 0);
    setenv("KESTROVA_RESOURCES", "", 0);
    setenv("CUPS_SERVER", (testing_support::testHome() + "/no-print-scheduler.sock").c_str(), 1);
    int result = RUN_ALL_TESTS();
    testing_support::removeTestHome();
    const auto skipped = testing_support::skippedTests();
    result = testing_support::judgeSkips(result, skipped, std::filesystem::path(argv[0]).filename().string());
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const char* allSkippedCode = std::getenv("KESTROVA_ALL_SKIPPED_EXIT_CODE");
    if (result == 0 && allSkippedCode && run.test_to_run_count() > 0 &&
        skipped.size() == size_t(run.test_to_run_count()))
        return std::atoi(allSkippedCode);
    return result;
}
