// A green run holds every stage: no stage is skipped for the time the run has
// taken (CI's own limit is the only one), and only a stage skipped on request
// leaves a run that passes, saying it is partial. scripts/test's dry run walks
// the same stages without building or running anything.

#include "TestScriptRun.h"

#include <gtest/gtest.h>

namespace {

using testrun::runTestScript;
using testrun::ScriptRun;

TEST(StageRunTest, EveryStageRunsAndTheRunSaysSo)
{
    const ScriptRun run = runTestScript({});
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* stage : {"format", "release", "asan", "tsan", "fuzz"})
        EXPECT_NE(run.output.find("== " + std::string(stage) + "\n(dry run) "), std::string::npos) << stage << "\n"
                                                                                                   << run.output;
    EXPECT_NE(run.output.find("== passed: every stage ran"), std::string::npos) << run.output;
}

TEST(StageRunTest, AStageSkippedOnRequestLeavesAPartialRunThatSaysSo)
{
    const ScriptRun run = runTestScript({"KESTROVA_SKIP_FUZZ=1"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("== passed, a partial run: fuzz skipped on request"), std::string::npos) << run.output;
}

}  // namespace
