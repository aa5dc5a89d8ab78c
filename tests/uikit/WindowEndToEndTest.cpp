// The editor in a real window: started under a virtual X display, clicked
// with xdotool, looked at through the display's frame buffer.

#include "support/ChildProcess.h"
#include "support/EditorWindow.h"
#include "support/SkipOutsideCI.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"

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

namespace {

// A home for the editor with one red-and-blue photo in its photo library and
// the square maker switched off, so that a pick goes straight to the screen.
std::string editorHome(const std::string& dir)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels.insert(pixels.end(), {255, uint8_t(x < 320 ? 220 : 20), 40, uint8_t(x < 320 ? 20 : 220)});
    const gfx::ImageRef photo =
        gfx::Image::make(*gfx::Bitmap::create(640, 480, gfx::AlphaInfo::PremultipliedFirst, pixels));
    return testing_support::editorHomeWithPhoto(dir, "photo.jpg", *photo->jpegRepresentation(0.9f));
}

// A photo's colour after a JPEG round trip.
bool roughly(uint32_t rgb, int r, int g, int b)
{
    return std::abs(int((rgb >> 16) & 0xFF) - r) <= 16 && std::abs(int((rgb >> 8) & 0xFF) - g) <= 16 &&
        std::abs(int(rgb & 0xFF) - b) <= 16;
}

// The photo's two halves, as it was picked and as "Invert Image" leaves it.
constexpr int kRed[3] = {220, 40, 20}, kBlue[3] = {20, 40, 220};
constexpr int kInvertedRed[3] = {35, 215, 235}, kInvertedBlue[3] = {235, 215, 35};

// Whether the picture area shows the two halves in these colours.
bool showsHalves(testing_support::ScreenDump& fb, const int (&left)[3], const int (&right)[3])
{
    return fb.read() && roughly(fb.rgb(150, 400), left[0], left[1], left[2]) &&
        roughly(fb.rgb(600, 400), right[0], right[1], right[2]);
}

