#include "uikit/OpenURLChannel.h"

#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr const char* kSocketName = "open-url.socket";

fnd::Error channelError(const std::string& message)
{
    return fnd::Error::make("KestrovaUIErrorDomain", 20, "open-url channel: " + message);
}

// The socket address for `path`; NO when the path does not fit one.
bool addressFor(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// A stream socket connected to `path`, or -1 (errno says why).
int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!addressFor(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Makes the runtime folder private to the user: the socket in it takes URLs
// that may carry a sign-in token.
bool makePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

struct OpenURLChannel::Connection {
    int fd = -1;
    fnd::RunLoop::SourceId source = 0;
    std::string message;
};

std::string OpenURLChannel::socketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* home = std::getenv("KESTROVA_HOME");
    if (runtime && *runtime == '/' && !(home && *home)) {
        const std::string folder = fnd::Paths::appendingPathComponent(runtime, "kestrova");
        if (makePrivateFolder(folder))
            return fnd::Paths::appendingPathComponent(folder, kSocketName);
        fnd::log("open-url channel: " + folder + " cannot be made private to this user; using the preferences folder");
    }
    return fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), kSocketName);
}

bool OpenURLChannel::sendToRunningInstance(const std::string& path, const std::string& url)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return false;
    // A listener that stops reading must not hold this process for ever.
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    size_t sent = 0;
    while (sent < url.size()) {
        const ssize_t n = ::send(fd, url.data() + sent, url.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fnd::log(std::string("open-url channel: sending to the running instance failed: ") + std::strerror(errno));
            break;
        }
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    // Someone listened: the URL is theirs even when it did not all go, so
    // that no second instance opens beside the first.
    return true;
}

fnd::Result<std::unique_ptr<OpenURLChannel>> OpenURLChannel::listen(const std::string& path, Receiver receiver)
{
    sockaddr_un address;
    if (!addressFor(path, address))
        return channelError("the socket path is too long: " + path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return channelError(std::string("cannot make a socket: ") + std::strerror(errno));
    auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE) {
        // A socket nobody accepts on is left from an instance that ended
        // without removing it.
        const int other = connectTo(path);
        if (other >= 0) {
            ::close(other);
            ::close(fd);
            return channelError("another instance listens at " + path);
        }
        ::unlink(path.c_str());
        bound = bindTo();
    }
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return channelError("cannot listen at " + path + ": " + reason);
    }
    return std::unique_ptr<OpenURLChannel>(new OpenURLChannel(path, fd, std::move(receiver)));
}

OpenURLChannel::OpenURLChannel(std::string path, int fd, Receiver receiver)
    : path_(std::move(path)), fd_(fd), receiver_(std::move(receiver))
{
    // The channel lives on the main thread and removes its sources before
    // it goes, so the callbacks may hold it plainly.
    source_ = fnd::RunLoop::main().addSource(
        fd_, fnd::kFdRead, [this](int, unsigned) { accept(); }, fnd::kCommonRunLoopModes);
}

OpenURLChannel::~OpenURLChannel()
{
    for (const auto& connection : std::vector(connections_))
        close(connection);
    fnd::RunLoop::main().removeSource(source_);
    ::close(fd_);
    ::unlink(path_.c_str());
}

void OpenURLChannel::accept()
{
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            fnd::log("open-url channel: refused a connection from user " + std::to_string(peer.uid));
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::weak_ptr<Connection> weak = connection;
        connection->source = fnd::RunLoop::main().addSource(
            fd, fnd::kFdRead,
            [this, weak](int, unsigned) {
                if (auto alive = weak.lock())
                    read(alive);
            },
            fnd::kCommonRunLoopModes);
        connections_.push_back(std::move(connection));
    }
}

void OpenURLChannel::read(const std::shared_ptr<Connection>& connection)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection->message.append(buffer, size_t(n));
            if (connection->message.size() > kMaximumMessageBytes) {
                fnd::log("open-url channel: dropped a message of more than " + std::to_string(kMaximumMessageBytes) +
                         " bytes");
                close(connection);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n == 0)
            finish(connection);
        else
            close(connection);
        return;
    }
}

void OpenURLChannel::finish(const std::shared_ptr<Connection>& connection)
{
    const std::string url = std::move(connection->message);
    close(connection);
    // Nothing at all: another start checking whether anyone listens.
    if (url.empty())
        return;
    if (!fnd::isValidUtf8(url))
        fnd::log("open-url channel: dropped a message that is not UTF-8");
    else if (schemeOf(url).empty())
        fnd::log("open-url channel: dropped a message that is not a URL with a scheme");
    else if (receiver_)
        receiver_(url);
}

void OpenURLChannel::close(const std::shared_ptr<Connection>& connection)
{
    fnd::RunLoop::main().removeSource(connection->source);
    ::close(connection->fd);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
}

std::vector<std::string> applicationURLSchemes(const std::vector<std::string>& extra)
{
    std::vector<std::string> declared;
    const fnd::Value types = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    for (const fnd::Value& type : types.arrayValue())
        for (const fnd::Value& scheme : type["CFBundleURLSchemes"].arrayValue())
            declared.push_back(scheme.string());
    declared.insert(declared.end(), extra.begin(), extra.end());
    std::vector<std::string> schemes;
    for (const std::string& candidate : declared) {
        const std::string scheme = schemeOf(candidate + ":");
        if (scheme.empty())
            fnd::log("the URL scheme \"" + candidate + "\" is malformed; the application does not answer it");
        else if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
            schemes.push_back(scheme);
    }
    return schemes;
}

void registerApplicationURLSchemes(Application& app, const std::vector<std::string>& schemes)
{
    for (const std::string& scheme : schemes)
        app.registerURLScheme(scheme, [](const std::string& url) {
            fnd::RunLoop::main().post([url] { Application::sharedApplication().openURLFromOutside(url); });
            return true;
        });
}

}  // namespace ui
