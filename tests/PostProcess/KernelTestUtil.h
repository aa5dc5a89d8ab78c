#pragma once

// Helpers of the kernel tests: small ARGB pictures, a scope that installs
// one as the engine's current image for the samplers, and a scope that sets
// the thread count of the whole-buffer passes.

#include "PostProcess/PostProcessGlobals.h"
#include "PostProcess/PostProcessWorkers.h"

#include <cstdint>
#include <random>
#include <vector>

namespace kernel_test {

// A w x h ARGB picture, rows packed, with A = 255.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> bytes;

    Picture() = default;
    Picture(int width, int height) : w(width), h(height), bytes(size_t(width) * size_t(height) * 4, 0)
    {
        for (size_t i = 0; i < bytes.size(); i += 4)
            bytes[i] = 255;
    }
    uint8_t* at(int x, int y) { return bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const { return bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = at(x, y);
        p[1] = r;
        p[2] = g;
        p[3] = b;
    }
    int row() const { return w * 4; }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
};

// Random R, G, B (and A when asked) from a fixed seed.
inline Picture randomPicture(int w, int h, unsigned seed, bool random_alpha = false)
{
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < p.bytes.size(); ++i)
        if (i % 4 != 0 || random_alpha)
            p.bytes[i] = uint8_t(rng() & 255);
    return p;
}

inline Picture flatPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, r, g, b);
    return p;
}

// Installs a picture as the current image for the samplers and puts the
// engine's globals back afterwards.
class CurrentImage {
public:
    explicit CurrentImage(Picture& picture)
        : data_(gp_data), width_(g_width), height_(g_height), bpp_(g_bpp_dv), bypr_(g_bypr)
    {
        gp_data = picture.data();
        g_width = picture.w;
        g_height = picture.h;
        g_bpp_dv = 4;
        g_bypr = picture.w * 4;
    }
    ~CurrentImage()
    {
        gp_data = data_;
        g_width = width_;
        g_height = height_;
        g_bpp_dv = bpp_;
        g_bypr = bypr_;
    }
    CurrentImage(const CurrentImage&) = delete;
    CurrentImage& operator=(const CurrentImage&) = delete;

private:
    uint8_t* data_;
    int width_, height_, bpp_, bypr_;
};

// The whole-buffer passes run on `threads` threads while this lives, then
// on the default count again.
class WorkerThreads {
public:
    explicit WorkerThreads(int threads) { PostProcessWorkers::shared().setThreadCount(threads); }
    ~WorkerThreads() { PostProcessWorkers::shared().setThreadCount(0); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
};

// Thread counts the banded passes are checked with: one band, bands that
// do not divide the rows evenly, and the usual count of a small machine.
inline constexpr int kBandThreadCounts[] = {1, 3, 4};

}  // namespace kernel_test
