#pragma once

// scripts/test run as a dry run, which walks the stages and their limits
// without building or running anything.

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <string>
#include <vector>

namespace testrun {

struct ScriptRun {
    int status = -1;
    std::string output;
};

inline ScriptRun runTestScript(std::vector<std::string> settings)
{
    const std::string log = testing_support::makeTempFolder("script") + "/output";
    // The caller's own skips of stages do not count; the case's settings do.
    settings.insert(settings.begin(),
                    {"KESTROVA_TEST_DRY_RUN=1", "KESTROVA_SKIP_SANITIZERS=0", "KESTROVA_SKIP_FUZZ=0"});
    testing_support::ChildProcess script({"/bin/bash", TEST_SCRIPT_PATH}, settings, log);
    ScriptRun run;
    if (!script.started())
        return run;
    run.status = script.waitExit(60).value_or(-1);
    run.output = testing_support::readFileText(log);
    return run;
}

}  // namespace testrun
