// The editor in a real window: started under a virtual X display, clicked
// with xdotool, looked at through the display's frame buffer.

#include "support/ChildProcess.h"
#include "support/EditorWindow.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"
#include "uikit/Responder.h"
#include "uikit/ScrollView.h"
#include "uikit/WindowFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using testing_support::ChildProcess;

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
constexpr int kPhotoRed[3] = {220, 40, 20}, kPhotoBlue[3] = {20, 40, 220};
constexpr int kInvertedRed[3] = {35, 215, 235}, kInvertedBlue[3] = {235, 215, 35};

// Whether the picture area shows the two halves in these colours.
bool showsHalves(testing_support::ScreenDump& fb, const int (&left)[3], const int (&right)[3])
{
    return fb.read() && roughly(fb.rgb(150, 400), left[0], left[1], left[2]) &&
        roughly(fb.rgb(600, 400), right[0], right[1], right[2]);
}

// The row of the picture area between those two points, for a wait until it
// stands still; and the same test on its pixels.
constexpr testing_support::ScreenArea kHalvesRow{150, 400, 451, 1};
std::function<bool(const testing_support::AreaPixels&)> showsHalvesInRow(const int (&left)[3], const int (&right)[3])
{
    return [&left, &right](const testing_support::AreaPixels& row) {
        return row.size() == kHalvesRow.width && roughly(row.front(), left[0], left[1], left[2]) &&
            roughly(row.back(), right[0], right[1], right[2]);
    };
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

// The editor in a real window on a home whose photo library holds the red
// and blue photo, that photo picked by clicks: where each case starts.
class WindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const testing_support::WindowTools tools = testing_support::findWindowTools();
        if (!tools.missing.empty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them); missing:" << tools.missing;
        const std::string dir = testing_support::makeTempFolder("xvfb");
        home = editorHome(dir);
        window = std::make_unique<testing_support::EditorWindow>(dir, tools.xdotool);
        log = window->log();
        ASSERT_TRUE(window->displayRunning()) << "Xvfb did not come up on any free display; see " << log;
        // The editor's own time limit only bounds a test stopped half-way; a
        // slow machine may take long over the steps.
        constexpr int kTimeLimitSeconds = 300;
        ASSERT_TRUE(window->start(KESTROVA_APP_PATH, home, kTimeLimitSeconds))
            << "the window never showed the start screen; see " << log;
        // The photo fills the picture area: red on the left, blue on the right.
        ASSERT_EQ(window->openFirstPhotoOfPictures(photoShown()), "") << "see " << log;
    }
    std::function<bool()> photoShown()
    {
        return [this] { return showsHalves(window->screen(), kPhotoRed, kPhotoBlue); };
    }

    std::string home, log;
    std::unique_ptr<testing_support::EditorWindow> window;
};

