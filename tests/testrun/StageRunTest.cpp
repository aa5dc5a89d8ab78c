// A stage that can no longer start in time fails the whole run, with a line
// that says so: a green run always holds every stage. scripts/test's dry run
// walks the same stages and limits without building or running anything.

#include "TestScriptRun.h"

#include <gtest/gtest.h>

namespace {

using testrun::runTestScript;
using testrun::ScriptRun;

TEST(StageLimitTest, AStageSkippedForTimeFailsTheRunWithALineSayingSo)
{
    // A scale of 0 puts every limit at the run's start: tsan and fuzz are late.
    const ScriptRun late = runTestScript({"KESTROVA_TIME_SCALE=0"});
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("!! tsan FAILED, not started: the run was"), std::string::npos) << late.output;
    EXPECT_NE(late.output.find("== FAILED: tsan fuzz skipped for time; a green run holds every stage"),
              std::string::npos)
        << late.output;
    EXPECT_EQ(late.output.find("(dry run) tsan_stage"), std::string::npos) << late.output;

    const ScriptRun inTime = runTestScript({"KESTROVA_TIME_SCALE=1"});
    EXPECT_EQ(inTime.status, 0) << inTime.output;
    EXPECT_NE(inTime.output.find("(dry run) tsan_stage"), std::string::npos) << inTime.output;
    EXPECT_NE(inTime.output.find("== passed: every stage ran"), std::string::npos) << inTime.output;
}

TEST(StageLimitTest, AStageSkippedOnRequestLeavesAPartialRunThatSaysSo)
{
    const ScriptRun run = runTestScript({"KESTROVA_TIME_SCALE=1", "KESTROVA_SKIP_FUZZ=1"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("== passed, a partial run: fuzz skipped on request"), std::string::npos) << run.output;
}

}  // namespace
