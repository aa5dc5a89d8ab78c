#include "facebook/session/FCSessionObservers.h"

#include <algorithm>

FCSessionObservation::FCSessionObservation(FCSessionObservation&& other) noexcept
    : list_(std::move(other.list_)), id_(other.id_)
{
    other.list_.reset();
}

FCSessionObservation& FCSessionObservation::operator=(FCSessionObservation&& other) noexcept
{
    if (this != &other) {
        reset();
        list_ = std::move(other.list_);
        id_ = other.id_;
        other.list_.reset();
    }
    return *this;
}

void FCSessionObservation::reset()
{
    if (auto list = list_.lock())
        list->remove(id_);
    list_.reset();
}

FCSessionObservation FCSessionObserverList::add(std::string key, Observer observer)
{
    const uint64_t id = nextId_++;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(key), std::move(observer)}));
    return FCSessionObservation(weak_from_this(), id);
}

void FCSessionObserverList::remove(uint64_t id)
{
    std::erase_if(entries_, [id](const std::shared_ptr<Entry>& entry) { return entry->id == id; });
}

void FCSessionObserverList::announce(std::string_view key, bool isPrior)
{
    // A copy, since an observer may add or remove observers while it runs.
    const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const std::shared_ptr<Entry>& entry : snapshot) {
        const bool stillThere = std::any_of(entries_.begin(), entries_.end(),
                                            [&entry](const std::shared_ptr<Entry>& e) { return e == entry; });
        if (stillThere && entry->key == key)
            entry->observer(key, isPrior);
    }
}
