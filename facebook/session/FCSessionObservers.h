#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FCSessionObserverList;

// One observer of a session's key, removed when the handle dies, is reset or
// is assigned another. Move-only; it may outlive the session.
class FCSessionObservation {
public:
    FCSessionObservation() = default;
    ~FCSessionObservation() { reset(); }
    FCSessionObservation(FCSessionObservation&& other) noexcept;
    FCSessionObservation& operator=(FCSessionObservation&& other) noexcept;
    FCSessionObservation(const FCSessionObservation&) = delete;
    FCSessionObservation& operator=(const FCSessionObservation&) = delete;

    void reset();
    bool isActive() const { return !list_.expired(); }

private:
    friend class FCSessionObserverList;
    FCSessionObservation(std::weak_ptr<FCSessionObserverList> list, uint64_t id) : list_(std::move(list)), id_(id) {}

    std::weak_ptr<FCSessionObserverList> list_;
    uint64_t id_ = 0;
};

// The observers of a session's keys. A change announces each key it touches
// twice: before the change (isPrior true), with the old values still in
// place, and after it. Used on the session's thread only.
class FCSessionObserverList : public std::enable_shared_from_this<FCSessionObserverList> {
public:
    using Observer = std::function<void(std::string_view key, bool isPrior)>;

    [[nodiscard]] FCSessionObservation add(std::string key, Observer observer);
    void remove(uint64_t id);
    // Calls the key's observers in the order they were added; an observer
    // removed by an earlier one is not called.
    void announce(std::string_view key, bool isPrior);

private:
    struct Entry {
        uint64_t id;
        std::string key;
        Observer observer;
    };
    uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<Entry>> entries_;
};
