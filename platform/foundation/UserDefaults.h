#pragma once

#include "foundation/Value.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fnd {

// The application's settings and small state, as the platform's user
// defaults keep them: a dictionary of property-list values persisted as an
// XML property list ("com.kestrova.Kestrova.plist" in the preferences folder,
// see Paths), over a registration domain of fallback values that is consulted
// only for absent keys and never written.
//
// Reading follows the platform: objectForKey tells presence (null when
// absent); the number getters answer NO / 0 / 0.0 for an absent key and read
// any number or numeric text; the typed object getters answer nullopt when the
// key is absent or holds another type.
//
// Changes are written (atomically) by synchronize, a moment after the first
// unsaved change on a background thread, and when the process exits, so a
// setter without synchronize still survives a restart. A file that cannot be
// read as a property list is moved aside (".corrupt") and logged, so that the
// next write does not destroy what might still be recovered.
//
// Safe from any thread.
class UserDefaults {
public:
    static constexpr const char* kPersistentDomainName = "com.kestrova.Kestrova";
    static constexpr const char* kFileName = "com.kestrova.Kestrova.plist";
    static constexpr std::chrono::milliseconds kDefaultAutosaveDelay{1000};

    // The process-wide defaults, loaded from disk on first use.
    static UserDefaults& standard();
    // Forgets the in-memory standard defaults without writing them (as if
    // the process had been killed); the next standard() loads from disk
    // again, from the preferences folder KESTROVA_HOME gives then. References
    // to the old instance stay valid (until exit) but it never writes again.
    static void resetStandardForTesting();

    // Defaults stored in a file of one's own (tests, tools).
    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const { return path_; }

    Value objectForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // A string, or a number's text ("1", "0.5"); nullopt otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Value::Array> arrayForKey(std::string_view key) const;
    // An array whose elements are all strings.
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(int64_t value, std::string_view key);
    void setFloat(float value, std::string_view key);
    void setDouble(double value, std::string_view key);
    // Stores a copy of the value; null removes the key. A value that has no
    // property-list form (a null inside it, text that is not UTF-8) is
    // refused and logged, and false returned: storing it would make the whole
    // file unwritable.
    bool setObject(const Value& value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Adds fallback values for absent keys (later registrations win).
    void registerDefaults(const Value::Dictionary& defaults);

    // The stored values over the registered ones.
    Value::Dictionary dictionaryRepresentation() const;

    // Writes unsaved changes now. True when everything is on disk; false
    // (logged) when the write failed, in which case the changes stay pending
    // and are tried again by the next synchronize.
    bool synchronize();

    // How long after the first unsaved change the background save runs.
    void setAutosaveDelay(std::chrono::milliseconds delay);

private:
    void load();
    void changed();  // call with lock_ held
    void autosaveLoop();
    void stopAutosave();
    const Value* lookup(std::string_view key) const;  // call with lock_ held

    const std::string path_;
    const int ownerPid_;

    mutable std::mutex lock_;
    Value::Dictionary persistent_;
    Value::Dictionary registration_;
    uint64_t generation_ = 0;       // bumped by every change
    uint64_t savedGeneration_ = 0;  // the generation that is on disk
    std::chrono::milliseconds autosaveDelay_ = kDefaultAutosaveDelay;
    std::condition_variable autosaveWake_;
    std::unique_ptr<std::thread> autosaveThread_;
    bool stopping_ = false;
    bool writesToDisk_ = true;  // false once dropped by resetStandardForTesting

    std::mutex writeLock_;  // one file write at a time, in order
};

}  // namespace fnd
