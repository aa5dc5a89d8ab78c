#pragma once

#include "network/ReachabilityFlags.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The online check and the shared "no connection" alert, plus a small
// blocking socket client that nothing in the application uses.
class Network {
public:
    // Whether a route to the internet exists now, without bringing one up:
    // the reachability flags of 0.0.0.0 say reachable and no connection is
    // required. Synchronous; asks no server; NO when the flags cannot be read.
    static bool connectedToNetwork();
    // The decision above, from the flags read (nothing when unreadable).
    static bool connectedFromFlags(std::optional<net::ReachabilityFlags> flags);
    // "Network is not available" / "Please, try again later" / "OK"; a new
    // alert on every call.
    static void showHaveNotConnectionToInternetAlert();

    static constexpr size_t kBuferSize = 512000;
    static constexpr const char* kSocketError = "SOCKET_ERROR";

    Network();  // init: allocates the receive buffer
    // initialization:withIP:withPORT:
    void initialization(std::string domainName, std::string ip, int port);
    // One blocking exchange with DOMAINNAME:PORT: the request's bytes out,
    // the reply in until the peer closes (at most the buffer's size).
    // "SOCKET_ERROR" when connecting fails.
    std::string UseData(const std::string& request);
    // One blocking receive on the socket until the buffer is full or the
    // peer closes.
    std::string ReceiveData(int socket);

    const std::string& IP() const { return IP_; }
    const std::string& DOMAINNAME() const { return DOMAINNAME_; }
    int PORT() const { return PORT_; }

private:
    std::string IP_;
    std::string DOMAINNAME_;
    int PORT_ = 0;
    std::unique_ptr<uint8_t[]> Bufer;  // kBuferSize bytes
};

// A TCP socket over IPv4 connected to the host's first address at the port,
// or -1 (with a log line saying why).
int CreateSocket(const std::string& host, int port);
// Sends all of the text, resuming after partial sends; stops at an error.
void SendData(int socket, const std::string& text);
