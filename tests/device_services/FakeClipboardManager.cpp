#include "device_services/FakeClipboardManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace services_test {

namespace {

// How long the manager waits for the editor's next event: what it waits for
// must come, so no slowness of a loaded machine may reach the bound.
constexpr auto kManagerWaitLimit = std::chrono::seconds(60);
// Whole properties, up to the server's largest request (Xvfb's big requests).
constexpr uint32_t kManagerLargestRead = 16u << 20;

template <class T>
std::unique_ptr<T, decltype(&std::free)> ownedReply(T* reply)
{
    return {reply, &std::free};
}

}  // namespace

FakeClipboardManager::FakeClipboardManager(const std::string& display, Behaviour behaviour) : behaviour_(behaviour)
{
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &watch);
    clipboard_ = atom("CLIPBOARD");
    manager_ = atom("CLIPBOARD_MANAGER");
    saveTargets_ = atom("SAVE_TARGETS");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    multiple_ = atom("MULTIPLE");
    incr_ = atom("INCR");
    atomPair_ = atom("ATOM_PAIR");
    pairsProperty_ = atom("FAKE_MANAGER_PAIRS");
    xcb_set_selection_owner(c_, window_, manager_, XCB_CURRENT_TIME);
    auto owner = ownedReply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, manager_), nullptr));
    if (!owner || owner->owner != window_)
        return;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

FakeClipboardManager::~FakeClipboardManager()
{
    stopping_ = true;
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (wake_ >= 0)
        close(wake_);
    xcb_disconnect(c_);
}

FakeClipboardManager::Record FakeClipboardManager::record() const
{
    std::lock_guard lock(mutex_);
    return record_;
}

void FakeClipboardManager::run()
{
    while (!stopping_ && !xcb_connection_has_error(c_)) {
        while (auto event = ownedReply(xcb_poll_for_event(c_)))
            handle(*event);
        xcb_flush(c_);
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
        poll(fds, 2, -1);
    }
}

void FakeClipboardManager::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: answerRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event)); break;
    case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection == clipboard_) {
            std::lock_guard lock(mutex_);
            record_.ownsClipboard = false;
        }
        break;
    default: break;
    }
}

void FakeClipboardManager::answerRequest(const xcb_selection_request_event_t& request)
{
    if (request.selection == manager_ && request.target == saveTargets_) {
        std::vector<xcb_atom_t> named =
            request.property == XCB_NONE ? std::vector<xcb_atom_t>{} : atomsOf(request.requestor, request.property);
        {
            std::lock_guard lock(mutex_);
            ++record_.saveRequests;
            for (xcb_atom_t target : named)
                record_.namedTargets.push_back(atomName(target));
        }
        if (behaviour_ == Behaviour::NeverAnswers)
            return;
        if (named.empty())
            named = ownersTargets();
        const bool saved = behaviour_ == Behaviour::Saves && !named.empty() && save(std::move(named));
        notify(request, saved ? request.property : XCB_NONE);
        return;
    }
    if (request.selection == clipboard_ && request.property != XCB_NONE) {
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered{targets_};
            for (const auto& entry : served_)
                offered.push_back(entry.first);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
            notify(request, request.property);
            return;
        }
        if (auto it = served_.find(request.target); it != served_.end()) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                                uint32_t(it->second.size()), it->second.data());
            notify(request, request.property);
            return;
        }
    }
    notify(request, XCB_NONE);
}

std::vector<xcb_atom_t> FakeClipboardManager::ownersTargets()
{
    xcb_delete_property(c_, window_, pairsProperty_);
    if (!convertClipboard(targets_))
        return {};
    std::vector<xcb_atom_t> found;
    for (xcb_atom_t target : atomsOf(window_, pairsProperty_))
        if (target != targets_ && target != timestamp_ && target != multiple_ && target != saveTargets_)
            found.push_back(target);
    return found;
}

