#include "ShareManager/Network/Network.h"
#include "ShareManager/VTShareManager.h"

#include "ShareTestNetwork.h"
#include "support/LogCapture.h"
#include "support/ScreenTest.h"
#include "support/loopback/LoopbackServer.h"

#include "uikit/AlertView.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using share_test::TestNetwork;

class NetworkTest : public testing_support::ScreenTest {
protected:
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }
};

TEST_F(NetworkTest, OnlineMeansReachableWithoutAConnectionToSetUp)
{
    struct Case {
        std::optional<net::ReachabilityFlags> flags;
        bool online;
    } cases[] = {
        {net::kReachabilityFlagsReachable, true},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsIsWWAN, true},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired, false},
        {net::kReachabilityFlagsConnectionRequired, false},
        {0, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Network::connectedFromFlags(c.flags), c.online) << (c.flags ? int(*c.flags) : -1);

    TestNetwork network;
    for (auto [state, online] : {std::pair{TestNetwork::State::Online, true},
                                 {TestNetwork::State::Offline, false},
                                 {TestNetwork::State::Unreadable, false}}) {
        network.set(state);
        EXPECT_EQ(Network::connectedToNetwork(), online);
        EXPECT_EQ(VTShareManager::connectedToNetwork(), online);
    }
}

TEST_F(NetworkTest, EveryCallShowsANewAlert)
{
    show(std::make_shared<ui::ViewController>());
    Network::showHaveNotConnectionToInternetAlert();
    Network::showHaveNotConnectionToInternetAlert();
    EXPECT_EQ(ui::AlertView::shownCount(), 2u);
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Network is not available");
    EXPECT_EQ(driver.visibleAlert()->message(), "Please, try again later");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "OK");
}

TEST_F(NetworkTest, TheSocketClientSendsTheRequestAndReturnsTheReplyOnceThePeerCloses)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string received;
    std::thread peer([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;  // the client never came: the listener was shut down
        char buffer[256];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        received.assign(buffer, n > 0 ? size_t(n) : 0);
        const std::string reply = "pong, in two parts";
        ::send(connection, reply.data(), 6, 0);
        ::send(connection, reply.data() + 6, reply.size() - 6, 0);
        ::close(connection);
    });
    Network client;
    client.initialization("localhost", "127.0.0.1", ntohs(address.sin_port));
    EXPECT_EQ(client.UseData("ping"), "pong, in two parts");
    // A client that failed to connect leaves the peer in accept(): shutting
    // the listener down ends that wait and leaves a connection taken alone.
    ::shutdown(listener, SHUT_RDWR);
    peer.join();
    ::close(listener);
    EXPECT_EQ(received, "ping");

    testing_support::LogCapture log;
    client.initialization("127.0.0.1", "127.0.0.1", testing_support::freeLoopbackPort());
    EXPECT_EQ(client.UseData("ping"), "SOCKET_ERROR");
    EXPECT_TRUE(log.contains("connect() failed"));
}

}  // namespace
