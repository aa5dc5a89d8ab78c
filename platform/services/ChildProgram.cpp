#include "services/ChildProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace svc {

namespace {

fnd::Error programError(ChildProgram::Code code, const std::vector<std::string>& argv, const std::string& what)
{
    return fnd::Error::make(ChildProgram::kErrorDomain, code,
                            (argv.empty() ? std::string("a program") : argv[0]) + ": " + what);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Spawns with standard input from /dev/null, standard output to `output` (or
// /dev/null), errors to /dev/null and every other descriptor closed.
fnd::Result<pid_t> spawn(const std::vector<std::string>& argv, int output)
{
    if (argv.empty())
        return programError(ChildProgram::NotStarted, argv, "no program named");
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return programError(ChildProgram::NotStarted, argv,
                            std::string("could not be started: ") + std::strerror(failed));
    return pid;
}

// Waits for the program's end; its exit status, or 128 + the signal.
int reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

fnd::Result<fnd::Data> ChildProgram::run(const std::vector<std::string>& argv, double timeoutSeconds, size_t maxBytes)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return programError(NotStarted, argv, std::string("no pipe: ") + std::strerror(errno));
    Descriptor readEnd{fds[0]};
    pid_t pid = -1;
    {
        Descriptor writeEnd{fds[1]};
        pid = FND_TRY(spawn(argv, writeEnd.fd));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    fnd::Data output;
    std::optional<Code> failure;
    uint8_t buffer[65536];
    while (!failure) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = TimedOut;
            break;
        }
        pollfd p{readEnd.fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno != EINTR)
            failure = Failed;
        if (ready <= 0)
            continue;
        const ssize_t n = read(readEnd.fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN)
                failure = Failed;
            continue;
        }
        output.insert(output.end(), buffer, buffer + n);
        if (output.size() > maxBytes)
            failure = TooMuchOutput;
    }
    if (failure)
        kill(pid, SIGKILL);
    const int status = reap(pid);
    if (failure == TimedOut)
        return programError(TimedOut, argv, "gave no answer within " + std::to_string(timeoutSeconds) + " s; stopped");
    if (failure == TooMuchOutput)
        return programError(TooMuchOutput, argv, "wrote more than " + std::to_string(maxBytes) + " bytes; stopped");
    if (failure || status != 0)
        return programError(Failed, argv, "ended with status " + std::to_string(status));
    return output;
}

fnd::Result<pid_t> ChildProgram::start(const std::vector<std::string>& argv)
{
    const pid_t pid = FND_TRY(spawn(argv, -1));
    std::thread([pid] { reap(pid); }).detach();
    return pid;
}

}  // namespace svc
