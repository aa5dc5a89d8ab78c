#include "support/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture()
{
    previous_ = fnd::setLogHook([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() { stop(); }

std::vector<std::string> LogCapture::stop()
{
    if (capturing_) {
        capturing_ = false;
        fnd::setLogHook(std::move(previous_));
    }
    return lines();
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string LogCapture::text() const
{
    std::lock_guard lock(mutex_);
    std::string out;
    for (const std::string& line : lines_)
        out += line + "\n";
    return out;
}

bool LogCapture::contains(std::string_view part) const { return count(part) > 0; }

size_t LogCapture::count(std::string_view part) const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const std::string& line : lines_)
        if (line.find(part) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace testing_support
