#pragma once

#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "support/loopback/FTPServer.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace presets_test {

// Every message a transfer sent, and whether each came on the main thread.
class RecordingCURLDelegate : public VTCURLHandleDelegate {
public:
    void vtCurlHandleUploadSucceededWithCRC32(const std::string& code) override { record("uploaded " + code); }
    void vtCurlHandleUploadFailedWithErrorString(const std::string& error) override { record("upload failed: " + error); }
    void vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& path) override { record("downloaded " + path); }
    void vtCurlHandleDownloadFailedWithErrorString(const std::string& error) override { record("download failed: " + error); }

    std::vector<std::string> messages;
    bool allOnMainThread = true;

private:
    void record(std::string message)
    {
        allOnMainThread = allOnMainThread && fnd::Thread::isMainThread();
        messages.push_back(std::move(message));
    }
};

// A server that takes connections (the kernel completes them) and never
// says a word: a stalled FTP host.
class SilentServer {
public:
    SilentServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(socket_, 8);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string rootURL() const { return "ftp://127.0.0.1:" + std::to_string(port) + "/"; }
    int port = 0;

private:
    int socket_ = -1;
};

}  // namespace presets_test
