// A test's server goes with everything it started: nginx stopped (or killed
// mid-exchange) by the test leaves no worker running.

#include "support/ChildProcess.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
