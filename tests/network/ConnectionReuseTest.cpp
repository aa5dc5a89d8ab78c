// Which sockets a persistent stream may hand on to the next request of its
// connection id: never one whose response was refused, ran to the close or
// had bytes after its end, nor one that became readable while idle.
#include "NetworkTestSupport.h"

#include "network/ConnectionPool.h"
#include "network/NetworkErrors.h"
#include "support/ChildProcess.h"
#include "support/loopback/LoopbackServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace network_test;

namespace {

// What a server could slip after a response, for the next request to read.
const std::string kSmuggled = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";

// The responder that keeps its connections and numbers them.
class KeptConnectionsServer {
public:
    KeptConnectionsServer() : responder_(testing_support::PythonResponder::start("kept")) {}

    std::string url(const std::string& path) const
    {
        return "http://a.test:" + std::to_string(responder_->port) + path;
    }
    // One of the responder's files (see responder.py's mode "kept").
    void write(const std::string& name, const std::string& bytes) const
    {
        testing_support::writeTextFile(responder_->folder + "/" + name, bytes);
    }
    bool exists(const std::string& name) const
    {
        return ::access((responder_->folder + "/" + name).c_str(), F_OK) == 0;
    }
    // The connection the last request for `path` came on, 0 when none did.
    int connectionOf(const std::string& path) const
    {
        std::istringstream log(testing_support::readFileText(responder_->folder + "/requests.log"));
        int number = 0, found = 0;
        std::string requested;
        while (log >> number >> requested) {
            if (requested == path)
                found = number;
        }
        return found;
    }
    // Waits (within a bound) until the client has closed connection `number`.
    bool sawClose(int number) const
    {
        const std::string line = "closed " + std::to_string(number) + "\n";
        return testing_support::waitUntil(
            [&] {
                return testing_support::readFileText(responder_->folder + "/closed").find(line) != std::string::npos;
            },
            10);
    }

private:
    std::unique_ptr<testing_support::PythonResponder> responder_;
};

Outcome fetchOnConnection(int64_t id, const std::string& target)
{
    auto stream = makeStream(target);
    stream->setShouldPersistConnection(true);
    stream->setConnectionID(id);
    return run(stream);
}

std::string ownBody(int connection) { return "connection " + std::to_string(connection); }

// Fetches `path` on connection id `id` and checks that the response read
// is the server's answer on the connection the request went on; that
// connection's number.
int fetchOwnResponse(const KeptConnectionsServer& server, int64_t id, const std::string& path)
{
    auto outcome = fetchOnConnection(id, server.url(path));
    EXPECT_FALSE(outcome.error) << path << ": " << outcome.error->localizedDescription();
    const int connection = server.connectionOf(path);
    EXPECT_EQ(outcome.body, ownBody(connection)) << path << ": the response is its own, and ends at its length";
    return connection;
}

TEST(ConnectionReuseTest, BytesAfterAResponseInTheSameWriteNeverAnswerTheNextRequest)
{
    net::ConnectionPool::shared().closeAll();
    KeptConnectionsServer server;
    server.write("after_extra", kSmuggled);
    const int used = fetchOwnResponse(server, 71, "/extra");
    EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 0u) << "a socket with bytes past its response is not kept";

    EXPECT_NE(fetchOwnResponse(server, 71, "/"), used) << "the next request opens a new socket";
    EXPECT_TRUE(server.sawClose(used));
}

TEST(ConnectionReuseTest, BytesThatArriveWhileTheSocketIsIdleCloseIt)
{
    net::ConnectionPool::shared().closeAll();
    KeptConnectionsServer server;
    server.write("later_later", kSmuggled);
    const int used = fetchOwnResponse(server, 72, "/later");
    ASSERT_EQ(net::ConnectionPool::shared().idleCount(), 1u) << "a clean response leaves its socket idle";

    // The server sends once told to, and says so once this side's system
    // has the bytes: the idle socket is readable before the next request.
    server.write("trigger", "");
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.exists("sent"); }, 10)) << "the late bytes never went";
    EXPECT_NE(fetchOwnResponse(server, 72, "/"), used) << "the readable idle socket is not reused";
    EXPECT_TRUE(server.sawClose(used)) << "the pool closed it";
    EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 1u) << "only the new, clean socket is idle";
}

