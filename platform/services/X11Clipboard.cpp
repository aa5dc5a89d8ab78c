#include "services/X11Clipboard.h"

#include "foundation/Log.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace svc {

namespace {

using Clock = std::chrono::steady_clock;

fnd::Error clipboardError(X11Clipboard::Code code, const std::string& what)
{
    return fnd::Error::make(X11Clipboard::kErrorDomain, code, "clipboard: " + what);
}

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// xcb's replies and events are malloc'd.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The most written into one property: 256 KiB, the whole request of a server
// without big requests, less the request's own header.
constexpr size_t kLargestPiece = 256 * 1024 - 64;
// A TARGETS answer: a few hundred atoms at most.
constexpr size_t kLargestTargetsAnswer = 64 * 1024;
// A MULTIPLE request's (target, property) pairs: a few hundred at most.
constexpr uint32_t kLargestMultipleAtoms = 1024;

}  // namespace

// The connection, its window and the thread that serves both. Every member
// below the constructor's is used on that thread only, but for the command
// queue.
class X11Clipboard::Connection {
public:
    Connection(xcb_connection_t* connection, xcb_window_t window, double transferTimeoutSeconds)
        : c_(connection), window_(window), transferTimeout_(transferTimeoutSeconds)
    {
        const size_t requestLimit = size_t(xcb_get_maximum_request_length(c_)) * 4;
        piece_ = std::min(kLargestPiece, requestLimit > 1024 ? requestLimit - 64 : requestLimit / 2);
        clipboard_ = intern("CLIPBOARD");
        targets_ = intern("TARGETS");
        timestamp_ = intern("TIMESTAMP");
        incr_ = intern("INCR");
        multiple_ = intern("MULTIPLE");
        clipboardManager_ = intern("CLIPBOARD_MANAGER");
        saveTargets_ = intern("SAVE_TARGETS");
        readProperty_ = intern("KESTROVA_CLIPBOARD_READ");
        stampProperty_ = intern("KESTROVA_CLIPBOARD_TIME");
        saveProperty_ = intern("KESTROVA_CLIPBOARD_SAVE");
        thread_ = std::thread([this] { run(); });
    }

    ~Connection()
    {
        stopping_ = true;
        wake();
        thread_.join();
        close(wake_);
        xcb_disconnect(c_);
    }

    // Runs `command` on the clipboard's thread and waits for the answer it
    // gives to its argument. A command always answers, with ConnectionLost
    // once the connection has gone.
    template <class T>
    fnd::Result<T> ask(std::function<void(std::function<void(fnd::Result<T>)>)> command)
    {
        auto promise = std::make_shared<std::promise<fnd::Result<T>>>();
        auto answer = promise->get_future();
        {
            std::lock_guard lock(mutex_);
            if (!running_)
                return lostError();
            commands_.push_back(
                [command, promise] { command([promise](fnd::Result<T> r) { promise->set_value(std::move(r)); }); });
        }
        wake();
        return answer.get();
    }

    fnd::Result<void> offer(Targets targets)
    {
        if (lost_)
            return lostError();
        if (targets.empty()) {
            if (offer_)
                xcb_set_selection_owner(c_, XCB_NONE, clipboard_, offer_->since);
            offer_.reset();
            return {};
        }
        Offer offer;
        for (auto& [name, bytes] : targets)
            offer.targets[intern(name)] = std::make_shared<const fnd::Data>(std::move(bytes));
        offer.since = serverTime();
        xcb_set_selection_owner(c_, window_, clipboard_, offer.since);
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (!owner || owner->owner != window_) {
            offer_.reset();
            return clipboardError(NotTaken, "the display did not give this program the clipboard");
        }
        offer_ = std::move(offer);
        return {};
    }

    using ReadDone = std::function<void(fnd::Result<fnd::Data>)>;
    void startRead(std::string_view target, double timeoutSeconds, size_t maxBytes, ReadDone done)
    {
        if (lost_) {
            done(lostError());
            return;
        }
        reads_.push_back(Read{intern(target), std::string(target), timeoutSeconds, after(timeoutSeconds), maxBytes,
                              std::move(done)});
        askNextOwner();
    }

