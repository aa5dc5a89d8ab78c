#pragma once

#include "foundation/Date.h"

#include <atomic>
#include <cstdint>
#include <string>

// One entry of the reply cache's index: the key (a URL's absolute string),
// the name of the file holding its bytes, when it was last read and how big
// it is. The client's thread registers accesses while the database queue
// writes them back, so the two changing fields are atomic.
class FCCacheEntityInfo {
public:
    FCCacheEntityInfo(std::string key, std::string uuid, double accessTime, uint64_t fileSize)
        : key_(std::move(key)), uuid_(std::move(uuid)), accessTime_(accessTime), fileSize_(fileSize)
    {
    }

    const std::string& key() const { return key_; }
    const std::string& uuid() const { return uuid_; }
    // Seconds since 1 January 2001 UTC, as the index stores them.
    double accessTime() const { return accessTime_.load(); }
    uint64_t fileSize() const { return fileSize_; }
    // The access time in memory is newer than the database's.
    bool dirty() const { return dirty_.load(); }
    void setDirty(bool dirty) { dirty_.store(dirty); }

    void registerAccess()
    {
        accessTime_.store(fnd::Date::now().timeIntervalSinceReferenceDate());
        dirty_.store(true);
    }

private:
    const std::string key_;
    const std::string uuid_;
    std::atomic<double> accessTime_;
    const uint64_t fileSize_;
    std::atomic<bool> dirty_ = false;
};
