#include "services/DesktopURLOpener.h"

#include "foundation/FileManager.h"
#include "support/ChildProcess.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"
#include "uikit/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using testing_support::readFileText;

// Links opened on a private X display, with a private desktop configuration
// whose handler of "https" and "fbtest" records its arguments: each run
// appends them, each ended by a NUL, and then a newline.
class DesktopLinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xdg-open", "xdg-mime"})
            if (!testing_support::findProgram(program))
                GTEST_SKIP() << "needs Xvfb and xdg-utils (scripts/deps installs them)";
        folder_ = testing_support::makeTempFolder("links");
        display_ = std::make_unique<testing_support::VirtualDisplay>(folder_, folder_ + "/xvfb.log");
        ASSERT_TRUE(display_->isRunning()) << readFileText(folder_ + "/xvfb.log");
        setenv("DISPLAY", display_->name().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("BROWSER");

        records_ = folder_ + "/records";
        const std::string recorder = folder_ + "/recorder";
        std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" << records_
                                << "'\nprintf '\\n' >> '" << records_ << "'\n";
        chmod(recorder.c_str(), 0755);
        std::filesystem::create_directories(folder_ + "/data/applications");
        std::filesystem::create_directories(folder_ + "/config");
        std::ofstream(folder_ + "/data/applications/rec.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
            << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/fbtest;\n";
        for (const char* scheme : {"https", "fbtest"}) {
            testing_support::ChildProcess setup({*testing_support::findProgram("xdg-mime"), "default", "rec.desktop",
                                                 std::string("x-scheme-handler/") + scheme},
                                                {}, folder_ + "/setup.log");
            ASSERT_EQ(setup.waitExit(20), 0) << readFileText(folder_ + "/setup.log");
        }
        // xdg-mime is a long shell script: generous on a loaded test machine.
        testing_support::writeSettingsFile("xdg_query_timeout = 30\n");
        ui::Application::sharedApplication().setURLSchemeFallback(std::make_shared<svc::DesktopURLOpener>());
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().reset();
        testing_support::writeSettingsFile("");
    }

    // The recorded runs, each a list of arguments.
    std::vector<std::vector<std::string>> records() const
    {
        std::vector<std::vector<std::string>> runs(1);
        std::string argument;
        for (char c : readFileText(records_)) {
            if (c == '\0') {
                runs.back().push_back(argument);
                argument.clear();
            } else if (c == '\n' && argument.empty()) {
                runs.emplace_back();
            } else {
                argument += c;
            }
        }
        runs.pop_back();
        return runs;
    }
    // Waits until the recorder has run `count` times.
    bool waitForRecords(size_t count) const
    {
        return testing_support::waitUntil([&] { return records().size() >= count; }, 20);
    }

    std::string folder_;
    std::string records_;
    std::unique_ptr<testing_support::VirtualDisplay> display_;
};

TEST_F(DesktopLinksTest, AURLReachesTheHandlerIntactAsOneArgument)
{
    ui::Application& app = ui::Application::sharedApplication();
    const std::string marker = folder_ + "/injected";
    const std::string urls[] = {
        "https://example.test/a b;c",
        "https://example.test/$(touch " + marker + ")'q\"",
    };
    for (size_t i = 0; i < std::size(urls); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_TRUE(app.openURL(urls[i]));
        ASSERT_TRUE(waitForRecords(i + 1)) << readFileText(records_);
        EXPECT_EQ(records().at(i), std::vector<std::string>{urls[i]});
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(records().size(), std::size(urls));
}

TEST_F(DesktopLinksTest, InstalledSchemesAreAskedOfTheDesktopAndRegisteredOnesWin)
{
    ui::Application& app = ui::Application::sharedApplication();
    EXPECT_TRUE(app.canOpenURL("fbtest://x"));
    EXPECT_FALSE(app.canOpenURL("nohandler://x"));
    EXPECT_FALSE(app.openURL("nohandler://x"));

    std::vector<std::string> handled;
    app.registerURLScheme("fbtest", [&](const std::string& url) {
        handled.push_back(url);
        return true;
    });
    EXPECT_TRUE(app.openURL("fbtest://mine"));
    EXPECT_EQ(handled, std::vector<std::string>{"fbtest://mine"});

    // The recorder runs for the desktop's scheme only.
    EXPECT_TRUE(app.openURL("https://example.test/after"));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(records(), std::vector<std::vector<std::string>>{{"https://example.test/after"}});
}

TEST_F(DesktopLinksTest, WithoutADisplayNothingOpens)
{
    unsetenv("DISPLAY");
    ui::Application& app = ui::Application::sharedApplication();
    EXPECT_FALSE(app.canOpenURL("https://example.test/"));
    EXPECT_FALSE(app.openURL("https://example.test/"));
    EXPECT_FALSE(app.canOpenURL("fbtest://x"));
    setenv("DISPLAY", display_->name().c_str(), 1);
    // Had anything started, its record would come before this one.
    EXPECT_TRUE(app.openURL("https://example.test/with-display"));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(records(), std::vector<std::vector<std::string>>{{"https://example.test/with-display"}});
}

}  // namespace
