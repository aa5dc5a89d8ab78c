#pragma once

// The editor in a real window, as the window tests drive it: the program
// started under a virtual X display at the interface's own size (so a click
// lands on the point of the interface it names), clicked with xdotool and
// looked at through the display's frame buffer.

#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// What a test in a real window needs from the machine: xdotool's path, or
// what is missing ("" when nothing is).
struct WindowTools {
    std::string xdotool;
    std::string missing;
};
inline WindowTools findWindowTools()
{
    const std::optional<std::string> xvfb = findProgram("Xvfb"), xdotool = findProgram("xdotool");
    return {xdotool.value_or(""), std::string(xvfb ? "" : " Xvfb") + (xdotool ? "" : " xdotool")};
}

// A home for the editor under `dir` whose Pictures folder (the photo album)
// holds one photo, with the square maker switched off so that a pick goes
// straight to the main screen.
inline std::string editorHomeWithPhoto(const std::string& dir, const std::string& photoName,
                                       std::span<const uint8_t> photo)
{
    const std::string home = dir + "/home";
    EXPECT_TRUE(fnd::FileManager::createDirectory(home + "/Preferences").ok());
    EXPECT_TRUE(fnd::FileManager::createDirectory(home + "/Pictures").ok());
    EXPECT_TRUE(fnd::FileManager::writeFileAtomically(home + "/Pictures/" + photoName, photo).ok());
    EXPECT_TRUE(
        fnd::PropertyList::writePropertyList(fnd::Value::dictionary({{"OptionsViewControllerShowSqareCropKey", false}}),
                                             home + "/Preferences/" + fnd::UserDefaults::kFileName));
    return home;
}

// A rectangle of the screen and what it showed, row by row (0xRRGGBB).
struct ScreenArea {
    uint32_t x, y, width, height;
};
using AreaPixels = std::vector<uint32_t>;

// The mean difference of two pictures of one area, per channel (0..255);
// 255 when they are not of the same size.
inline double meanDifference(const AreaPixels& a, const AreaPixels& b)
{
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {16, 8, 0})
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    return sum / (double(a.size()) * 3);
}

// A picture's mean colour: it compares pictures that show the same photo at
// other places or sizes (the preview's layout fits the photo elsewhere).
struct MeanColour {
    double r = 0, g = 0, b = 0;
};

inline MeanColour meanColour(const AreaPixels& pixels)
{
    MeanColour m;
    for (uint32_t p : pixels) {
        m.r += (p >> 16) & 0xFF;
        m.g += (p >> 8) & 0xFF;
        m.b += p & 0xFF;
    }
    const double n = pixels.empty() ? 1 : double(pixels.size());
    return {m.r / n, m.g / n, m.b / n};
}