bool FakeClipboardManager::save(std::vector<xcb_atom_t> targets)
{
    // One request for all: (target, property) pairs, as desktop managers ask.
    std::vector<xcb_atom_t> pairs;
    for (size_t i = 0; i < targets.size(); ++i) {
        const xcb_atom_t property = atom("FAKE_MANAGER_SAVE_" + std::to_string(i));
        xcb_delete_property(c_, window_, property);
        pairs.insert(pairs.end(), {targets[i], property});
    }
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, pairsProperty_, atomPair_, 32, uint32_t(pairs.size()),
                        pairs.data());
    if (!convertClipboard(multiple_))
        return false;
    const std::vector<xcb_atom_t> answered = atomsOf(window_, pairsProperty_);
    std::map<xcb_atom_t, fnd::Data> read;
    std::vector<std::string> refused;
    for (size_t i = 0; i + 1 < answered.size() && i / 2 < targets.size(); i += 2) {
        if (answered[i] == XCB_NONE) {
            refused.push_back(atomName(targets[i / 2]));
            continue;
        }
        auto bytes = takeProperty(answered[i + 1]);
        if (!bytes)
            return false;
        read[answered[i]] = std::move(*bytes);
    }
    if (read.empty())
        return false;
    served_ = read;
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    auto owner = ownedReply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    std::lock_guard lock(mutex_);
    record_.refusedTargets = std::move(refused);
    for (const auto& [target, bytes] : read)
        record_.saved[atomName(target)] = bytes;
    record_.ownsClipboard = owner && owner->owner == window_;
    return record_.ownsClipboard;
}

bool FakeClipboardManager::convertClipboard(xcb_atom_t target)
{
    xcb_convert_selection(c_, window_, clipboard_, target, pairsProperty_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    auto answer = ownedReply(waitFor([&](const xcb_generic_event_t& e) {
        return (e.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
            reinterpret_cast<const xcb_selection_notify_event_t&>(e).target == target;
    }));
    return answer && reinterpret_cast<xcb_selection_notify_event_t*>(answer.get())->property != XCB_NONE;
}

std::optional<fnd::Data> FakeClipboardManager::takeProperty(xcb_atom_t property)
{
    auto take = [&](xcb_atom_t* type) -> std::optional<fnd::Data> {
        auto reply = ownedReply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kManagerLargestRead / 4),
            nullptr));
        if (!reply)
            return std::nullopt;
        *type = reply->type;
        const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
        return fnd::Data(value, value + xcb_get_property_value_length(reply.get()));
    };
    xcb_atom_t type = XCB_NONE;
    auto first = take(&type);
    xcb_flush(c_);
    if (!first || type != incr_)
        return first;
    // Deleting the announcement asked for the first piece; an empty piece ends it.
    fnd::Data whole;
    for (;;) {
        auto arrived = ownedReply(waitFor([&](const xcb_generic_event_t& e) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change.window == window_ &&
                change.atom == property && change.state == XCB_PROPERTY_NEW_VALUE;
        }));
        if (!arrived)
            return std::nullopt;
        auto piece = take(&type);
        xcb_flush(c_);
        if (!piece)
            return std::nullopt;
        if (piece->empty())
            return whole;
        whole.insert(whole.end(), piece->begin(), piece->end());
    }
}

xcb_generic_event_t* FakeClipboardManager::waitFor(const std::function<bool(const xcb_generic_event_t&)>& match)
{
    const auto deadline = Clock::now() + kManagerWaitLimit;
    while (!stopping_ && !xcb_connection_has_error(c_) && Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if (match(*event))
                return event;
            std::free(event);
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_, POLLIN, 0}};
        poll(fds, 2, 100);
    }
    return nullptr;
}

xcb_atom_t FakeClipboardManager::atom(const std::string& name)
{
    auto reply =
        ownedReply(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string FakeClipboardManager::atomName(xcb_atom_t atom)
{
    auto reply = ownedReply(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr));
    return reply ? std::string(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                 : std::string();
}

std::vector<xcb_atom_t> FakeClipboardManager::atomsOf(xcb_window_t window, xcb_atom_t property)
{
    auto reply = ownedReply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
}

void FakeClipboardManager::notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    char wire[32] = {};
    auto& answer = *reinterpret_cast<xcb_selection_notify_event_t*>(wire);
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = property;
    xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(c_);
}

}  // namespace services_test
