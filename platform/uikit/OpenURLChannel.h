#pragma once

#include "foundation/Error.h"
#include "foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Application;

// How a URL given from outside (a browser ending a sign-in with
// "fb<id>://authorize#...", the desktop's scheme handler) reaches the one
// running editor: a second start of the program hands its URL over a Unix
// socket to the instance listening there and ends without a window.
//
// The message is the URL's bytes, then the end of the stream. The listener
// takes only peers of its own user, at most kMaximumMessageBytes, UTF-8 with
// a scheme; anything else is dropped and logged without its contents. No URL
// is ever logged: a sign-in reply carries an access token.
class OpenURLChannel {
public:
    static constexpr size_t kMaximumMessageBytes = 64 * 1024;

    // "open-url.socket" in $XDG_RUNTIME_DIR/kestrova (made private to the
    // user), or in the preferences folder when there is no runtime folder or
    // KESTROVA_HOME is set (every test then has its own).
    static std::string socketPath();

    // Hands `url` to the instance listening at `path`. NO when none listens
    // there (no socket, or a stale one nobody accepts on).
    static bool sendToRunningInstance(const std::string& path, const std::string& url);

    using Receiver = std::function<void(const std::string& url)>;
    // Listens at `path` as a source of the main run loop, calling `receiver`
    // there with each accepted URL. A stale socket at `path` is replaced; an
    // instance already listening there is an error.
    static fnd::Result<std::unique_ptr<OpenURLChannel>> listen(const std::string& path, Receiver receiver);

    // Stops listening and removes the socket.
    ~OpenURLChannel();
    OpenURLChannel(const OpenURLChannel&) = delete;
    OpenURLChannel& operator=(const OpenURLChannel&) = delete;

private:
    struct Connection;
    OpenURLChannel(std::string path, int fd, Receiver receiver);
    void accept();
    void read(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection);
    void close(const std::shared_ptr<Connection>& connection);

    std::string path_;
    int fd_ = -1;
    fnd::RunLoop::SourceId source_ = 0;
    Receiver receiver_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// The URL schemes the application answers: those the bundle's information
// list declares under "CFBundleURLTypes" ("CFBundleURLSchemes" of each type),
// then `extra`; lower case, each once, malformed ones left out.
std::vector<std::string> applicationURLSchemes(const std::vector<std::string>& extra);

// Registers each scheme with the application, its handler passing the URL
// to `openURLFromOutside` on the next turn of the main loop, as if it had
// come from outside.
void registerApplicationURLSchemes(Application& app, const std::vector<std::string>& schemes);

}  // namespace ui
