#pragma once

#include "foundation/Value.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace services_test {

// A desktop's clipboard manager, on an X connection and a thread of its own,
// as a desktop session runs one: it owns the CLIPBOARD_MANAGER selection.
// Asked to convert it to SAVE_TARGETS, it reads the targets the asking
// program names (every target it offers when it names none) from the
// clipboard's owner, all in one MULTIPLE request and a large one piece by
// piece (INCR), then takes the clipboard, answers the asking program, and
// from then on serves what it read to everybody. Or, as told, it refuses
// the request or never answers it. It records what it was asked and read.
class FakeClipboardManager {
public:
    enum class Behaviour { Saves, Refuses, NeverAnswers };

    FakeClipboardManager(const std::string& display, Behaviour behaviour);
    ~FakeClipboardManager();
    FakeClipboardManager(const FakeClipboardManager&) = delete;
    FakeClipboardManager& operator=(const FakeClipboardManager&) = delete;

    // It owns CLIPBOARD_MANAGER and its thread runs.
    bool isRunning() const { return running_; }

    struct Record {
        int saveRequests = 0;
        std::vector<std::string> namedTargets;    // the SAVE_TARGETS request's list
        std::vector<std::string> refusedTargets;  // set to None in the owner's MULTIPLE answer
        std::map<std::string, fnd::Data> saved;   // what it read and now serves
        bool ownsClipboard = false;
    };
    Record record() const;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void handle(const xcb_generic_event_t& event);
    void answerRequest(const xcb_selection_request_event_t& request);
    // Reads the targets from the clipboard's owner; false when it could not.
    bool save(std::vector<xcb_atom_t> targets);
    std::vector<xcb_atom_t> ownersTargets();
    // Asks the clipboard's owner for `target` into the pairs property and
    // waits for its answer; false when it refused or did not answer.
    bool convertClipboard(xcb_atom_t target);
    // The next event `match` accepts, the others handled, within 10 s.
    xcb_generic_event_t* waitFor(const std::function<bool(const xcb_generic_event_t&)>& match);
    // Takes a property of the manager's window, piece by piece when its
    // owner sends it so; nullopt when it did not arrive whole.
    std::optional<fnd::Data> takeProperty(xcb_atom_t property);
    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t atom);
    std::vector<xcb_atom_t> atomsOf(xcb_window_t window, xcb_atom_t property);
    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property);

    const Behaviour behaviour_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, manager_ = XCB_NONE, saveTargets_ = XCB_NONE, targets_ = XCB_NONE,
               timestamp_ = XCB_NONE, multiple_ = XCB_NONE, incr_ = XCB_NONE, atomPair_ = XCB_NONE,
               pairsProperty_ = XCB_NONE;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    bool running_ = false;
    mutable std::mutex mutex_;
    Record record_;
    std::map<xcb_atom_t, fnd::Data> served_;  // the thread's own copy of record_.saved
    std::thread thread_;
};

}  // namespace services_test
