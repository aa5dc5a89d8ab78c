// Not a test of the editor: the program the skip rules' own tests run
// (tests/testrun), with the shared test main. One suite in which one test
// passes and one skips, as a suite with a single unmet need would.

#include <gtest/gtest.h>

TEST(SkipProbe, Passes) { EXPECT_EQ(std::string("a") + "b", "ab"); }

TEST(SkipProbe, Skips) { GTEST_SKIP() << "made to skip"; }
