#pragma once

#include "foundation/Log.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Collects the log lines written while it lives, from any thread, instead of
// printing them, so that a test can say whether the code complained; the
// previous destination comes back when it dies or stops, even when an
// assertion leaves the test early.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines so far, oldest first.
    std::vector<std::string> lines() const;
    // Puts the previous destination back now (later lines are not caught)
    // and returns the lines caught.
    std::vector<std::string> stop();
    // All lines, each ended by a newline: for a failure message.
    std::string text() const;
    // Whether a line, or how many, contain `part`.
    bool contains(std::string_view part) const;
    size_t count(std::string_view part) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    fnd::LogHook previous_;
    bool capturing_ = true;
};

}  // namespace testing_support
