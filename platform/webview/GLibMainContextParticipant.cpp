#include "webview/GLibMainContextParticipant.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <glib.h>

#include <memory>
#include <vector>

namespace ui {

namespace {

// GLib's descriptor record and poll's share their layout on Linux, and its
// condition bits are poll's; the two arrays are converted field by field all
// the same, so that nothing depends on a cast.
static_assert(G_IO_IN == POLLIN && G_IO_OUT == POLLOUT && G_IO_ERR == POLLERR && G_IO_HUP == POLLHUP);

struct MainContextTurn {
    GMainContext* context = g_main_context_default();
    gint priority = 0;
    std::vector<GPollFD> fds;

    double prepare(std::vector<pollfd>& out)
    {
        const bool ready = g_main_context_prepare(context, &priority);
        gint timeoutMs = -1;
        fds.resize(std::max<size_t>(fds.size(), 16));
        for (;;) {
            const gint needed = g_main_context_query(context, priority, &timeoutMs, fds.data(), gint(fds.size()));
            if (size_t(needed) <= fds.size()) {
                fds.resize(size_t(needed));
                break;
            }
            fds.resize(size_t(needed));
        }
        for (const GPollFD& fd : fds)
            out.push_back(pollfd{fd.fd, short(fd.events), 0});
        if (ready)
            return 0;
        return timeoutMs < 0 ? -1 : timeoutMs / 1000.0;
    }

    bool dispatch(std::span<pollfd> polled)
    {
        for (size_t i = 0; i < fds.size() && i < polled.size(); ++i)
            fds[i].revents = gushort(polled[i].revents);
        if (!g_main_context_check(context, priority, fds.data(), gint(fds.size())))
            return false;
        g_main_context_dispatch(context);
        return true;
    }
};

}  // namespace

void installGLibMainContextParticipant()
{
    static bool installed = false;
    if (installed)
        return;
    auto& loop = fnd::RunLoop::main();
    if (!loop.isCurrent()) {
        fnd::log("WebView: GLib's main context can only be driven from the main thread");
        return;
    }
    if (!g_main_context_acquire(g_main_context_default())) {
        fnd::log("WebView: GLib's default main context is owned by another thread");
        return;
    }
    auto turn = std::make_shared<MainContextTurn>();
    loop.addPollParticipant({[turn](std::vector<pollfd>& fds) { return turn->prepare(fds); },
                             [turn](std::span<pollfd> fds) { return turn->dispatch(fds); }},
                            {std::string(fnd::kCommonRunLoopModes), std::string(kWebViewScriptRunLoopMode)});
    installed = true;
}

}  // namespace ui
