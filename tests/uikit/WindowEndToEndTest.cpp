// The program in a real window: started under a virtual X display, clicked
// with xdotool, looked at through the display's frame buffer.

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::optional<std::string> findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string candidate = all.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Polls until the condition holds or the time is up; a bounded wait, never a fixed sleep.
bool waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

// A child process with its output sent to a log file; stopped (and reaped)
// when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& log)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const auto& x : extraEnv)
            env.push_back(x);
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    bool started() const { return pid_ > 0; }
    // True while running; reaps it once it has ended.
    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
            return false;
        }
        return true;
    }
    std::optional<int> waitExit(double seconds)
    {
        waitFor([&] { return !running(); }, seconds);
        return pid_ > 0 ? std::nullopt : exitStatus_;
    }
    void stop()
    {
        if (!running())
            return;
        kill(pid_, SIGTERM);
        if (waitExit(5))
            return;
        kill(pid_, SIGKILL);
        waitExit(5);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

// The frame buffer file Xvfb keeps in X window dump format: a big-endian
// header, a colour map, then the rows.
class FrameBuffer {
public:
    explicit FrameBuffer(std::string path) : path_(std::move(path)) {}

    bool read()
    {
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes_.size() < 100)
            return false;
        auto field = [&](int i) {
            const uint8_t* p = bytes_.data() + i * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        const uint32_t headerSize = field(0);
        width_ = field(4);
        height_ = field(5);
        lsbFirst_ = field(7) == 0;
        bitsPerPixel_ = field(11);
        bytesPerLine_ = field(12);
        const uint32_t colours = field(19);
        offset_ = size_t(headerSize) + size_t(colours) * 12;
        return bitsPerPixel_ == 32 && bytes_.size() >= offset_ + size_t(bytesPerLine_) * height_;
    }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // 0xRRGGBB of a pixel.
    uint32_t rgb(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = bytes_.data() + offset_ + size_t(y) * bytesPerLine_ + size_t(x) * 4;
        const uint32_t v = lsbFirst_ ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                     : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        return v & 0xFFFFFF;
    }
    std::vector<uint32_t> region(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) const
    {
        std::vector<uint32_t> out;
        for (uint32_t y = y0; y < y0 + h && y < height_; ++y)
            for (uint32_t x = x0; x < x0 + w && x < width_; ++x)
                out.push_back(rgb(x, y));
        return out;
    }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
    uint32_t width_ = 0, height_ = 0, bitsPerPixel_ = 0, bytesPerLine_ = 0;
    bool lsbFirst_ = true;
    size_t offset_ = 0;
};

bool near(uint32_t rgb, int r, int g, int b)
{
    return std::abs(int((rgb >> 16) & 0xFF) - r) <= 3 && std::abs(int((rgb >> 8) & 0xFF) - g) <= 3 &&
           std::abs(int(rgb & 0xFF) - b) <= 3;
}

}  // namespace

TEST(WindowEndToEnd, AClickOnTheStartButtonChangesTheScreen)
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
    // A free display: another program may take a number between our look
    // and the server's start, so a server that quits at once means try the next.
    int display = -1;
    std::unique_ptr<Child> server;
    std::string fbPath;
    int attempts = 0;
    for (int n = 90; n < 140 && display < 0 && attempts < 3; ++n) {
        if (exists("/tmp/.X" + std::to_string(n) + "-lock") || exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        ++attempts;
        const std::string fbdir = dir + "/" + std::to_string(n);
        mkdir(fbdir.c_str(), 0700);
        server = std::make_unique<Child>(std::vector<std::string>{*xvfb, ":" + std::to_string(n), "-screen", "0",
                                                                  "1024x768x24", "-fbdir", fbdir, "-nolisten", "tcp",
                                                                  "-noreset"},
                                         std::vector<std::string>{}, log);
        ASSERT_TRUE(server->started());
        fbPath = fbdir + "/Xvfb_screen0";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        waitFor([&] { return !server->running() || (exists(fbPath) && exists(socket)); }, 15);
        if (server->running() && exists(fbPath) && exists(socket))
            display = n;
    }
    ASSERT_GE(display, 0) << "Xvfb did not come up on any free display; see " << log;
    const std::string name = ":" + std::to_string(display);

    Child app({KESTROVA_APP_PATH, "--quit-after", "60"}, {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11"}, log);
    ASSERT_TRUE(app.started());
    FrameBuffer fb(fbPath);
    // The placeholder screen's dark grey, everywhere but its texts and button.
    ASSERT_TRUE(waitFor([&] { return fb.read() && near(fb.rgb(20, 20), 31, 31, 36); }, 20))
        << "the window never showed the first screen; see " << log;
    ASSERT_EQ(fb.width(), 1024u);
    const std::vector<uint32_t> subtitleBefore = fb.region(312, 330, 400, 30);

    Child click({*xdotool, "mousemove", "512", "450", "click", "1"}, {"DISPLAY=" + name}, log);
    ASSERT_EQ(click.waitExit(10), std::optional<int>(0)) << "xdotool failed; see " << log;

    EXPECT_TRUE(waitFor([&] { return fb.read() && near(fb.rgb(20, 20), 38, 89, 153); }, 10))
        << "the click did not change the background; see " << log;
    EXPECT_NE(fb.region(312, 330, 400, 30), subtitleBefore) << "the subtitle did not change";
    EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
    app.stop();
    server->stop();
#endif
}

TEST(WindowEndToEnd, HeadlessProgramWritesItsFirstScreen)
{
#ifndef KESTROVA_APP_PATH
    GTEST_SKIP() << "the program was not built with this test";
#else
    const std::string dir = testing_support::makeTempFolder("headless");
    const std::string out = dir + "/first.png";
    Child app({KESTROVA_APP_PATH, "--headless", out}, {}, dir + "/log.txt");
    ASSERT_TRUE(app.started());
    ASSERT_EQ(app.waitExit(60), std::optional<int>(0));
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> png(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    Child bad({KESTROVA_APP_PATH, "--headless"}, {}, dir + "/log.txt");
    EXPECT_EQ(bad.waitExit(30), std::optional<int>(2)) << "a missing path is a usage error";
#endif
}