TEST_F(WindowEndToEnd, APickedPhotoIsInvertedByAnApplyAndComesBackByUndo)
{
    ChildProcess& app = window->app();
    testing_support::ScreenDump& fb = window->screen();
    auto xdo = [&](std::vector<std::string> commands) { return window->xdo(std::move(commands)); };
    auto click = [&](int x, int y) { return window->click(x, y); };
    EXPECT_TRUE(fnd::FileManager::fileExists(home + "/Library/undo_0.dat")) << "no undo snapshot 0";

    // The browser beside the picture: its All Effects tab, then the wheel
    // over the list until "Invert Image" (entry 59, the 60th row of 141
    // points) lies under the pointer, and a click there. A notch moves the
    // list a fixed distance at once (no glide), and the click goes in the
    // same run of input as the notches: the editor takes it only after the
    // last of them, however late it gets to them, so it lands on the row the
    // notches brought there whatever the screen shows meanwhile.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return fb.read() && testing_support::nearColour(fb.rgb(1000, 300), 30, 30, 30); }, 30))
        << "the effect browser is not beside the picture; see " << log;
    ASSERT_TRUE(click(824, 682));
    ASSERT_TRUE(window->waitForSteady(
        testing_support::kEffectListArea, [](const testing_support::AreaPixels&) { return true; }, 30))
        << "the effect list did not settle; see " << log;
    constexpr int kListTop = 44, kRow = 141, kInvertRow = 59;
    constexpr int kNotch = int(ui::ScrollWheel::kLinesPerNotch * ui::ScrollView::kWheelLine);
    constexpr int kNotches = kInvertRow * kRow / kNotch;
    constexpr int kInvertRowCentre = kListTop + kInvertRow * kRow - kNotches * kNotch + kRow / 2;
    ASSERT_TRUE(xdo({"mousemove", "864", std::to_string(kInvertRowCentre), "click", "--repeat",
                     std::to_string(kNotches), "--delay", "1", "5", "click", "1"}))
        << "xdotool failed; see " << log;
    ASSERT_TRUE(testing_support::waitUntil([&] { return showsHalves(fb, kInvertedRed, kInvertedBlue); }, 30))
        << "the preview of Invert Image did not show; see " << log;

    // Apply on the preview toolbar once it stands in its place: snapshot 1
    // holds the inverted photo, and the picture shows it once the progress
    // overlay has faded and the picture has settled in its own layout, which
    // the click on Undo waits for as for anything still moving.
    ASSERT_TRUE(window->waitForPreviewToolbar(30)) << "the preview toolbar did not come into place; see " << log;
    ASSERT_TRUE(click(948, 720));
    const std::string snapshot1 = home + "/Library/undo_1.dat";
    ASSERT_TRUE(testing_support::waitUntil([&] { return fnd::FileManager::fileExists(snapshot1); }, 30))
        << "the apply wrote no undo snapshot 1; see " << log;
    EXPECT_TRUE(snapshotHasHalves(snapshot1, kInvertedRed, kInvertedBlue)) << "snapshot 1 is not the inverted photo";
    ASSERT_TRUE(window->waitForSteady(kHalvesRow, showsHalvesInRow(kInvertedRed, kInvertedBlue), 30))
        << "the applied photo is not shown; see " << log;

    // Undo brings the picked photo back.
    ASSERT_TRUE(click(137, 27));
    EXPECT_TRUE(testing_support::waitUntil(photoShown(), 30)) << "undo did not show the photo again; see " << log;
    EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
    app.stop();
}

// The light strokes of the effect centre's crosshair over the red and blue
// photo (which has no light pixel, blurred or not) in a part of the screen:
// how many there are and their middle.
struct LightStrokes {
    int count = 0;
    double x = 0, y = 0;
};
LightStrokes lightStrokesIn(const testing_support::AreaPixels& pixels, const testing_support::ScreenArea& area)
{
    LightStrokes found;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        if (((p >> 16) & 0xFF) < 200 || ((p >> 8) & 0xFF) < 200 || (p & 0xFF) < 200)
            continue;
        ++found.count;
        found.x += double(area.x + i % area.width);
        found.y += double(area.y + i / area.width);
    }
    if (found.count > 0) {
        found.x /= found.count;
        found.y /= found.count;
    }
    return found;
}

// Where the photo shows in a part of the screen: the box of its red and blue
// pixels.
struct PhotoBox {
    uint32_t minX = UINT32_MAX, minY = UINT32_MAX, maxX = 0, maxY = 0;
    double midX() const { return (double(minX) + maxX) / 2; }
    double midY() const { return (double(minY) + maxY) / 2; }
};
PhotoBox photoBoxIn(const testing_support::AreaPixels& pixels, const testing_support::ScreenArea& area)
{
    PhotoBox box;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int r = int((pixels[i] >> 16) & 0xFF), b = int(pixels[i] & 0xFF);
        if (std::abs(r - b) < 120)
            continue;
        const uint32_t x = area.x + uint32_t(i % area.width), y = area.y + uint32_t(i / area.width);
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
    return box;
}