    using HandOverDone = std::function<void(fnd::Result<void>)>;
    void startHandOver(double timeoutSeconds, HandOverDone done)
    {
        if (lost_) {
            done(lostError());
            return;
        }
        if (!offer_) {
            done({});
            return;
        }
        if (handOver_) {
            done(clipboardError(Refused, "the clipboard is already being handed to the clipboard manager"));
            return;
        }
        Reply<xcb_get_selection_owner_reply_t> manager(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboardManager_), nullptr));
        if (!manager || manager->owner == XCB_NONE) {
            done(clipboardError(NoClipboardManager, "no clipboard manager runs on this display"));
            return;
        }
        // The targets to keep: what was copied, not the answers about it.
        std::vector<xcb_atom_t> kept;
        for (const auto& entry : offer_->targets)
            kept.push_back(entry.first);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, saveProperty_, XCB_ATOM_ATOM, 32, uint32_t(kept.size()),
                            kept.data());
        xcb_convert_selection(c_, window_, clipboardManager_, saveTargets_, saveProperty_, serverTime());
        handOver_ = HandOver{after(timeoutSeconds), timeoutSeconds, std::move(done)};
    }

    std::vector<std::string> atomNames(const fnd::Data& atoms)
    {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (size_t i = 0; i + 4 <= atoms.size(); i += 4) {
            uint32_t atom = 0;
            std::memcpy(&atom, atoms.data() + i, 4);
            cookies.push_back(xcb_get_atom_name(c_, atom));
        }
        std::vector<std::string> names;
        for (const auto& cookie : cookies) {
            Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c_, cookie, nullptr));
            if (name)
                names.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        }
        return names;
    }

