#include "support/loopback/LoopbackServer.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"
#include "support/loopback/PortHolder.h"
#include "support/loopback/ProcessStat.h"

#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace testing_support {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP socket bound to a port of 127.0.0.1 the system picked, and that port.
std::pair<int, int> bindLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return {fd, ntohs(address.sin_port)};
}

}  // namespace

int freeLoopbackPort()
{
    auto [fd, port] = bindLoopbackPort();
    ::close(fd);
    return port;
}

RefusingLoopbackPort::RefusingLoopbackPort() { std::tie(fd_, port_) = bindLoopbackPort(); }

RefusingLoopbackPort::~RefusingLoopbackPort() { ::close(fd_); }

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath)
{
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // A process group of its own, so that stopping it reaches the
        // processes it starts too (nginx's and apache's workers).
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // Here too, so that the group exists before anything signals it.
    setpgid(pid, pid);
    return pid;
}

// Whether the child `pid` has ended, leaving it unreaped: while it is a
// zombie its id, its process group's, cannot be taken by another process.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The processor time `pid` and its reaped children have used, in clock
// ticks (0 once it is gone): a server starting up uses it until it listens.
unsigned long long processorTicks(pid_t pid)
{
    const std::vector<std::string> fields = processStatFields(std::to_string(pid));
    unsigned long long total = 0;
    // the state and ten more fields, then utime, stime, cutime and cstime
    for (size_t index = 11; index < 15 && index < fields.size(); ++index)
        total += std::stoull(fields[index]);
    return total;
}

// `count` different ports of 127.0.0.1 that were free a moment ago: each is
// held bound until the last is picked (ports released one by one may come
// back, and a server given the same port twice serves only one of its sites
// there).
std::vector<int> freeLoopbackPorts(size_t count)
{
    std::vector<std::pair<int, int>> bound;
    for (size_t i = 0; i < count; ++i)
        bound.push_back(bindLoopbackPort());
    std::vector<int> ports;
    for (const auto& [fd, port] : bound) {
        ::close(fd);
        ports.push_back(port);
    }
    return ports;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& logPath)
{
    pid_t pid = spawn(argv, logPath);
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<ServerProcess> ServerProcess::start(const std::vector<std::string>& argv, const std::string& logPath,
                                                    const std::string& readyFile, double timeoutSeconds)
{
    Readiness readiness{};
    return launch(argv, logPath, {}, timeoutSeconds, readyFile, readiness);
}

std::unique_ptr<ServerProcess>
ServerProcess::startOnFreePorts(size_t portCount, const std::string& logPath,
                                const std::function<std::vector<std::string>(const std::vector<int>& ports)>& argvFor,
                                double timeoutSeconds)
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const std::vector<int> ports = freeLoopbackPorts(portCount);
        Readiness readiness{};
        auto server = launch(argvFor(ports), logPath, ports, timeoutSeconds, {}, readiness);
        // A server that ended most likely found a port taken (an unusable
        // configuration ends it as well, soon, each time).
        if (server || (readiness != Readiness::PortTaken && readiness != Readiness::Ended))
            return server;
    }
    return nullptr;
}

std::unique_ptr<ServerProcess> ServerProcess::launch(const std::vector<std::string>& argv, const std::string& logPath,
                                                     const std::vector<int>& ports, double timeoutSeconds,
                                                     const std::string& readyFile, Readiness& readiness)
{
    pid_t pid = spawn(argv, logPath);
    if (pid < 0) {
        readiness = Readiness::Ended;
        return nullptr;
    }
    std::unique_ptr<ServerProcess> server(new ServerProcess(pid, logPath));
    readiness = server->waitUntilListening(ports, timeoutSeconds, readyFile);
    if (readiness == Readiness::Listening)
        return server;
    server.reset();  // stopped with its group, which may hold a listener already
    // The log goes with the test's home: the failure message quotes it, with why the wait ended.
    std::string why = "it was not listening in time (" + std::to_string(int(timeoutSeconds)) +
        " s without using the processor, or " + std::to_string(int(timeoutSeconds * kLongestStartFactor)) +
        " s in all)";
    if (readiness == Readiness::PortTaken)
        why = "another process took a port";
    else if (readiness == Readiness::Ended)
        why = "the server ended";
    std::ofstream(logPath, std::ios::app) << "\n[the test stopped waiting: " << why << "]\n";
    return nullptr;
}

