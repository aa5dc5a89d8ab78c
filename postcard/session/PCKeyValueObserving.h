#pragma once

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What an observer of a key hears: the key's value was set as a whole, or
// the items at some positions were replaced; with the "new" option the new
// value comes along. The call made at registration with the "initial"
// option is a setting.
struct PCKeyValueChange {
    enum class Kind { Setting, Replacement };
    Kind kind = Kind::Setting;
    std::vector<size_t> indexes;  // replaced positions, in order
    fnd::Value newValue;          // with the "new" option only
    bool initial = false;
};

// Observation of named keys of an object: an observer registers for a key
// and hears every change the object announces for it, for as long as it
// keeps the registration. Main thread.
class PCKeyValueObservable {
public:
    enum Options : unsigned { New = 1, Initial = 2 };
    using Observer = std::function<void(std::string_view key, const PCKeyValueChange& change)>;

    // Ends its observation when it dies or is reset.
    using Registration = std::shared_ptr<void>;

    virtual ~PCKeyValueObservable() = default;

    // With Initial, the observer hears the current value at once.
    [[nodiscard]] Registration addObserver(std::string key, unsigned options, Observer observer);

    // The key's current value, as observers are told it.
    virtual fnd::Value valueForObservedKey(std::string_view key) const = 0;

protected:
    // Tells the key's observers of a change already made.
    void didChangeValueForKey(std::string_view key);
    void didReplaceValuesAtIndexes(std::string_view key, std::vector<size_t> indexes);

private:
    struct Entry {
        std::string key;
        unsigned options = 0;
        Observer observer;
    };
    void notify(std::string_view key, PCKeyValueChange change);

    std::vector<std::weak_ptr<Entry>> entries_;
};