// The effect centre's crosshair, reached by clicks (Categories, Blur, Radial
// Blur), is found on the screen by its light strokes: at the picture's
// middle once the preview shows, under the pointer that drags it (twice its
// size), and where the pointer lets it go, at its own size again.
TEST_F(WindowEndToEnd, TheEffectCentresCrosshairShowsOnThePictureAndFollowsADrag)
{
    testing_support::ScreenDump& fb = window->screen();

    // Categories, its fourth row "Blur", that list's fourth row "Radial
    // Blur", each once the list stands still.
    auto listSettled = [&] {
        return window->waitForSteady(
            testing_support::kEffectListArea, [](const testing_support::AreaPixels&) { return true; }, 30);
    };
    ASSERT_TRUE(window->click(744, 682));
    ASSERT_TRUE(listSettled()) << "the categories did not settle; see " << log;
    ASSERT_TRUE(window->click(800, 264));
    ASSERT_TRUE(listSettled()) << "the Blur list did not settle; see " << log;
    ASSERT_TRUE(window->click(800, 537));
    ASSERT_TRUE(window->waitForPreviewToolbar(30)) << "Radial Blur's preview toolbar did not come; see " << log;

    // The picture area between the top toolbar and the preview toolbar.
    const testing_support::ScreenArea picture{0, 66, 704, 560};
    auto crosshairAt = [&](double x, double y, int minStrokes, int maxStrokes) {
        return [&, x, y, minStrokes, maxStrokes](const testing_support::AreaPixels& now) {
            const LightStrokes found = lightStrokesIn(now, picture);
            return found.count >= minStrokes && found.count <= maxStrokes && std::abs(found.x - x) <= 3 &&
                std::abs(found.y - y) <= 3;
        };
    };
    // The crosshair's own size (64 points) holds a few hundred light
    // pixels; twice its size, four times as many.
    constexpr int kFewest = 100, kMostAtItsSize = 900;
    std::optional<testing_support::AreaPixels> shown;
    PhotoBox box;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            if (!fb.read())
                return false;
            box = photoBoxIn(fb.region(picture.x, picture.y, picture.width, picture.height), picture);
            return box.maxX > box.minX + 300;
        },
        30))
        << "the preview shows no photo; see " << log;
    shown = window->waitForSteady(picture, crosshairAt(box.midX(), box.midY(), kFewest, kMostAtItsSize), 30);
    ASSERT_TRUE(shown) << "no crosshair at the picture's middle (" << box.midX() << ", " << box.midY()
                       << "); light pixels: "
                       << lightStrokesIn(fb.region(picture.x, picture.y, picture.width, picture.height), picture).count
                       << "; see " << log;
    const LightStrokes atItsSize = lightStrokesIn(*shown, picture);

    // Pressed on it and moved to a quarter of the picture, the button held.
    const int fromX = int(std::lround(atItsSize.x)), fromY = int(std::lround(atItsSize.y));
    const int toX = int(box.minX + (box.maxX - box.minX) / 4), toY = int(box.minY + (box.maxY - box.minY) / 4);
    ASSERT_TRUE(window->xdo({"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1", "mousemove",
                             std::to_string((fromX + toX) / 2), std::to_string((fromY + toY) / 2), "mousemove",
                             std::to_string(toX), std::to_string(toY)}));
    EXPECT_TRUE(window->waitForSteady(picture, crosshairAt(toX, toY, 2 * atItsSize.count, 8 * atItsSize.count), 30))
        << "the crosshair does not follow the pointer; see " << log;
    // Let go: it stays there at its own size, over the preview rendered again.
    ASSERT_TRUE(window->xdo({"mouseup", "1"}));
    EXPECT_TRUE(window->waitForSteady(picture, crosshairAt(toX, toY, kFewest, kMostAtItsSize), 30))
        << "the crosshair is not where the pointer let it go; see " << log;
    EXPECT_TRUE(window->app().running()) << "the program ended early; see " << log;
    window->app().stop();
}

// The start screen's slate, the Photos button's blue, the title's white.
constexpr int kSlate[3] = {20, 23, 28}, kButtonBlue[3] = {51, 81, 128}, kTitleWhite[3] = {255, 255, 255};

bool near(uint32_t rgb, const int (&c)[3], int tolerance)
{
    return std::abs(int((rgb >> 16) & 0xFF) - c[0]) <= tolerance &&
        std::abs(int((rgb >> 8) & 0xFF) - c[1]) <= tolerance && std::abs(int(rgb & 0xFF) - c[2]) <= tolerance;
}

// The editor's window as xdotool reports it: "X", "Y", "WIDTH", "HEIGHT", "WINDOW".
std::map<std::string, int> windowGeometry(const std::string& xdotool, const std::string& display,
                                          const std::string& folder)
{
    const std::string out = folder + "/geometry.txt";
    std::remove(out.c_str());
    ChildProcess run({xdotool, "search", "--sync", "--name", "^Kestrova$", "getwindowgeometry", "--shell", "%1"},
                     {"DISPLAY=" + display}, out);
    std::map<std::string, int> values;
    if (run.waitExit(20) != std::optional<int>(0))
        return values;
    std::istringstream lines(testing_support::readFileText(out));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return values;
}

