#pragma once

#include <sys/types.h>

namespace testing_support {

// Who listens on a TCP port of this machine, as the kernel's socket tables
// (/proc/net/tcp and tcp6) and the processes' open files tell.
enum class PortHolder {
    Nobody,   // no socket listens on it
    Group,    // only sockets that processes of the group hold open
    Another,  // another process listens on it as well, or instead
};

// Who listens on `port`, at any address, IPv4 or IPv6 (another process's
// listener there would get connections meant for 127.0.0.1 or "localhost"),
// as against the processes of process group `group`.
PortHolder holderOf(int port, pid_t group);

}  // namespace testing_support
