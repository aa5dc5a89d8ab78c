#include "AdjusterTestSupport.h"

#include <chrono>
#include <random>
#include <thread>

namespace adjuster_test {

gfx::ImageRef noiseImage(int width, int height, uint32_t seed)
{
    std::mt19937 random(seed);
    return makeImage(width, height, [&](int, int) {
        const uint32_t bits = random();
        return std::array<uint8_t, 4>{255, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16)};
    });
}

bool waitWithoutLoop(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace adjuster_test