// The window on screens smaller and larger than the interface, and resized:
// the whole interface shows, scaled to the window with its aspect kept and
// black bars beside it, and a click where a button shows presses it.
TEST(WindowScaling, TheWholeInterfaceShowsAndClicksLandWhereTheButtonsAre)
{
    const testing_support::WindowTools tools = testing_support::findWindowTools();
    if (!tools.missing.empty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them); missing:" << tools.missing;
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        int resizeWidth, resizeHeight;  // 0: as the window opened
    };
    const Case cases[] = {
        {"a 1366 x 768 screen", 1366, 768, 0, 0},
        {"an 800 x 600 screen", 800, 600, 0, 0},
        {"a window resized wide and low", 1366, 768, 800, 400},
        {"a window resized narrow and tall", 1366, 768, 500, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::makeTempFolder("scaling");
        const std::string log = dir + "/log.txt";
        const std::string home = editorHome(dir);
        testing_support::VirtualDisplay display(dir, log, c.screenWidth, c.screenHeight);
        ASSERT_TRUE(display.isRunning()) << "Xvfb did not come up on any free display; see " << log;
        const std::string name = display.name();
        ChildProcess app({KESTROVA_APP_PATH, "--quit-after", "60"},
                         {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "KESTROVA_HOME=" + home}, log);
        ASSERT_TRUE(app.started());
        auto xdo = [&](std::vector<std::string> commands) {
            commands.insert(commands.begin(), tools.xdotool);
            ChildProcess run(commands, {"DISPLAY=" + name}, log);
            return run.waitExit(20) == std::optional<int>(0);
        };

        std::map<std::string, int> window = windowGeometry(tools.xdotool, name, dir);
        ASSERT_EQ(window.count("WINDOW"), 1u) << "no editor window; see " << log;
        if (c.resizeWidth > 0) {
            ASSERT_TRUE(xdo({"windowsize", std::to_string(window["WINDOW"]), std::to_string(c.resizeWidth),
                             std::to_string(c.resizeHeight)}));
            ASSERT_TRUE(testing_support::waitUntil(
                [&] {
                    window = windowGeometry(tools.xdotool, name, dir);
                    return window["WIDTH"] == c.resizeWidth && window["HEIGHT"] == c.resizeHeight;
                },
                10))
                << "the window was not resized; see " << log;
        }
        // Screen pixel of an interface point; the interface fills the window on one axis.
        ui::InterfaceFit fit;
        auto onScreen = [&](int x, int y) {
            const ui::Point p = fit.toDrawable(ui::Point{ui::Float(x) + 0.5f, ui::Float(y) + 0.5f});
            return std::pair<int, int>{window["X"] + int(p.x), window["Y"] + int(p.y)};
        };
        testing_support::ScreenDump fb = display.screen();
        auto shows = [&](int x, int y, const int(&colour)[3], int tolerance) {
            const auto [sx, sy] = onScreen(x, y);
            return near(fb.rgb(uint32_t(sx), uint32_t(sy)), colour, tolerance);
        };
        // The four corners of the interface and what lies inside, in the
        // window where it is now (a window manager may still place it while
        // it first shows, and a resized window shows its old picture until
        // the next frame).
        // Inside: the Photos button, the slate between the Documents and
        // Facebook buttons, the Documents button and the stem of the title's K.
        using testing_support::kStartDocumentsX;
        using testing_support::kStartFacebookX;
        using testing_support::kStartPhotosX;
        const auto inside = [&] {
            return shows(kStartPhotosX - 40, 345, kButtonBlue, 8) &&
                shows((kStartDocumentsX + kStartFacebookX) / 2, 400, kSlate, 3) &&
                shows(kStartDocumentsX - 40, 425, kButtonBlue, 8) && shows(399, 220, kTitleWhite, 40);
        };
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                window = windowGeometry(tools.xdotool, name, dir);
                fit = ui::InterfaceFit::make(ui::Size{1024, 768}, window["WIDTH"], window["HEIGHT"]);
                return fb.read() && shows(3, 3, kSlate, 3) && shows(1020, 3, kSlate, 3) && shows(3, 764, kSlate, 3) &&
                    shows(1020, 764, kSlate, 3) && inside();
            },
            20))
            << "the start screen does not show whole in the window; see " << log;
        EXPECT_TRUE(fit.area.width == window["WIDTH"] || fit.area.height == window["HEIGHT"]);
        // The window lies on the screen.
        EXPECT_GE(window["X"], 0);
        EXPECT_GE(window["Y"], 0);
        EXPECT_LE(window["X"] + window["WIDTH"], c.screenWidth);
        EXPECT_LE(window["Y"] + window["HEIGHT"], c.screenHeight);
        // The bars beside the interface are black.
        if (fit.area.x > 0) {
            EXPECT_EQ(fb.rgb(uint32_t(window["X"] + fit.area.x / 2), uint32_t(window["Y"] + window["HEIGHT"] / 2)), 0u);
            EXPECT_EQ(fb.rgb(uint32_t(window["X"] + window["WIDTH"] - 1), uint32_t(window["Y"])), 0u);
        }
        if (fit.area.y > 0) {
            EXPECT_EQ(fb.rgb(uint32_t(window["X"] + window["WIDTH"] / 2), uint32_t(window["Y"] + fit.area.y / 2)), 0u);
        }
        // A click on a bar presses nothing; a click on Photos opens the
        // library's popover (white rows).
        if (fit.area.x > 0) {
            ASSERT_TRUE(xdo({"mousemove", std::to_string(window["X"] + fit.area.x / 2),
                             std::to_string(window["Y"] + window["HEIGHT"] / 2), "click", "1"}));
        }
        const auto [px, py] = onScreen(kStartPhotosX, testing_support::kStartPhotosY);
        ASSERT_TRUE(xdo({"mousemove", std::to_string(px), std::to_string(py), "click", "1"}))
            << "xdotool failed; see " << log;
        EXPECT_TRUE(testing_support::waitUntil([&] { return fb.read() && shows(178, 400, kTitleWhite, 3); }, 10))
            << "the click on Photos did not open the photo library; see " << log;
        EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
        app.stop();
    }
}

