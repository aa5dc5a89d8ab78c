// The program in a real window: started under a virtual X display, clicked
// with xdotool, looked at through the display's frame buffer.

#include "support/ChildProcess.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using testing_support::ChildProcess;
using testing_support::findProgram;

TEST(WindowEndToEnd, TheStartScreenOpensThePhotoLibraryOnAClick)
{
#ifndef KESTROVA_APP_PATH
    GTEST_SKIP() << "the program was not built with this test";
#else
    const auto xvfb = findProgram("Xvfb");
    const auto xdotool = findProgram("xdotool");
    if (!xvfb || !xdotool)
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them); missing:" << (xvfb ? "" : " Xvfb")
                     << (xdotool ? "" : " xdotool");
    const std::string dir = testing_support::makeTempFolder("xvfb");
    const std::string log = dir + "/log.txt";
    testing_support::VirtualDisplay display(dir, log);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not come up on any free display; see " << log;
    const std::string name = display.name();

    ChildProcess app({KESTROVA_APP_PATH, "--quit-after", "60"},
                     {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "KESTROVA_HOME=" + dir + "/home"}, log);
    ASSERT_TRUE(app.started());
    testing_support::ScreenDump fb = display.screen();
    // The start screen's slate, everywhere but its title and buttons.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return fb.read() && testing_support::nearColour(fb.rgb(20, 20), 20, 23, 28); }, 20))
        << "the window never showed the start screen; see " << log;
    ASSERT_EQ(fb.width(), 1024u);
    const std::vector<uint32_t> belowOpenButton = fb.region(46, 70, 200, 200);

    // The start screen's Photos button opens the library in a popover under the toolbar's Open button.
    ChildProcess click({*xdotool, "mousemove", "240", "385", "click", "1"}, {"DISPLAY=" + name}, log);
    ASSERT_EQ(click.waitExit(10), std::optional<int>(0)) << "xdotool failed; see " << log;
    EXPECT_TRUE(testing_support::waitUntil([&] { return fb.read() && fb.region(46, 70, 200, 200) != belowOpenButton; },
                                           10))
        << "the click did not open the photo library; see " << log;
    EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
    app.stop();
#endif
}

TEST(WindowEndToEnd, HeadlessProgramWritesItsFirstScreen)
{
#ifndef KESTROVA_APP_PATH
    GTEST_SKIP() << "the program was not built with this test";
#else
    const std::string dir = testing_support::makeTempFolder("headless");
    const std::string out = dir + "/first.png";
    ChildProcess app({KESTROVA_APP_PATH, "--headless", out}, {}, dir + "/log.txt");
    ASSERT_TRUE(app.started());
    ASSERT_EQ(app.waitExit(60), std::optional<int>(0));
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> png(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    ChildProcess bad({KESTROVA_APP_PATH, "--headless"}, {}, dir + "/log.txt");
    EXPECT_EQ(bad.waitExit(30), std::optional<int>(2)) << "a missing path is a usage error";
#endif
}
