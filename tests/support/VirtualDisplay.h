#pragma once

// A virtual X display (Xvfb) for tests that show a real window or use the
// desktop's clipboard and links: started on a free display number, its screen
// kept as a file that the test reads, and stopped when the object goes.

#include "support/ChildProcess.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// A program on the PATH, or nothing.
inline std::optional<std::string> findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string all = path ? path : "/usr/bin:/bin";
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

// The screen of the display as Xvfb keeps it: an X window dump (big-endian
// header, colour map, then 32-bit rows).
class ScreenDump {
public:
    explicit ScreenDump(std::string path) : path_(std::move(path)) {}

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
        width_ = field(4);
        height_ = field(5);
        lsbFirst_ = field(7) == 0;
        bitsPerPixel_ = field(11);
        bytesPerLine_ = field(12);
        offset_ = size_t(field(0)) + size_t(field(19)) * 12;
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
    // The pixels of a rectangle, row by row (clipped to the screen).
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

// Whether 0xRRGGBB is the colour within 3 per channel (what a screen shows
// of a colour the program drew).
inline bool nearColour(uint32_t rgb, int r, int g, int b)
{
    return std::abs(int((rgb >> 16) & 0xFF) - r) <= 3 && std::abs(int((rgb >> 8) & 0xFF) - g) <= 3 &&
        std::abs(int(rgb & 0xFF) - b) <= 3;
}

class VirtualDisplay {
public:
    // Starts Xvfb with a width x height x 24 screen on a display number the
    // server picks itself (-displayfd: it writes the number once it listens,
    // so there is no race for a free number); check isRunning(). Its output
    // goes to `logPath`; it is stopped by its process id when the object goes.
    VirtualDisplay(const std::string& folder, const std::string& logPath, int width = 1024, int height = 768)
    {
        const auto xvfb = findProgram("Xvfb");
        int fds[2];
        if (!xvfb || pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Only the server's end is inherited.
        fcntl(fds[1], F_SETFD, 0);
        const std::string fbdir = folder + "/display";
        mkdir(fbdir.c_str(), 0700);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-fbdir", fbdir,
                                     "-nolisten", "tcp", "-noreset"},
            std::vector<std::string>{}, logPath);
        close(fds[1]);
        screenPath_ = fbdir + "/Xvfb_screen0";
        std::string number;
        waitUntil(
            [&] {
                pollfd p{fds[0], POLLIN, 0};
                char c = 0;
                while (poll(&p, 1, 0) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
                    number += c;
                return c == '\n' || !server_->running();
            },
            15);
        close(fds[0]);
        if (!number.empty() && server_->running())
            number_ = std::stoi(number);
    }
    bool isRunning() const { return number_ >= 0; }
    // ":N", for DISPLAY.
    std::string name() const { return ":" + std::to_string(number_); }
    ScreenDump screen() const { return ScreenDump(screenPath_); }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string screenPath_;
    int number_ = -1;
};

}  // namespace testing_support
