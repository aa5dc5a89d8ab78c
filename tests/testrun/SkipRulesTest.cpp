// A skip inside a suite must not pass unseen in CI's run: the test main fails
// the process for a skip the allowed-skips file does not name, and logs every
// skip. Tried on skip_probe, a program of one suite where one test passes and
// one skips.

#include "support/ChildProcess.h"
#include "support/SkipPolicy.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testing_support::readFileText;

struct ProbeRun {
    int status = -1;
    std::string output;
    std::string skipLog;
};

// Runs the probe's tests matching `filter` with the settings added to the
// usual ones: a log of skips of its own, not CI unless a setting says so.
ProbeRun runProbe(const std::string& filter, std::vector<std::string> settings)
{
    const std::string folder = testing_support::makeTempFolder("probe");
    const std::string log = folder + "/output", skips = folder + "/skips";
    settings.insert(settings.begin(),
                    {"KESTROVA_CI_TESTS=0", "KESTROVA_SKIP_LOG=" + skips, "KESTROVA_ALL_SKIPPED_EXIT_CODE=77"});
    testing_support::ChildProcess probe({SKIP_PROBE_PATH, "--gtest_filter=" + filter}, settings, log);
    ProbeRun run;
    if (!probe.started())
        return run;
    run.status = probe.waitExit(60).value_or(-1);
    run.output = readFileText(log);
    run.skipLog = readFileText(skips);
    return run;
}

std::string writeAllowedSkips(const std::string& text)
{
    const std::string path = testing_support::makeTempFolder("allowed") + "/allowed-skips.txt";
    std::ofstream(path) << text;
    return path;
}

TEST(SkipRulesTest, ASkipInsideASuiteFailsOnlyUnderCIUnlessAllowed)
{
    const std::string others = writeAllowedSkips("# comment\nOther.Test  another reason\n");
    const std::string listed =
        writeAllowedSkips("Other.Test  another reason\n  SkipProbe.Skips \t the probe skips on purpose\n");
    const std::string noReason = writeAllowedSkips("SkipProbe.Skips\n");
    struct Case {
        const char* what;
        std::string filter;
        std::vector<std::string> settings;
        int status;
        const char* inOutput;  // "" for nothing to look for
    } cases[] = {
        {"not CI: the skip passes", "SkipProbe.*", {}, 0, ""},
        {"CI, not listed: the suite fails",
         "SkipProbe.*",
         {"KESTROVA_CI_TESTS=1", "KESTROVA_ALLOWED_SKIPS=" + others},
         1,
         "SkipProbe.Skips skipped (made to skip)"},
        {"CI, listed: passes", "SkipProbe.*", {"KESTROVA_CI_TESTS=1", "KESTROVA_ALLOWED_SKIPS=" + listed}, 0, ""},
        {"CI, listed, every test skipped: not run",
         "SkipProbe.Skips",
         {"KESTROVA_CI_TESTS=1", "KESTROVA_ALLOWED_SKIPS=" + listed},
         77,
         ""},
        {"CI, listed without a reason: fails",
         "SkipProbe.*",
         {"KESTROVA_CI_TESTS=1", "KESTROVA_ALLOWED_SKIPS=" + noReason},
         1,
         "has no reason"},
        {"CI, no allowed-skips file: fails",
         "SkipProbe.*",
         {"KESTROVA_CI_TESTS=1", "KESTROVA_ALLOWED_SKIPS=" + testing_support::testHome() + "/none"},
         1,
         "cannot read the allowed skips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = runProbe(c.filter, c.settings);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.inOutput), std::string::npos) << run.output;
        // Every run lists what skipped and why, allowed or not.
        EXPECT_NE(run.skipLog.find("skip_probe SkipProbe.Skips: made to skip"), std::string::npos) << run.skipLog;
        EXPECT_EQ(run.skipLog.find("SkipProbe.Passes"), std::string::npos) << run.skipLog;
    }
}

TEST(SkipRulesTest, ARunWithoutSkipsPassesUnderCIAndLogsNothing)
{
    const ProbeRun run = runProbe("SkipProbe.Passes", {"KESTROVA_CI_TESTS=1"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.skipLog, "");
}

// The file CI reads holds only lines it can read, each with a reason, and
// the one skip that CI cannot avoid: a real webcam.
TEST(SkipRulesTest, TheRepositorysAllowedSkipsAreRead)
{
    const auto allowed = testing_support::readAllowedSkips(ALLOWED_SKIPS_PATH);
    ASSERT_FALSE(allowed.error) << *allowed.error;
    ASSERT_TRUE(allowed.reasons.contains("RealWebcamTest.ARealWebcamGivesAFrame"));
    EXPECT_NE(allowed.reasons.at("RealWebcamTest.ARealWebcamGivesAFrame").find("webcam"), std::string::npos);
}

}  // namespace
