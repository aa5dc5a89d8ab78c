// A test's server goes with everything it started: nginx stopped (or killed
// mid-exchange) by the test leaves no worker running. A responder's port is
// its own: no server a test alongside started answers in its place.

#include "support/ChildProcess.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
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

// The inode of the socket listening on 127.0.0.1:`port`, "" when none is.
std::string listenerInode(int port)
{
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::istringstream table(testing_support::readFileText("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (address == local && state == "0A")  // LISTEN
            return inode;
    }
    return {};
}

// Whether `pid` holds the socket of that inode.
bool holdsSocket(pid_t pid, const std::string& inode)
{
    const std::string wanted = "socket:[" + inode + "]";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable).string() == wanted)
            return true;
    }
    return false;
}

TEST(TestServerProcessTest, AResponderListensOnThePortItIsKnownBy)
{
    auto responder = testing_support::PythonResponder::start("echo");
    ASSERT_TRUE(responder);
    const std::string inode = listenerInode(responder->port);
    ASSERT_FALSE(inode.empty()) << "nothing listens on " << responder->port;
    EXPECT_TRUE(holdsSocket(responder->process->pid(), inode))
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

}  // namespace
