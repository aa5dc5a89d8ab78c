#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace svc {

// The desktop programs the services start (xdg-mime, xdg-open). They
// are found on the PATH and started with posix_spawnp from an argument
// vector, never through a shell, so text from outside (a URL in a feed)
// reaches them as exactly one argument. They inherit no descriptor but their
// standard ones, and are always waited for by their process id.
class ChildProgram {
public:
    static constexpr const char* kErrorDomain = "KestrovaChildProgramErrorDomain";
    enum Code : int64_t { NotStarted = 1, TimedOut = 2, TooMuchOutput = 3, Failed = 4 };

    // Runs the program with nothing on its input and returns what it wrote
    // to its output once it has ended with status 0. A program that runs
    // longer than `timeoutSeconds` or writes more than `maxBytes` is killed
    // (by its process id) and reaped, and that is the error.
    static fnd::Result<fnd::Data> run(const std::vector<std::string>& argv, double timeoutSeconds, size_t maxBytes);

    // Starts the program with nothing on its input and returns at once; a
    // background thread reaps it by its process id whenever it ends (a
    // browser may live for as long as the user keeps it).
    static fnd::Result<pid_t> start(const std::vector<std::string>& argv);
};

}  // namespace svc
