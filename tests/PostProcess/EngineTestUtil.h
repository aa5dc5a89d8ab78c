#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcessWorkers.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/UserDefaults.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine_test {

// Bytes A, R, G, B of pixel (x, y) of a test picture: opaque, every channel
// a different function of the position, so that misplaced pixels show.
inline uint8_t sourceR(int x, int y) { return uint8_t((x * 7 + y * 3) & 255); }
inline uint8_t sourceG(int x, int y) { return uint8_t((x * 5 + y * 11 + 40) & 255); }
inline uint8_t sourceB(int x, int y) { return uint8_t((x * 13 + y * 2 + 90) & 255); }

inline gfx::ImageRef makeImage(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * w + x) * 4;
            p[0] = 255;
            p[1] = sourceR(x, y);
            p[2] = sourceG(x, y);
            p[3] = sourceB(x, y);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

inline std::vector<uint8_t> currentImageBytes()
{
    if (!gp_data)
        return {};
    return std::vector<uint8_t>(gp_data, gp_data + size_t(g_width) * size_t(g_height) * 4);
}

// One notification as an observer on the main thread saw it.
struct Seen {
    std::string name;
    std::string text;  // the object value's text ("progressChanged")
    const void* object = nullptr;
    bool failed = false;  // "ProcessFailed" in the user info
    bool hasResultImage = false;
    gfx::ImageRef resultImage;
    bool onMainThread = false;
};

// Records the engine's three notifications in the order they arrive.
class Recorder {
public:
    Recorder()
    {
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (std::string_view name : {kPostProcessProgressChangedNotification, kPostProcessEndProcessNotification,
                                      kPostProcessProcessCancelledNotification})
            center.addObserver(this, name, nullptr, [this](const fnd::Notification& n) { record(n); });
    }
    ~Recorder() { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<Seen> seen() const
    {
        std::lock_guard guard(mutex_);
        return seen_;
    }
    size_t count(std::string_view name) const
    {
        std::lock_guard guard(mutex_);
        size_t n = 0;
        for (const Seen& s : seen_)
            n += s.name == name;
        return n;
    }
    std::vector<std::string> progressTexts() const
    {
        std::lock_guard guard(mutex_);
        std::vector<std::string> out;
        for (const Seen& s : seen_)
            if (s.name == kPostProcessProgressChangedNotification)
                out.push_back(s.text);
        return out;
    }
    // Turns the main loop until an end ("EndProcess" or "ProcessCancelled") has arrived.
    bool waitForEnd(double timeout = 60)
    {
        return fnd::RunLoop::main().runUntil(
            [this] {
                return count(kPostProcessEndProcessNotification) + count(kPostProcessProcessCancelledNotification) > 0;
            },
            timeout);
    }
    // Turns the main loop until every task posted so far has run.
    static void drainMainLoop()
    {
        std::atomic<bool> reached{false};
        fnd::RunLoop::main().post([&] { reached = true; });
        fnd::RunLoop::main().runUntil([&] { return reached.load(); }, 60);
    }

private:
    void record(const fnd::Notification& n)
    {
        Seen s;
        s.name = n.name();
        if (n.objectValue().isString())
            s.text = n.objectValue().string();
        s.object = n.object();
        if (const fnd::Value* failed = n.userInfo().find(kPostProcessFailedKey))
            s.failed = failed->boolValue();
        s.hasResultImage = n.hasUserObject(kPostProcessResultImageKey);
        s.resultImage = n.userObject<const gfx::Image>(kPostProcessResultImageKey);
        s.onMainThread = fnd::Thread::isMainThread();
        std::lock_guard guard(mutex_);
        seen_.push_back(std::move(s));
    }

    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Puts back the default way of running (bands on every hardware thread)
// when a test that switched to the column loop or a thread count ends.
struct DefaultRunsOnExit {
    DefaultRunsOnExit() = default;
    DefaultRunsOnExit(const DefaultRunsOnExit&) = delete;
    DefaultRunsOnExit& operator=(const DefaultRunsOnExit&) = delete;
    ~DefaultRunsOnExit()
    {
        PostProcess::setSerialReferenceRuns(false);
        PostProcessWorkers::shared().setThreadCount(0);
    }
};

// Each test starts from an uninitialised engine, the standard preview area,
// scale 1 and quality 2 (so that the preview scale factor is exactly 1).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PostProcess::global_clean();
        gPreviewWidth = 640;
        gPreviewHeight = 480;
        PostProcess::setScreenScale(1);
        fnd::UserDefaults::standard().setInteger(2, kPostProcessPreviewQualityKey);
    }
    void TearDown() override
    {
        Recorder::drainMainLoop();
        PostProcess::global_clean();
        gPreviewWidth = 640;
        gPreviewHeight = 480;
        PostProcess::setScreenScale(1);
    }

    // Runs the effect on a worker and waits for the worker to end, without
    // turning the main loop (the worker must not wait for the main thread);
    // then delivers what it posted to the main thread.
    static void runToEnd(const std::shared_ptr<PostProcess>& effect)
    {
        auto thread = PostProcess::startProcessThread(effect);
        ASSERT_TRUE(thread);
        thread->join();
        Recorder::drainMainLoop();
    }
};

}  // namespace engine_test
