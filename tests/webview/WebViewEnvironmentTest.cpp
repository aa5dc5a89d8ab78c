#include "webview/WebView.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// Making the web context (with the first web view) swaps GLib's folder
// variables while the network layer's threads may read the environment: the
// variable array stays where it is (a variable added would move it under
// their getenv), and the values are put back after.
TEST(WebViewEnvironment, MakingTheContextLeavesTheVariablesWhereTheyWere)
{
    char** const before = environ;
    const auto dataHome = environmentValue("XDG_DATA_HOME");
    const auto runtime = environmentValue("XDG_RUNTIME_DIR");
    // A web view's making makes the process's context.
    std::make_shared<ui::WebView>(ui::Rect(0, 0, 64, 48)).reset();
    EXPECT_EQ(environ, before);
    EXPECT_EQ(environmentValue("XDG_DATA_HOME"), dataHome);
    EXPECT_EQ(environmentValue("XDG_RUNTIME_DIR"), runtime);
}

// The same in a process started without either variable, as from a
// terminal with no desktop session: the process gives them values at start.
TEST(WebViewEnvironment, WithoutTheVariablesAtStartTheContextStillAddsNone)
{
    const std::string log = testing_support::makeTempFolder("environment") + "/log.txt";
    testing_support::ChildProcess child(
        {"/usr/bin/env", "-u", "XDG_DATA_HOME", "-u", "XDG_RUNTIME_DIR",
         std::filesystem::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=WebViewEnvironment.MakingTheContextLeavesTheVariablesWhereTheyWere"},
        {}, log);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitExit(120), std::optional<int>(0)) << testing_support::readFileText(log);
    EXPECT_NE(testing_support::readFileText(log).find("[  PASSED  ] 1 test"), std::string::npos)
        << testing_support::readFileText(log);
}
