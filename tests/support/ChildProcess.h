#pragma once

// A program the test starts, with settings added to (or replacing those of)
// the test's environment (of two settings of one variable, the later) and its output sent to a log file, in a
// process group of its own; stopped and reaped when the object goes. The
// processes it started and left behind (a web view's helpers, a server's
// workers) are stopped with its group once it has ended, so that nothing a
// test started outlives it. Waits are bounded polls, never fixed sleeps.

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// Polls until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

// The whole of a file a child wrote (its log, its output), or "" when there
// is none. A read that fails part way (the /proc file of a process that ends
// while it is read fails with ESRCH) gives what came before the failure: the
// stream copy stops there, where reading through the buffer's iterator would
// throw.
inline std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                 const std::string& logPath)
    {
        auto nameOf = [](const std::string& s) { return s.substr(0, s.find('=') + 1); };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string setting = *e;
            bool replaced = false;
            for (const auto& s : settings)
                replaced = replaced || nameOf(s) == nameOf(setting);
            if (!replaced)
                env.push_back(setting);
        }
        // Of two settings of one variable the later wins.
        for (size_t i = 0; i < settings.size(); ++i)
            if (std::none_of(settings.begin() + long(i) + 1, settings.end(),
                             [&](const std::string& later) { return nameOf(later) == nameOf(settings[i]); }))
                env.push_back(settings[i]);
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 || exitStatus_.has_value(); }
    // The process id while it runs (for signals a test sends), else -1.
    pid_t pid() const { return pid_; }
    // True while running; once it has ended, stops what is left of its
    // group and reaps it.
    bool running()
    {
        if (pid_ <= 0)
            return false;
        // Seen ended but not reaped: its id, the group's, stays its own
        // until the group has been stopped.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_)
            return true;
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    // The exit status, or nothing when it still runs after `seconds`.
    std::optional<int> waitExit(double seconds)
    {
        waitUntil([&] { return !running(); }, seconds);
        return pid_ > 0 ? std::nullopt : exitStatus_;
    }
    // Asks the program's group to end (SIGTERM), then stops what is left of it.
    void stop()
    {
        if (!running())
            return;
        kill(-pid_, SIGTERM);
        if (waitExit(5))
            return;
        kill(-pid_, SIGKILL);
        waitExit(5);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace testing_support
