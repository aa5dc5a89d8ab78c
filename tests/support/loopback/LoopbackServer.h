#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A port on 127.0.0.1 that was free a moment ago: bound with port 0 and
// released. Another process may take it at any time: a server is started on
// fresh ports with ServerProcess::startOnFreePorts instead.
int freeLoopbackPort();

// A port on 127.0.0.1 that refuses connections for as long as the object
// lives: bound but never listening, so no server started meanwhile (by a
// test running in parallel) can take it.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs a program to its end with its output in `logPath`; its exit status
// (-1 when it could not start or was killed).
int runProgram(const std::vector<std::string>& argv, const std::string& logPath);

// A server program the test started, listening on 127.0.0.1 only, in a
// process group of its own: stopped with that group (never by name) when the
// object goes, so that the processes it started (nginx's and apache's
// workers) go with it. It dies with the test process too, should that crash
// first.
class ServerProcess {
public:
    // Starts `argv` with its output in `logPath`: a server that needs no
    // port, or binds port 0 itself and tells which it got (in its log or in
    // `readyFile`). With a `readyFile`, it waits for the server to write it;
    // nothing when the server ends first, or stalls: uses no processor time
    // for `timeoutSeconds` (or starts for kLongestStartFactor times that).
    static std::unique_ptr<ServerProcess> start(const std::vector<std::string>& argv, const std::string& logPath,
                                                const std::string& readyFile = {}, double timeoutSeconds = 15);
    // Starts a server on `portCount` different loopback ports that were free
    // a moment ago; `argvFor` writes whatever names the ports (a
    // configuration file) and gives the command line for them. Another
    // process (a test running alongside) may take a port between its pick
    // and the server's bind: the server then ends or another listens there,
    // and the start is made again on fresh ports, up to kStartAttempts times.
    // The server is taken as started once its own process group listens on
    // every port (TCP, any address); nothing when no start listened (each
    // given its time as `start` gives it).
    static std::unique_ptr<ServerProcess>
    startOnFreePorts(size_t portCount, const std::string& logPath,
                     const std::function<std::vector<std::string>(const std::vector<int>& ports)>& argvFor,
                     double timeoutSeconds = 15);
    static constexpr int kStartAttempts = 5;
    static constexpr int kLongestStartFactor = 10;

    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Stops it and its group at once (SIGKILL): a peer that vanishes mid-exchange.
    void kill();
    // Asks the group to end (SIGTERM), then stops whatever of it is left.
    void stop();
    // The server's output so far, for failure messages.
    std::string log() const;

private:
    enum class Readiness { Listening, PortTaken, Ended, TimedOut };

    ServerProcess(pid_t pid, std::string logPath) : pid_(pid), logPath_(std::move(logPath)) {}
    static std::unique_ptr<ServerProcess> launch(const std::vector<std::string>& argv, const std::string& logPath,
                                                 const std::vector<int>& ports, double timeoutSeconds,
                                                 const std::string& readyFile, Readiness& readiness);
    Readiness waitUntilListening(const std::vector<int>& ports, double timeoutSeconds,
                                 const std::string& readyFile) const;

    pid_t pid_;
    std::string logPath_;
};

// Starts the Python script `script` on one fresh loopback port, which it
// takes as its first argument, before `arguments`; `port` is set to that port.
std::unique_ptr<ServerProcess> startPythonOnFreePort(const std::string& script,
                                                     const std::vector<std::string>& arguments,
                                                     const std::string& logPath, int& port);

// The message of a server's failed start: `what` could not start, and its log
// (which says why the wait for it ended), quoted whole since the log goes with
// the test's home.
std::string serverStartFailure(const std::string& what, const std::string& logPath);

// A fresh folder that servers running as another user (nginx's workers as
// nobody, when the tests run as root) can read.
std::string makeWorldReadableFolder(const std::string& prefix);

// "a=1&b=2" (form-encoded, as Python writes it) as a map; "+" is a blank.
std::map<std::string, std::string> formFields(const std::string& text);

// Writes `text` to `path`, world-readable.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace testing_support
