// A test's server goes with everything it started: nginx stopped (or killed
// mid-exchange) by the test leaves no worker running. A server is started
// only on ports its own processes listen on: a port another process took
// between its pick and the server's start is never taken for the server's,
// and a responder's port is its own.

#include "NetworkTestSupport.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"
#include "support/loopback/PortHolder.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

// The fields of /proc/<pid>/stat after the program's name: state, parent, ...
std::vector<std::string> statFields(const std::string& pid)
{
    const std::string stat = testing_support::readFileText("/proc/" + pid + "/stat");
    const size_t end = stat.rfind(") ");
    std::vector<std::string> fields;
    if (end == std::string::npos)
        return fields;
    std::string field;
    for (char c : stat.substr(end + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// The live children of `parent`.
std::vector<std::string> childrenOf(pid_t parent)
{
    std::vector<std::string> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto fields = statFields(pid);
        if (fields.size() > 1 && fields[0] != "Z" && fields[1] == std::to_string(parent))
            children.push_back(pid);
    }
    return children;
}

bool running(const std::string& pid)
{
    const auto fields = statFields(pid);
    return !fields.empty() && fields[0] != "Z";
}

TEST(TestServerProcessTest, AResponderListensOnThePortItIsKnownBy)
{
    auto responder = testing_support::PythonResponder::start("echo");
    ASSERT_TRUE(responder);
    const testing_support::PortHolder holder = testing_support::holderOf(responder->port, responder->process->pid());
    ASSERT_NE(holder, testing_support::PortHolder::Nobody) << "nothing listens on " << responder->port;
    EXPECT_EQ(holder, testing_support::PortHolder::Group)
        << "another process listens on " << responder->port << "; the responder's log: " << responder->process->log();
}

TEST(TestServerProcessTest, AStoppedOrKilledServerLeavesNoWorker)
{
    const struct {
        const char* how;
        std::function<void(testing_support::ServerProcess&)> end;
    } cases[] = {
        {"stopped", [](testing_support::ServerProcess& server) { server.stop(); }},
        {"killed", [](testing_support::ServerProcess& server) { server.kill(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto nginx = testing_support::NginxServer::start();
        ASSERT_TRUE(nginx);
        std::vector<std::string> workers;
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                workers = childrenOf(nginx->process->pid());
                return !workers.empty();
            },
            10));
        c.end(*nginx->process);
        for (const std::string& worker : workers)
            EXPECT_TRUE(testing_support::waitUntil([&] { return !running(worker); }, 10)) << "worker " << worker;
    }
}

// A folder served by a server of its own (Python's http.server), whose file
// "who" names that server.
struct ServedFolder {
    explicit ServedFolder(const std::string& name) : path(testing_support::makeTempFolder(name))
    {
        testing_support::writeTextFile(path + "/who", name);
    }
    // The server of the folder on each of `ports`, from one process (a
    // server that listens itself) or from processes a shell starts (a
    // server whose processes listen).
    std::vector<std::string> serverOn(const std::vector<int>& ports, bool fromStartedProcesses) const
    {
        if (!fromStartedProcesses)
            return {"/usr/bin/python3", "-m",        "http.server", std::to_string(ports.at(0)),
                    "--bind",           "127.0.0.1", "--directory", path};
        std::vector<std::string> argv = {
            "/bin/sh", "-c",
            "for port do /usr/bin/python3 -m http.server \"$port\" --bind 127.0.0.1 --directory \"$0\" & done; wait",
            path};
        for (int port : ports)
            argv.push_back(std::to_string(port));
        return argv;
    }
    std::string log() const { return path + "/server.log"; }

    std::string path;
};

// Whom 127.0.0.1:port belongs to, as the server there answers.
std::string whoAnswers(int port)
{
    return network_test::fetch("http://127.0.0.1:" + std::to_string(port) + "/who").body;
}

// Another process's server on `port`, once it answers there.
std::unique_ptr<testing_support::ServerProcess> intruderOn(int port, const ServedFolder& other)
{
    auto intruder = testing_support::ServerProcess::start(other.serverOn({port}, false), other.log());
    if (!intruder || !testing_support::waitUntil([&] { return whoAnswers(port) == "other"; }, 15))
        return nullptr;
    return intruder;
}

TEST(TestServerProcessTest, AServerIsNotTakenAsStartedWhileAnotherProcessListensOnItsPort)
{
    const ServedFolder other("other"), ours("ours");
    // Another process takes every port picked for the server before it binds it.
    std::vector<int> picked;
    std::vector<std::unique_ptr<testing_support::ServerProcess>> intruders;
    const auto server =
        testing_support::ServerProcess::startOnFreePorts(1, ours.log(), [&](const std::vector<int>& ports) {
            picked.push_back(ports[0]);
            intruders.push_back(intruderOn(ports[0], other));
            return ours.serverOn(ports, false);
        });
    EXPECT_FALSE(server) << "taken as started on " << picked.back();
    EXPECT_EQ(picked.size(), size_t(testing_support::ServerProcess::kStartAttempts));
    for (size_t i = 0; i < picked.size(); ++i) {
        ASSERT_TRUE(intruders[i]) << "the other server on " << picked[i];
        EXPECT_EQ(whoAnswers(picked[i]), "other");
    }
}

TEST(TestServerProcessTest, APortTakenBetweenItsPickAndTheStartIsLeftForFreshPortsTheServerOwns)
{
    const struct {
        const char* name;
        size_t portCount;
        size_t taken;  // the port another process takes first
        bool fromStartedProcesses;
    } cases[] = {
        {"the server listens itself", 1, 0, false},
        {"the processes it starts listen, and the second of two ports is taken", 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ServedFolder other("other"), ours("ours");
        std::unique_ptr<testing_support::ServerProcess> intruder;
        std::vector<std::vector<int>> picked;
        const auto server = testing_support::ServerProcess::startOnFreePorts(
            c.portCount, ours.log(), [&](const std::vector<int>& ports) {
                picked.push_back(ports);
                // Another process (a test running alongside) starts a server on
                // a port of the first pick before this server binds it.
                if (picked.size() == 1)
                    intruder = intruderOn(ports[c.taken], other);
                return ours.serverOn(ports, c.fromStartedProcesses);
            });
        ASSERT_TRUE(intruder) << "the other server on the taken port";
        ASSERT_TRUE(server) << ours.log();
        ASSERT_EQ(picked.size(), 2u) << "started again once, on fresh ports";
        const int taken = picked.front()[c.taken];
        EXPECT_EQ(whoAnswers(taken), "other");
        for (int port : picked.back()) {
            EXPECT_NE(port, taken);
            EXPECT_EQ(whoAnswers(port), "ours") << port;
        }
    }
}

}  // namespace

// A loaded machine slows a server's start, never stops it: the time a start is
// given runs out only while the server uses no processor time.
TEST(TestServerProcessTest, AStartIsGivenUpOnlyWhileTheServerStalls)
{
    const std::string folder = testing_support::makeTempFolder("server-start");
    const std::string ready = folder + "/ready";
    constexpr double kStallSeconds = 1;
    const struct {
        const char* name;
        std::vector<std::string> argv;
        bool started;
        // What the log says when the start was given up: the failure quotes the log.
        const char* why;
    } cases[] = {
        {"a server that waits on nothing", {"/bin/sleep", "300"}, false, "it was not listening in time (1 s"},
        {"a server that ends", {"/bin/true"}, false, "the server ended"},
        // Busy for three times the stall's time on the wall's clock, well
        // inside the longest start (kLongestStartFactor times the stall's
        // time): a loaded machine gives it less of a processor, never none.
        // Busy for a count of its own processor time instead, it could need
        // more than the longest start where the machine gives it a tenth.
        {"a server busy for longer than the stall's time, then ready",
         {"/usr/bin/python3", "-c",
          "import sys, time\n"
          "end = time.monotonic() + 3\n"
          "while time.monotonic() < end: pass\n"
          "open(sys.argv[1], 'w').close()\n"
          "time.sleep(300)\n",
          ready},
         true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = testing_support::ServerProcess::start(c.argv, folder + "/server.log", ready, kStallSeconds);
        const std::string log = testing_support::readFileText(folder + "/server.log");
        EXPECT_EQ(server != nullptr, c.started) << log;
        if (!c.started) {
            EXPECT_NE(log.find(std::string("[the test stopped waiting: ") + c.why), std::string::npos) << log;
        }
    }
}
