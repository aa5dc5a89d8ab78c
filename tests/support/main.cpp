#include <gtest/gtest.h>

namespace testing_support {
void createTestHome();
void removeTestHome();
}  // namespace testing_support

// Every test process runs in a fresh private home so that nothing a test
// writes (defaults, caches, documents) touches the user's folders or leaks
// into another test process.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing_support::createTestHome();
    int result = RUN_ALL_TESTS();
    testing_support::removeTestHome();
    return result;
}
