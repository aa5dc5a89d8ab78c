#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <filesystem>

namespace {

// Every file below `folder`, as paths relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        found.push_back(std::filesystem::relative(it->path(), folder).string());
    return found;
}

}  // namespace

// The web view keeps what it stores under the editor's own folders (here the
// test's own home, outside the user's): a page load in a process whose home
// is an empty folder, with no desktop session (no runtime folder), leaves
// nothing in that home: no site data, no desktop settings store
// ("~/.cache/dconf"), no runtime folder. GLib reads these folders once per
// process, so the load runs in a process of its own, the loading test's.
TEST(WebViewDataFolders, APageLoadLeavesNothingUnderTheUsersHome)
{
    const std::string home = testing_support::makeTempFolder("user-home");
    const std::string log = testing_support::makeTempFolder("page-load") + "/log.txt";
    testing_support::ChildProcess child(
        {"/proc/self/exe",
         "--gtest_filter=WebViewLoadingTest.APageFromTheServerIsReportedAndDrawnIntoTheLayerAsItsReference"},
        {"HOME=" + home, "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="}, log);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitExit(120), std::optional<int>(0)) << testing_support::readFileText(log);
    ASSERT_NE(testing_support::readFileText(log).find("[  PASSED  ] 1 test"), std::string::npos)
        << testing_support::readFileText(log);
    EXPECT_EQ(filesBelow(home), std::vector<std::string>{});
}