private:
    struct Offer {
        std::map<xcb_atom_t, std::shared_ptr<const fnd::Data>> targets;
        xcb_timestamp_t since = XCB_CURRENT_TIME;
    };
    // A piece-by-piece transfer to one reader's property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property, type;
        std::shared_ptr<const fnd::Data> data;
        size_t sent = 0;
        Clock::time_point deadline;
    };
    struct HandOver {
        Clock::time_point deadline;
        double timeoutSeconds;
        HandOverDone done;
    };
    struct Read {
        xcb_atom_t target;
        std::string name;
        double timeoutSeconds;
        Clock::time_point deadline;
        size_t maxBytes;
        ReadDone done;
        bool asked = false;
        bool incremental = false;
        fnd::Data bytes{};
    };

    static fnd::Error lostError() { return clipboardError(ConnectionLost, "the connection to the display was lost"); }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    }

    xcb_atom_t intern(std::string_view name)
    {
        if (auto it = atoms_.find(name); it != atoms_.end())
            return it->second;
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.data()), nullptr));
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        if (atom != XCB_NONE)
            atoms_.emplace(std::string(name), atom);
        return atom;
    }

    // ---- the thread

    void run()
    {
        while (!stopping_ && !xcb_connection_has_error(c_)) {
            runCommands();
            handleEvents();
            expire();
            xcb_flush(c_);
            pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
            poll(fds, 2, millisecondsToNextDeadline());
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
            }
        }
        if (!stopping_)
            fnd::log("clipboard: the connection to the display was lost");
        lost_ = true;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        // Every waiting caller gets its answer.
        runCommands();
        while (!reads_.empty())
            finishRead(lostError());
        finishHandOver(lostError());
    }

    void runCommands()
    {
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard lock(mutex_);
            commands.swap(commands_);
        }
        for (auto& command : commands)
            command();
    }

    void handleEvents()
    {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)})
            handle(*event);
    }

    void handle(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: answer(reinterpret_cast<const xcb_selection_request_event_t&>(event)); break;
        case XCB_SELECTION_CLEAR: {
            const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
            if (clear.selection == clipboard_ && offer_ && clear.time >= offer_->since)
                offer_.reset();
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notify.selection == clipboardManager_)
                handOverAnswered(notify);
            else
                received(notify);
            break;
        }
        case XCB_PROPERTY_NOTIFY: propertyChanged(reinterpret_cast<const xcb_property_notify_event_t&>(event)); break;
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            dropTransfers([&](const Transfer& t) { return t.requestor == destroyed.window; });
            break;
        }
        default:
            // Errors (response type 0) are answers to requests about a
            // reader's window that has gone: that request did nothing.
            break;
        }
    }

    // The server's time now, from a property change of our own window (the
    // way to have a timestamp without an event from the user).
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stampProperty_, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(c_);
        while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c_)}) {
            const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && changed.window == window_ &&
                changed.atom == stampProperty_)
                return changed.time;
            handle(*event);
        }
        return XCB_CURRENT_TIME;
    }

    int millisecondsToNextDeadline() const
    {
        std::optional<Clock::time_point> next;
        for (const Transfer& t : transfers_)
            next = std::min(next.value_or(t.deadline), t.deadline);
        for (const Read& r : reads_)
            next = std::min(next.value_or(r.deadline), r.deadline);
        if (handOver_)
            next = std::min(next.value_or(handOver_->deadline), handOver_->deadline);
        if (!next)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, INT_MAX));
    }

    void expire()
    {
        const auto now = Clock::now();
        const size_t before = transfers_.size();
        dropTransfers([&](const Transfer& t) { return t.deadline <= now; });
        if (transfers_.size() < before)
            fnd::log("clipboard: a program stopped taking a picture or text from the clipboard; its transfer was "
                     "dropped");
        for (auto it = reads_.begin(); it != reads_.end();) {
            if (it->deadline > now) {
                ++it;
                continue;
            }
            Read timedOut = std::move(*it);
            it = reads_.erase(it);
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", timedOut.timeoutSeconds);
            timedOut.done(clipboardError(
                TimedOut, "the program that owns the clipboard gave no " + timedOut.name + " within " + limit + " s"));
        }
        if (handOver_ && handOver_->deadline <= now) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", handOver_->timeoutSeconds);
            finishHandOver(clipboardError(
                TimedOut, std::string("the clipboard manager did not take the clipboard within ") + limit + " s"));
        }
        askNextOwner();
    }

    // ---- handing the clipboard over to the clipboard manager

    void handOverAnswered(const xcb_selection_notify_event_t& notify)
    {
        if (!handOver_ || notify.requestor != window_ || notify.target != saveTargets_)
            return;
        if (notify.property == XCB_NONE)
            finishHandOver(clipboardError(Refused, "the clipboard manager did not take the clipboard"));
        else
            finishHandOver({});
    }

    void finishHandOver(fnd::Result<void> result)
    {
        if (!handOver_)
            return;
        HandOverDone done = std::move(handOver_->done);
        handOver_.reset();
        xcb_delete_property(c_, window_, saveProperty_);
        done(std::move(result));
    }

    // ---- serving what this program copied

    // Every target this program answers: what was copied and the answers about it.
    std::vector<xcb_atom_t> offeredTargets() const
    {
        std::vector<xcb_atom_t> offered{targets_, timestamp_, multiple_};
        for (const auto& entry : offer_->targets)
            offered.push_back(entry.first);
        return offered;
    }

    // Writes one target into the reader's property; false when it is none
    // this program offers.
    bool serve(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
    {
        if (target == targets_) {
            const std::vector<xcb_atom_t> offered = offeredTargets();
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
            return true;
        }
        if (target == timestamp_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &offer_->since);
            return true;
        }
        if (auto it = offer_->targets.find(target); it != offer_->targets.end()) {
            send(requestor, property, target, it->second);
            return true;
        }
        return false;
    }

    // MULTIPLE: the reader's property holds (target, property) pairs; each is
    // served on its own, and a pair whose target is refused gets None as its
    // target, the pairs written back (ICCCM 2.6.2).
    bool serveMultiple(xcb_window_t requestor, xcb_atom_t property)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kLargestMultipleAtoms),
            nullptr));
        if (!reply || reply->format != 32 || reply->bytes_after > 0)
            return false;
        const size_t count = size_t(xcb_get_property_value_length(reply.get())) / 4;
        std::vector<xcb_atom_t> pairs(count - count % 2);
        std::memcpy(pairs.data(), xcb_get_property_value(reply.get()), pairs.size() * 4);
        for (size_t i = 0; i < pairs.size(); i += 2)
            if (pairs[i] == multiple_ || pairs[i + 1] == XCB_NONE || !serve(requestor, pairs[i + 1], pairs[i]))
                pairs[i] = XCB_NONE;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32, uint32_t(pairs.size()),
                            pairs.data());
        return true;
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        // Obsolete readers name no property: the target is the property then.
        const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
        bool served = false;
        if (request.selection == clipboard_ && request.owner == window_ && offer_) {
            if (request.target == multiple_)
                served = request.property != XCB_NONE && serveMultiple(request.requestor, request.property);
            else
                served = serve(request.requestor, property, request.target);
        }
        // The event is 32 bytes on the wire, more than its structure.
        char wire[32] = {};
        auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(wire);
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = served ? property : XCB_NONE;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    }

    void send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, std::shared_ptr<const fnd::Data> data)
    {
        dropTransfers([&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
        if (data->size() <= piece_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, uint32_t(data->size()),
                                data->data());
            return;
        }
        // Piece by piece: each time the reader deletes the property, the
        // next piece goes in, and an empty one ends the transfer.
        const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &watch);
        const uint32_t size = uint32_t(std::min<size_t>(data->size(), UINT32_MAX));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
        transfers_.push_back(Transfer{requestor, property, type, std::move(data), 0, after(transferTimeout_)});
    }

    // Writes the transfer's next piece; false once the empty piece that
    // ends it has gone.
    bool sendPiece(Transfer& t)
    {
        const size_t n = std::min(piece_, t.data->size() - t.sent);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                            t.data->data() + t.sent);
        t.sent += n;
        t.deadline = after(transferTimeout_);
        return n > 0;
    }

    template <class Match>
    void dropTransfers(Match match)
    {
        std::vector<xcb_window_t> windows;
        for (const Transfer& t : transfers_)
            if (match(t))
                windows.push_back(t.requestor);
        std::erase_if(transfers_, match);
        for (xcb_window_t w : windows) {
            // Stop watching a window no transfer needs; one that has gone
            // answers with an error, which is ignored.
            if (std::none_of(transfers_.begin(), transfers_.end(),
                             [&](const Transfer& t) { return t.requestor == w; })) {
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &none);
            }
        }
    }

    void propertyChanged(const xcb_property_notify_event_t& change)
    {
        if (change.state == XCB_PROPERTY_DELETE) {
            auto same = [&](const Transfer& t) { return t.requestor == change.window && t.property == change.atom; };
            if (auto it = std::find_if(transfers_.begin(), transfers_.end(), same);
                it != transfers_.end() && !sendPiece(*it))
                dropTransfers(same);
            return;
        }
        if (change.window == window_ && change.atom == readProperty_ && !reads_.empty() && reads_.front().incremental)
            receivePiece();
    }

    // ---- reading what another program copied

    void askNextOwner()
    {
        while (!reads_.empty() && !reads_.front().asked) {
            Read& read = reads_.front();
            if (offer_) {
                finishRead(ownAnswer(read.target, read.name));
                continue;
            }
            xcb_delete_property(c_, window_, readProperty_);
            xcb_convert_selection(c_, window_, clipboard_, read.target, readProperty_, XCB_CURRENT_TIME);
            read.asked = true;
            read.deadline = after(read.timeoutSeconds);
        }
    }

    fnd::Result<fnd::Data> ownAnswer(xcb_atom_t target, const std::string& name) const
    {
        auto bytesOf = [](const auto* values, size_t count) {
            const auto* start = reinterpret_cast<const uint8_t*>(values);
            return fnd::Data(start, start + count * sizeof *values);
        };
        if (target == targets_) {
            const std::vector<xcb_atom_t> offered = offeredTargets();
            return bytesOf(offered.data(), offered.size());
        }
        if (target == timestamp_)
            return bytesOf(&offer_->since, 1);
        if (auto it = offer_->targets.find(target); it != offer_->targets.end())
            return *it->second;
        return refusal(name);
    }

    static fnd::Error refusal(const std::string& name)
    {
        return clipboardError(Refused, "the clipboard holds no " + name);
    }

    void finishRead(fnd::Result<fnd::Data> result)
    {
        Read read = std::move(reads_.front());
        reads_.pop_front();
        read.done(std::move(result));
        if (!lost_)
            askNextOwner();
    }

    // Takes the property's value, deleting it (which asks an incremental
    // sender for the next piece); an error when the read grows too large.
    std::optional<fnd::Error> takeProperty(Read& read, xcb_atom_t* type)
    {
        const size_t room = read.maxBytes - std::min(read.maxBytes, read.bytes.size());
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, readProperty_, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(room / 4 + 1)),
            nullptr));
        if (!reply)
            return lostError();
        *type = reply->type;
        const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
        const size_t length = size_t(xcb_get_property_value_length(reply.get()));
        if (reply->bytes_after > 0 || length > room)
            return clipboardError(TooLarge,
                                  "the clipboard's " + read.name + " is larger than " + std::to_string(read.maxBytes) +
                                      " bytes");
        read.bytes.insert(read.bytes.end(), value, value + length);
        return std::nullopt;
    }

    void received(const xcb_selection_notify_event_t& notify)
    {
        if (reads_.empty())
            return;
        Read& read = reads_.front();
        // An answer to a read that has already timed out has another target.
        if (notify.requestor != window_ || notify.selection != clipboard_ || notify.target != read.target ||
            !read.asked || read.incremental)
            return;
        if (notify.property == XCB_NONE) {
            finishRead(refusal(read.name));
            return;
        }
        xcb_atom_t type = XCB_NONE;
        if (auto failed = takeProperty(read, &type)) {
            finishRead(*failed);
            return;
        }
        if (type == incr_) {
            // Deleting the INCR property asked for the first piece.
            read.bytes.clear();
            read.incremental = true;
            read.deadline = after(read.timeoutSeconds);
            return;
        }
        finishRead(std::move(read.bytes));
    }

    void receivePiece()
    {
        Read& read = reads_.front();
        const size_t before = read.bytes.size();
        xcb_atom_t type = XCB_NONE;
        if (auto failed = takeProperty(read, &type)) {
            finishRead(*failed);
            return;
        }
        if (read.bytes.size() == before) {
            finishRead(std::move(read.bytes));
            return;
        }
        read.deadline = after(read.timeoutSeconds);
    }

    xcb_connection_t* const c_;
    const xcb_window_t window_;
    const double transferTimeout_;
    const int wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lost_{false};

    std::mutex mutex_;
    bool running_ = true;
    std::deque<std::function<void()>> commands_;

    size_t piece_ = kLargestPiece;
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, timestamp_ = XCB_NONE, incr_ = XCB_NONE,
               multiple_ = XCB_NONE, clipboardManager_ = XCB_NONE, saveTargets_ = XCB_NONE, readProperty_ = XCB_NONE,
               stampProperty_ = XCB_NONE, saveProperty_ = XCB_NONE;
    std::optional<Offer> offer_;
    std::optional<HandOver> handOver_;
    std::vector<Transfer> transfers_;
    std::deque<Read> reads_;
    std::thread thread_;
};

