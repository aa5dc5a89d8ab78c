// A run leaves nothing running: a process a stage started and left alive is
// listed at the end, stopped, and fails the run.

#include "TestScriptRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(LeftoverProcessTest, AProcessAStageLeftIsListedStoppedAndFailsTheRun)
{
    const testrun::ScriptRun clean = testrun::runTestScript({});
    EXPECT_EQ(clean.status, 0) << clean.output;
    EXPECT_EQ(clean.output.find("left running"), std::string::npos) << clean.output;

    const testrun::ScriptRun left = testrun::runTestScript({"KESTROVA_TEST_DRY_RUN_LEAVE=release"});
    EXPECT_EQ(left.status, 1) << left.output;
    std::smatch listed;
    ASSERT_TRUE(std::regex_search(left.output, listed,
                                  std::regex("== processes the run left running, stopped now\n([0-9]+) sleep 600\n")))
        << left.output;
    EXPECT_NE(left.output.find("\n== FAILED\n"), std::string::npos) << left.output;
    // Gone (or a zombie its parent, the ended run, no longer holds).
    const pid_t pid = std::stoi(listed[1]);
    const std::string stat = testing_support::readFileText("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos || stat.find("(sleep)") == std::string::npos)
        << stat;
}

}  // namespace
