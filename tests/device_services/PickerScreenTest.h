#pragma once

#include "support/ScreenTest.h"

#include "foundation/RunLoop.h"

#include <functional>

namespace services_test {

// A screen test whose screens hear from background threads (scans,
// thumbnails) or devices: it turns the main loop until they have answered.
class PickerScreenTest : public testing_support::ScreenTest {
protected:
    bool waitFor(const std::function<bool()>& condition)
    {
        bool held = fnd::RunLoop::main().runUntil(condition, 10);
        settle();
        return held;
    }
};

}  // namespace services_test