ServerProcess::Readiness ServerProcess::waitUntilListening(const std::vector<int>& ports, double timeoutSeconds,
                                                           const std::string& readyFile) const
{
    // The time runs out only for a server that stalls: each tick of
    // processor time it uses (a start slowed by a loaded machine still
    // advances) gives it the whole time again, up to kLongestStartFactor
    // times it in all.
    const auto now = [] { return std::chrono::steady_clock::now(); };
    const auto window =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    const auto latest = now() + window * kLongestStartFactor;
    auto deadline = now() + window;
    unsigned long long ticks = processorTicks(pid_);
    size_t listening = 0;  // the ports found the group's, in order
    for (;;) {
        struct stat ready {};
        if (readyFile.empty() || ::stat(readyFile.c_str(), &ready) == 0) {
            for (; listening < ports.size(); ++listening) {
                const PortHolder holder = holderOf(ports[listening], pid_);
                if (holder == PortHolder::Another)
                    return Readiness::PortTaken;
                if (holder == PortHolder::Nobody)
                    break;
            }
            if (listening == ports.size())
                return Readiness::Listening;
        }
        if (hasEnded(pid_))
            return Readiness::Ended;
        if (const unsigned long long used = processorTicks(pid_); used != ticks) {
            ticks = used;
            deadline = std::min(now() + window, latest);
        }
        if (now() >= deadline)
            return Readiness::TimedOut;
        // Polling a server that is starting up; not a test's timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::~ServerProcess() { stop(); }

std::unique_ptr<ServerProcess> startPythonOnFreePort(const std::string& script,
                                                     const std::vector<std::string>& arguments,
                                                     const std::string& logPath, int& port)
{
    return ServerProcess::startOnFreePorts(1, logPath, [&](const std::vector<int>& ports) {
        port = ports[0];
        std::vector<std::string> argv = {"/usr/bin/python3", script, std::to_string(port)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    });
}

void ServerProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ServerProcess::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 200 && !hasEnded(pid_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The whole group goes: what the server started and did not stop
    // with it, or the server itself when it would not end.
    kill();
}

std::string ServerProcess::log() const { return readFileText(logPath_); }

std::string serverStartFailure(const std::string& what, const std::string& logPath)
{
    return "cannot start " + what + "; its log, " + logPath + ":\n" + readFileText(logPath);
}

std::string makeWorldReadableFolder(const std::string& prefix)
{
    std::string folder = makeTempFolder(prefix);
    // The test home itself may be private: open the path down to the folder.
    for (std::string path = folder; path.size() > 1 && path != "/tmp"; path = path.substr(0, path.rfind('/'))) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0)
            chmod(path.c_str(), info.st_mode | 0755);
        if (path.rfind('/') == 0 || path.rfind('/') == std::string::npos)
            break;
    }
    return folder;
}

std::map<std::string, std::string> formFields(const std::string& text)
{
    std::map<std::string, std::string> fields;
    for (const std::string& pair : fnd::componentsSeparatedByString(text, "&")) {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            continue;
        const auto decode = [](std::string piece) {
            std::replace(piece.begin(), piece.end(), '+', ' ');
            return fnd::percentDecode(piece).value_or(piece);
        };
        fields[decode(pair.substr(0, equals))] = decode(pair.substr(equals + 1));
    }
    return fields;
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), 0644);
}

}  // namespace testing_support
