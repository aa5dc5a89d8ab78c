#pragma once

#include "foundation/RunLoop.h"
#include "uikit/HeadlessDriver.h"

#include <chrono>
#include <functional>

namespace testing_support {

// For screens that wait on something outside the process (a web page, a
// server): turns the main loop, waiting up to 10 ms for work, and moves the
// driver's clock a frame at a time, until the condition holds or `seconds`
// of real time have passed. Answers the condition.
inline bool waitInRealTime(ui::HeadlessDriver& driver, const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        fnd::RunLoop::main().runOnce(0.01);
        driver.advance(1.0 / 30);
    }
    return true;
}

}  // namespace testing_support