fnd::Result<std::unique_ptr<X11Clipboard>> X11Clipboard::open(const std::string& displayName,
                                                              double transferTimeoutSeconds)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        const char* shown = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
        return clipboardError(NoDisplay, std::string("no X display ") + (shown ? shown : "(DISPLAY is not set)"));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    // An unmapped input-only window: the owner's identity and the reads'
    // property holder, watched for property changes.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &watch);
    return std::unique_ptr<X11Clipboard>(
        new X11Clipboard(std::make_unique<Connection>(c, window, transferTimeoutSeconds)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Clipboard::~X11Clipboard() = default;

fnd::Result<void> X11Clipboard::offer(Targets targets)
{
    auto shared = std::make_shared<Targets>(std::move(targets));
    Connection* c = connection_.get();
    return c->ask<void>([c, shared](auto done) { done(c->offer(std::move(*shared))); });
}

fnd::Result<fnd::Data> X11Clipboard::read(std::string_view target, double timeoutSeconds, size_t maxBytes)
{
    Connection* c = connection_.get();
    const std::string name(target);
    return c->ask<fnd::Data>(
        [c, name, timeoutSeconds, maxBytes](auto done) { c->startRead(name, timeoutSeconds, maxBytes, done); });
}

fnd::Result<void> X11Clipboard::handOverToClipboardManager(double timeoutSeconds)
{
    Connection* c = connection_.get();
    return c->ask<void>([c, timeoutSeconds](auto done) { c->startHandOver(timeoutSeconds, done); });
}

fnd::Result<std::vector<std::string>> X11Clipboard::targets(double timeoutSeconds)
{
    Connection* c = connection_.get();
    return c->ask<std::vector<std::string>>([c, timeoutSeconds](auto done) {
        c->startRead("TARGETS", timeoutSeconds, kLargestTargetsAnswer, [c, done](fnd::Result<fnd::Data> atoms) {
            if (!atoms)
                done(atoms.error());
            else
                done(c->atomNames(*atoms));
        });
    });
}

}  // namespace svc
