#include "postcard/session/PCKeyValueObserving.h"

PCKeyValueObservable::Registration PCKeyValueObservable::addObserver(std::string key, unsigned options,
                                                                     Observer observer)
{
    auto entry = std::make_shared<Entry>(Entry{std::move(key), options, std::move(observer)});
    std::erase_if(entries_, [](const std::weak_ptr<Entry>& weak) { return weak.expired(); });
    entries_.push_back(entry);
    if (options & Initial) {
        PCKeyValueChange change;
        change.initial = true;
        if (options & New)
            change.newValue = valueForObservedKey(entry->key);
        entry->observer(entry->key, change);
    }
    return entry;
}

void PCKeyValueObservable::didChangeValueForKey(std::string_view key) { notify(key, {}); }

void PCKeyValueObservable::didReplaceValuesAtIndexes(std::string_view key, std::vector<size_t> indexes)
{
    PCKeyValueChange change;
    change.kind = PCKeyValueChange::Kind::Replacement;
    change.indexes = std::move(indexes);
    notify(key, std::move(change));
}

void PCKeyValueObservable::notify(std::string_view key, PCKeyValueChange change)
{
    // A copy: an observer may register or drop observers while it is told.
    const auto entries = entries_;
    for (const auto& weak : entries) {
        auto entry = weak.lock();
        if (!entry || entry->key != key)
            continue;
        PCKeyValueChange told = change;
        if (entry->options & New)
            told.newValue = valueForObservedKey(key);
        entry->observer(key, told);
    }
}