// The largest difference of one channel.
inline double colourDistance(const MeanColour& a, const MeanColour& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The middles of the start screen's buttons, on a machine without a camera
// and with nothing on the clipboard: the row of Photos, Documents and
// Facebook stands centred under the title.
inline constexpr int kStartPhotosX = 354, kStartPhotosY = 385;
inline constexpr int kStartDocumentsX = 512, kStartFacebookX = 670;
// The rows of the effect browser's list, beside the picture.
inline constexpr ScreenArea kEffectListArea{704, 44, 320, 600};

class EditorWindow {
public:
    // Starts the display; check displayRunning(). The display's, xdotool's
    // and the editor's output go to log().
    EditorWindow(const std::string& dir, std::string xdotool)
        : log_(dir + "/log.txt"), xdotool_(std::move(xdotool)), display_(dir, log_), screen_(display_.screen())
    {
    }
    bool displayRunning() const { return display_.isRunning(); }
    const std::string& log() const { return log_; }
    // The log's last lines, for a failure's message: the log goes with the
    // test process's home when the process ends.
    std::string logTail(size_t lines = 25) const
    {
        const std::string text = readFileText(log_);
        size_t start = text.size();
        for (size_t n = 0; n <= lines && start > 0;)
            if (text[--start] == '\n')
                ++n;
        return text.substr(start);
    }
    ScreenDump& screen() { return screen_; }
    ChildProcess& app() { return *app_; }

    // Starts the editor `program` on `home`; true once its window shows the start
    // screen. The editor quits by itself after `quitAfterSeconds`, so that a
    // test that stops half-way leaves nothing behind.
    bool start(const std::string& program, const std::string& home, int quitAfterSeconds = 60)
    {
        app_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{program, "--quit-after", std::to_string(quitAfterSeconds)},
            std::vector<std::string>{"DISPLAY=" + display_.name(), "SDL_VIDEODRIVER=x11", "KESTROVA_HOME=" + home},
            log_);
        // The start screen's slate, everywhere but its title and buttons.
        return app_->started() &&
            waitUntil([&] { return screen_.read() && nearColour(screen_.rgb(20, 20), 20, 23, 28); }, 20) &&
            screen_.width() == 1024;
    }

    // One xdotool run of these commands (chained as xdotool chains them).
    bool xdo(std::vector<std::string> commands)
    {
        commands.insert(commands.begin(), xdotool_);
        ChildProcess run(commands, {"DISPLAY=" + display_.name()}, log_);
        return run.waitExit(20) == std::optional<int>(0);
    }
    bool click(int x, int y) { return xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    // The area's pixels once they have stood still for `stillSeconds` while
    // `condition` held for them (an animation or a render still in progress
    // changes them); nothing when that does not happen within `seconds`.
    std::optional<AreaPixels> waitForSteady(const ScreenArea& area,
                                            const std::function<bool(const AreaPixels&)>& condition, double seconds,
                                            double stillSeconds = 0.3)
    {
        using Clock = std::chrono::steady_clock;
        std::optional<AreaPixels> last;
        Clock::time_point since;
        bool steady = false;
        waitUntil(
            [&] {
                if (!screen_.read())
                    return false;
                AreaPixels now = screen_.region(area.x, area.y, area.width, area.height);
                if (!condition(now)) {
                    last.reset();
                    return false;
                }
                if (!last || *last != now) {
                    last = std::move(now);
                    since = Clock::now();
                    return false;
                }
                steady = Clock::now() - since >= std::chrono::duration<double>(stillSeconds);
                return steady;
            },
            seconds);
        return steady ? last : std::nullopt;
    }

    // The preview's toolbar (Cancel, Apply and the effect's controls) slides
    // up from the screen's foot when a preview starts, and a click on it
    // while it moves goes to what lies beneath: true once it stands in its
    // place and stays there (its top edge's light line on the interface's
    // row 626, drawn whole only there: on its way it is blended into the rows
    // about it); false when that does not happen within `seconds`.
    bool waitForPreviewToolbar(double seconds)
    {
        const ScreenArea edge{0, 626, 1024, 4};
        auto inPlace = [&](const AreaPixels& rows) {
            auto at = [&](uint32_t x, uint32_t row) { return rows[row * edge.width + x]; };
            for (uint32_t x : {200u, 400u, 600u})
                if (!nearColour(at(x, 0), 112, 112, 112) || !nearColour(at(x, 3), 72, 72, 72))
                    return false;
            return true;
        };
        return waitForSteady(edge, inPlace, seconds).has_value();
    }

    // Photos on the start screen, the album of the Pictures folder in its
    // popover, the album's first photo in the grid: "" once `photoShown`
    // holds, else what did not happen.
    std::string openFirstPhotoOfPictures(const std::function<bool()>& photoShown)
    {
        if (!click(kStartPhotosX, kStartPhotosY))
            return "xdotool failed";
        // The popover lists the library's one album (white rows under its bar).
        if (!waitUntil([&] { return screen_.read() && nearColour(screen_.rgb(178, 400), 255, 255, 255); }, 10))
            return "the photo library did not open";
        // The grid in place: where the album's row was, its first tile shows
        // the photo (not a plain background), and the slide is over.
        const ScreenArea tile{22, 131, 75, 75};
        const AreaPixels albumRow = screen_.region(tile.x, tile.y, tile.width, tile.height);
        if (!click(178, 148))
            return "xdotool failed";
        auto isPhoto = [&](const AreaPixels& pixels) {
            return pixels != albumRow &&
                std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels.front(); });
        };
        if (!waitForSteady(tile, isPhoto, 10))
            return "the album's grid did not show the photo";
        // A click that lands while the grid still slides is not taken, so it
        // is made again while the grid stays.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!click(58, 167))
                return "xdotool failed";
            if (waitUntil(photoShown, 5))
                return "";
        }
        return "the picked photo is not shown";
    }

private:
    std::string log_;
    std::string xdotool_;
    VirtualDisplay display_;
    ScreenDump screen_;
    std::unique_ptr<ChildProcess> app_;
};

}  // namespace testing_support
