#pragma once

#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A port on 127.0.0.1 that was free a moment ago: bound with port 0 and
// released for the server about to be started on it.
int freeLoopbackPort();
// `count` such ports, all different: each is held bound until the last is
// picked (ports released one by one may come back, and a server given the
// same port twice serves only one of its sites there).
std::vector<int> freeLoopbackPorts(size_t count);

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

// Waits until something accepts connections on 127.0.0.1:port.
bool waitForLoopbackPort(int port, double timeoutSeconds);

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
    // Starts `argv` with its output in `logPath` and waits until every one of
    // `ports` accepts; nothing when it does not start. With a `readyFile`, it
    // first waits for the server to write that file, and gives up as soon as
    // the server ends without it: a port another server took meanwhile would
    // otherwise answer for it.
    static std::unique_ptr<ServerProcess> start(const std::vector<std::string>& argv, const std::string& logPath,
                                                const std::vector<int>& ports, double timeoutSeconds = 15,
                                                const std::string& readyFile = {});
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
    ServerProcess(pid_t pid, std::string logPath) : pid_(pid), logPath_(std::move(logPath)) {}

    pid_t pid_;
    std::string logPath_;
};

// A fresh folder that servers running as another user (nginx's workers as
// nobody, when the tests run as root) can read.
std::string makeWorldReadableFolder(const std::string& prefix);

// "a=1&b=2" (form-encoded, as Python writes it) as a map; "+" is a blank.
std::map<std::string, std::string> formFields(const std::string& text);

// Writes `text` to `path`, world-readable.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace testing_support