TEST(ConnectionReuseTest, ARefusedOrUnframedResponseNeverReturnsItsSocket)
{
    struct Shape {
        const char* path;
        std::string reply;
        bool refused;
        bool serverCloses = false;  // the server closes the connection after its answer
    };
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
    const Shape shapes[] = {
        {"/bare-cr", "HTTP/1.1 200 OK\rContent-Length: 0\r\n\r\n" + kSmuggled, true},
        {"/nul",
         "HTTP/1.1 200 OK\r\nLocation: /a" + std::string(1, '\0') + "b\r\nContent-Length: 0\r\n\r\n" + kSmuggled, true},
        {"/chunk-lf", chunked + "\r\n2\nok\r\n0\r\n\r\n" + kSmuggled, true},
        {"/te-in-1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kSmuggled, true},
        {"/te-and-length", chunked + "Content-Length: 40\r\n\r\n2\r\nok\r\n0\r\n\r\n", false},
        {"/te-identity", chunked + "Transfer-Encoding: identity\r\n\r\n0\r\n\r\n" + kSmuggled, true, true},
    };
    KeptConnectionsServer server;
    int64_t id = 80;
    // The control: a clean response's socket is handed on.
    const int clean = fetchOwnResponse(server, id, "/");
    EXPECT_EQ(fetchOwnResponse(server, id, "/"), clean);

    for (const auto& shape : shapes) {
        server.write(std::string(shape.serverCloses ? "last_" : "reply_") + (shape.path + 1), shape.reply);
        net::ConnectionPool::shared().closeAll();
        ++id;
        auto outcome = fetchOnConnection(id, server.url(shape.path));
        const int used = server.connectionOf(shape.path);
        if (shape.refused) {
            ASSERT_TRUE(outcome.error) << shape.path;
            EXPECT_EQ(outcome.error->code, net::kCFErrorCannotParseResponse) << shape.path;
        } else {
            EXPECT_FALSE(outcome.error) << shape.path;
            EXPECT_TRUE(outcome.ended) << shape.path;
        }
        EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 0u) << shape.path << ": the socket is not kept";
        EXPECT_NE(fetchOwnResponse(server, id, "/"), used) << shape.path << ": the next request opens a new socket";
        EXPECT_TRUE(server.sawClose(used)) << shape.path;
    }
}

// A pool entry over a loopback socket whose far end the test holds.
class IdleSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::ConnectionPool::shared().closeAll();
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::listen(listener_, 1), 0);
        ASSERT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        auto connection = net::Connection::connect(net::SocketAddress::ipv4("127.0.0.1", ntohs(address.sin_port)));
        ASSERT_TRUE(connection);
        far_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(far_, 0);
        fd_ = connection.value()->fd();
        net::ConnectionPool::shared().putBack(key_, std::move(connection.value()));
        ASSERT_EQ(net::ConnectionPool::shared().idleCount(), 1u);
    }
    void TearDown() override
    {
        net::ConnectionPool::shared().closeAll();
        if (far_ >= 0)
            ::close(far_);
        ::close(listener_);
    }
    // Waits (within a bound) until this side of the socket is readable.
    bool readable() const
    {
        pollfd poller{fd_, POLLIN, 0};
        return ::poll(&poller, 1, 10'000) == 1;
    }

    net::ConnectionKey key_{9, "http", "a.test", 80, "direct"};
    int listener_ = -1;
    int far_ = -1;
    int fd_ = -1;
};

TEST_F(IdleSocketTest, AQuietIdleSocketIsHandedOn)
{
    auto taken = net::ConnectionPool::shared().take(key_);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->fd(), fd_);
}

TEST_F(IdleSocketTest, AnIdleSocketWithBytesIsClosed)
{
    ASSERT_EQ(::send(far_, "H", 1, 0), 1);
    ASSERT_TRUE(readable());
    EXPECT_FALSE(net::ConnectionPool::shared().take(key_));
    EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 0u);
    pollfd poller{far_, POLLIN, 0};
    ASSERT_EQ(::poll(&poller, 1, 10'000), 1);
    char byte;
    EXPECT_LE(::recv(far_, &byte, 1, 0), 0) << "this side closed it (a reset, with the byte unread)";
}

TEST_F(IdleSocketTest, AnIdleSocketTheServerClosedIsClosed)
{
    ::close(far_);
    far_ = -1;
    ASSERT_TRUE(readable());
    EXPECT_FALSE(net::ConnectionPool::shared().take(key_));
    EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 0u);
}

TEST_F(IdleSocketTest, AReadableSocketIsNotPutBack)
{
    auto taken = net::ConnectionPool::shared().take(key_);
    ASSERT_TRUE(taken);
    ASSERT_EQ(::send(far_, "H", 1, 0), 1);
    ASSERT_TRUE(readable());
    net::ConnectionPool::shared().putBack(key_, std::move(taken));
    EXPECT_EQ(net::ConnectionPool::shared().idleCount(), 0u);
}

}  // namespace
