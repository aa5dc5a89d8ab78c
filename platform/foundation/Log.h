#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fnd {

// Writes one line to stderr (prefixed with the program name), or hands it to
// the hook a test installed. Safe from any thread.
void log(std::string_view message);

// Replaces the destination of log lines; an empty function restores stderr.
// Returns the previous hook.
using LogHook = std::function<void(const std::string&)>;
LogHook setLogHook(LogHook hook);

}  // namespace fnd