TEST(CommandLine, HelpPrintsTheUsageAndABadOptionIsAUsageError)
{
    const std::string dir = testing_support::makeTempFolder("usage");
    // The program's standard output goes to `out`, its standard error to `err`.
    auto run = [&](const std::vector<std::string>& args, const std::string& out, const std::string& err) {
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + err + "\"", KESTROVA_APP_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(argv, {"KESTROVA_HOME=" + dir + "/home"}, out);
        return child.waitExit(30);
    };
    for (const std::string help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const std::string out = dir + "/help" + help + ".out", err = dir + "/help" + help + ".err";
        EXPECT_EQ(run({help}, out, err), std::optional<int>(0));
        const std::string usage = testing_support::readFileText(out);
        EXPECT_EQ(usage.rfind("usage: kestrova", 0), 0u) << usage;
        for (const char* option : {"--headless PATH", "--quit-after SECONDS", "--help"})
            EXPECT_NE(usage.find(option), std::string::npos) << option << " not in the usage: " << usage;
        EXPECT_EQ(testing_support::readFileText(err), "");
    }
    struct Bad {
        std::vector<std::string> args;
        const char* problem;
    };
    const Bad bad[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--headless"}, "--headless needs the path"},
        {{"--quit-after", "soon"}, "--quit-after needs a positive number"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.args.front());
        const std::string out = dir + "/bad.out", err = dir + "/bad.err";
        std::remove(out.c_str());
        EXPECT_EQ(run(b.args, out, err), std::optional<int>(2));
        const std::string message = testing_support::readFileText(err);
        EXPECT_NE(message.find(b.problem), std::string::npos) << message;
        EXPECT_NE(message.find("usage: kestrova"), std::string::npos) << message;
        EXPECT_EQ(testing_support::readFileText(out), "");
    }
}

}  // namespace

TEST(CommandLine, HeadlessWritesTheFirstScreenWithoutAWindow)
{
    const std::string dir = testing_support::makeTempFolder("headless");
    const std::string out = dir + "/first.png";
    ChildProcess app({KESTROVA_APP_PATH, "--headless", out}, {}, dir + "/log.txt");
    ASSERT_TRUE(app.started());
    ASSERT_EQ(app.waitExit(60), std::optional<int>(0));
    // Building the program builds its bundle: every picture the first screen
    // asks for is there.
    EXPECT_EQ(testing_support::readFileText(dir + "/log.txt").find("image resource not found"), std::string::npos)
        << testing_support::readFileText(dir + "/log.txt");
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
}
