// A green run holds every stage: no stage is skipped for the time the run has
// taken (CI's own limit is the only one), and only a stage skipped on request
// leaves a run that passes, saying it is partial. scripts/test's dry run walks
// the same stages without building or running anything.

#include "TestScriptRun.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testrun::runTestScript;
using testrun::ScriptRun;

TEST(StageRunTest, EveryStageRunsAndTheRunSaysSo)
{
    const ScriptRun run = runTestScript({});
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* stage : {"format", "release", "asan", "tsan", "fuzz", "targets"})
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

// A run stopped part-way (interrupted, or signalled from outside) says so and
// fails: the stage it was in reads stopped, the rest not reached.
TEST(StageRunTest, ARunStoppedInAStageFailsAndSaysSo)
{
    const ScriptRun run = runTestScript({"KESTROVA_TEST_DRY_RUN_STOP=asan"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("asan     stopped"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("tsan     not reached"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("== passed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("== FAILED"), std::string::npos) << run.output;
}

// The asan stage ends by holding every suite the programs declare against
// the suites the release and asan stages ran (ctest's listings), so that a
// suite no stage runs fails the run instead of going unseen.
TEST(StageRunTest, ASuiteThatNoStageRanFailsTheRun)
{
    struct Row {
        const char* name;
        const char* asanListing;
        const char* missing;  // the suite named as not run, or none
    };
    const Row rows[] = {
        {"every suite ran", "  Test  #2: program/Plain\n  Test  #3: program/Rows/Parameterised\n", nullptr},
        {"a suite ran in no stage", "  Test  #3: program/Rows/Parameterised\n", "program/Plain"},
        {"a parameterised suite did not run", "  Test  #2: program/Plain\n", "program/Parameterised"},
        {"no asan suite ran", "", "program/Parameterised\nprogram/Plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string lists = testing_support::makeTempFolder("suites");
        std::ofstream(lists + "/declared") << "program/InAWindow\nprogram/Parameterised\nprogram/Plain\n";
        std::ofstream(lists + "/release") << "Test project /build/release\n  Test  #1: program/InAWindow\n";
        std::ofstream(lists + "/asan") << "Test project /build/asan\n" << row.asanListing;
        const ScriptRun run = runTestScript({"KESTROVA_TEST_DRY_RUN_SUITES=" + lists});
        if (!row.missing) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.output.find("suites that no stage ran"), std::string::npos) << run.output;
            continue;
        }
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("suites that no stage ran (each runs under asan unless tests/not-under-asan.txt "
                                  "names it):\n" +
                                  std::string(row.missing) + "\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("asan     FAILED"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("== FAILED"), std::string::npos) << run.output;
    }
}

}  // namespace
