#include "support/loopback/PortHolder.h"

#include "support/loopback/ProcessStat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

namespace {

// The inodes of the TCP sockets listening on `port`.
std::set<unsigned long> listeningSockets(int port)
{
    constexpr const char* kListenState = "0A";
    std::set<unsigned long> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line)) {
            // slot, local address:port (hex), remote, state, queues, timer,
            // retransmits, uid, timeout, inode
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const size_t colon = local.rfind(':');
            if (fields && state == kListenState && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                inodes.insert(inode);
        }
    }
    return inodes;
}

// The process group of process `pid`; 0 when it has gone.
pid_t processGroupOf(const std::string& pid)
{
    const std::vector<std::string> fields = processStatFields(pid);
    return fields.size() > 2 ? pid_t(std::stol(fields[2])) : 0;  // state, parent, group
}

// The entries of `folder`; none once it has gone (a process that ended).
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    return entries;
}

// The inodes of the sockets the processes of process group `group` hold open.
std::set<unsigned long> socketsOfGroup(pid_t group)
{
    std::set<unsigned long> inodes;
    for (const auto& process : entriesOf("/proc")) {
        const std::string pid = process.filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || processGroupOf(pid) != group)
            continue;
        for (const auto& fd : entriesOf(process / "fd")) {
            std::error_code closed;
            const std::string target = std::filesystem::read_symlink(fd, closed).string();
            if (target.rfind("socket:[", 0) == 0)
                inodes.insert(std::stoul(target.substr(std::string("socket:[").size())));
        }
    }
    return inodes;
}

}  // namespace

PortHolder holderOf(int port, pid_t group)
{
    const std::set<unsigned long> listening = listeningSockets(port);
    if (listening.empty())
        return PortHolder::Nobody;
    const std::set<unsigned long> own = socketsOfGroup(group);
    const bool allOwn =
        std::all_of(listening.begin(), listening.end(), [&](unsigned long inode) { return own.count(inode) > 0; });
    return allOwn ? PortHolder::Group : PortHolder::Another;
}

}  // namespace testing_support
