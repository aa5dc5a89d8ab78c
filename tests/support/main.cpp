#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {
void createTestHome();
void removeTestHome();
}  // namespace testing_support

// Every test process runs in a fresh private home so that nothing a test
// writes (defaults, caches, documents) touches the user's folders or leaks
// into another test process.
//
// A run in which every test skipped itself (no camera here, not started as a
// child, ...) exits with $KESTROVA_ALL_SKIPPED_EXIT_CODE when that is set:
// ctest, running a whole suite as one test, then lists the suite as not run
// instead of passed.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing_support::createTestHome();
    int result = RUN_ALL_TESTS();
    testing_support::removeTestHome();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const char* allSkippedCode = std::getenv("KESTROVA_ALL_SKIPPED_EXIT_CODE");
    if (result == 0 && allSkippedCode && run.test_to_run_count() > 0 &&
        run.skipped_test_count() == run.test_to_run_count())
        return std::atoi(allSkippedCode);
    return result;
}
