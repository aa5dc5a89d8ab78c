#pragma once

namespace testing_support {

// A loopback port whose connections the kernel completes and nobody answers:
// a server that hangs before its first word. close() resets the connections
// still waiting, as a server that goes away does.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // Whether a connection waits in the queue that nobody takes from.
    bool called() const;
    void close();

    int port = 0;

private:
    int fd_ = -1;
};

}  // namespace testing_support