// The same for a snapshot file the editor wrote.
bool snapshotHasHalves(const std::string& path, const int (&left)[3], const int (&right)[3])
{
    const gfx::ImageRef image = gfx::Image::fromFile(path);
    if (!image)
        return false;
    const std::vector<uint8_t> argb = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const size_t width = size_t(image->pixelWidth()), y = size_t(image->pixelHeight()) / 2;
    auto at = [&](size_t x) {
        const uint8_t* p = argb.data() + (y * width + x) * 4;
        return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    return roughly(at(width / 4), left[0], left[1], left[2]) &&
        roughly(at(width * 3 / 4), right[0], right[1], right[2]);
}

TEST(WindowEndToEnd, APickedPhotoIsInvertedByAnApplyAndComesBackByUndo)
{
#ifndef KESTROVA_APP_PATH
    GTEST_SKIP() << "the program was not built with this test";
#else
    const auto xvfb = findProgram("Xvfb");
    const auto xdotool = findProgram("xdotool");
    if (!xvfb || !xdotool)
        KESTROVA_SKIP_OUTSIDE_CI("needs Xvfb and xdotool (scripts/deps installs them); missing:"
                                 << (xvfb ? "" : " Xvfb") << (xdotool ? "" : " xdotool"));
    const std::string dir = testing_support::makeTempFolder("xvfb");
    const std::string home = editorHome(dir);
    testing_support::EditorWindow window(dir, *xdotool);
    const std::string log = window.log();
    ASSERT_TRUE(window.displayRunning()) << "Xvfb did not come up on any free display; see " << log;
    ASSERT_TRUE(window.start(KESTROVA_APP_PATH, home)) << "the window never showed the start screen; see " << log;
    ChildProcess& app = window.app();
    testing_support::ScreenDump& fb = window.screen();
    auto xdo = [&](std::vector<std::string> commands) { return window.xdo(std::move(commands)); };
    auto click = [&](int x, int y) { return window.click(x, y); };

    // The photo fills the picture area: red on the left, blue on the right.
    auto photoShown = [&] { return showsHalves(fb, kRed, kBlue); };
    ASSERT_EQ(window.openFirstPhotoOfPictures(photoShown), "") << "see " << log;
    EXPECT_TRUE(fnd::FileManager::fileExists(home + "/Library/undo_0.dat")) << "no undo snapshot 0";

    // The browser beside the picture: its All Effects tab, then the list
    // dragged up to "Invert Image" (entry 59, the 60th row of 141 points).
    // Each drag ends with a pause and a last small move, so the list stops
    // where the finger left it instead of gliding on.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return fb.read() && testing_support::nearColour(fb.rgb(1000, 300), 255, 255, 255); }, 5))
        << "the effect browser is not beside the picture; see " << log;
    ASSERT_TRUE(click(824, 682));
    std::vector<std::string> drags;
    constexpr int kDrags = 14, kFrom = 640, kTo = 50;
    for (int n = 0; n < kDrags; ++n) {
        drags.insert(drags.end(), {"mousemove", "864", std::to_string(kFrom), "mousedown", "1"});
        for (int y = kFrom - 100; y > kTo; y -= 100)
            drags.insert(drags.end(), {"mousemove", "864", std::to_string(y)});
        drags.insert(drags.end(),
                     {"mousemove", "864", std::to_string(kTo + 1), "sleep", "0.12", "mousemove", "864",
                      std::to_string(kTo), "mouseup", "1"});
    }
    ASSERT_TRUE(xdo(drags)) << "xdotool failed; see " << log;
    constexpr int kListTop = 44, kRow = 141, kInvertRow = 59;
    const int invertRowCentre = kListTop + kInvertRow * kRow - kDrags * (kFrom - kTo) + kRow / 2;
    ASSERT_TRUE(click(864, invertRowCentre));
    ASSERT_TRUE(testing_support::waitUntil([&] { return showsHalves(fb, kInvertedRed, kInvertedBlue); }, 10))
        << "the preview of Invert Image did not show; see " << log;

    // Apply on the preview toolbar: snapshot 1 holds the inverted photo, and
    // once the progress overlay has faded the picture shows it.
    ASSERT_TRUE(click(948, 720));
    const std::string snapshot1 = home + "/Library/undo_1.dat";
    ASSERT_TRUE(testing_support::waitUntil([&] { return fnd::FileManager::fileExists(snapshot1); }, 10))
        << "the apply wrote no undo snapshot 1; see " << log;
    EXPECT_TRUE(snapshotHasHalves(snapshot1, kInvertedRed, kInvertedBlue)) << "snapshot 1 is not the inverted photo";
    EXPECT_TRUE(testing_support::waitUntil([&] { return showsHalves(fb, kInvertedRed, kInvertedBlue); }, 5))
        << "the applied photo is not shown; see " << log;

    // Undo brings the picked photo back.
    ASSERT_TRUE(click(137, 27));
    EXPECT_TRUE(testing_support::waitUntil(photoShown, 5)) << "undo did not show the photo again; see " << log;
    EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
    app.stop();
#endif
}

}  // namespace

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
    // The start screen's slate in the corner.
    const gfx::ImageRef first = gfx::Image::fromFile(out);
    ASSERT_TRUE(first);
    const std::vector<uint8_t> argb = first->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const size_t corner = (size_t(20) * size_t(first->pixelWidth()) + 20) * 4;
    EXPECT_TRUE(testing_support::nearColour(
        uint32_t(argb[corner + 1]) << 16 | uint32_t(argb[corner + 2]) << 8 | argb[corner + 3], 20, 23, 28));

    ChildProcess bad({KESTROVA_APP_PATH, "--headless"}, {}, dir + "/log.txt");
    EXPECT_EQ(bad.waitExit(30), std::optional<int>(2)) << "a missing path is a usage error";
#endif
}
