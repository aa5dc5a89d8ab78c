#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The CLIPBOARD selection of an X display, on an X connection and a thread
// of its own, so that it answers other programs whatever the main thread is
// doing and nothing in it can stall the window's event loop.
//
// As owner it offers exactly the targets it was given, plus TARGETS,
// TIMESTAMP and MULTIPLE (several of them in one request, as clipboard
// managers ask), and refuses every other request. A target larger than one
// property is sent incrementally (INCR) to each reader separately: a reader
// that stops taking the pieces, or goes away, is dropped after
// transferTimeoutSeconds without a piece taken, and the others go on.
//
// What it owns goes with its connection. Before that, handOverToClipboardManager
// gives it to the desktop's clipboard manager where one runs (the ICCCM
// CLIPBOARD_MANAGER selection and its SAVE_TARGETS conversion), which then
// owns and serves it.
//
// As reader it asks the owner for one target at a time; each read ends with
// the bytes, a refusal, or an error once the owner has sent nothing for
// timeoutSeconds. While this program owns the clipboard, reads are answered
// from memory.
//
// X errors (a reader whose window has gone) come back on the connection as
// values and are ignored; nothing process-wide (Xlib's error handler) is
// touched, so the window front end's own X connection is left alone.
class X11Clipboard {
public:
    static constexpr const char* kErrorDomain = "KestrovaClipboardErrorDomain";
    enum Code : int64_t {
        NoDisplay = 1,
        Refused = 2,
        TimedOut = 3,
        TooLarge = 4,
        ConnectionLost = 5,
        NotTaken = 6,
        NoClipboardManager = 7,
    };
    static constexpr double kTransferTimeoutSeconds = 10;

    // Target name ("image/png", "UTF8_STRING") -> bytes.
    using Targets = std::map<std::string, fnd::Data, std::less<>>;

    // The display's clipboard (`displayName` empty: $DISPLAY), or the error
    // why it cannot be reached.
    static fnd::Result<std::unique_ptr<X11Clipboard>> open(const std::string& displayName = {},
                                                           double transferTimeoutSeconds = kTransferTimeoutSeconds);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Takes the clipboard, offering `targets`; none gives it up. Returns once
    // the display has answered (the clipboard is ours, or the error why not).
    fnd::Result<void> offer(Targets targets);

    // The names of the targets the clipboard's owner offers. Blocks the caller
    // (never call it on a thread that must keep answering).
    fnd::Result<std::vector<std::string>> targets(double timeoutSeconds);
    // The owner's bytes of `target`; more than maxBytes is an error.
    fnd::Result<fnd::Data> read(std::string_view target, double timeoutSeconds, size_t maxBytes);

    // Asks the desktop's clipboard manager to take over what this program
    // offers, and serves the manager's reads meanwhile; returns once the
    // manager has answered, or after timeoutSeconds. Done at once when this
    // program owns no clipboard (success) or no clipboard manager runs
    // (NoClipboardManager); Refused when the manager says it did not take it,
    // TimedOut when it did not answer in time.
    fnd::Result<void> handOverToClipboardManager(double timeoutSeconds);

private:
    class Connection;
    explicit X11Clipboard(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace svc
