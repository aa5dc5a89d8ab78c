#pragma once

#include "facebook/cache/FCCacheEntityInfo.h"
#include "facebook/cache/FCCacheIndexFileDelegate.h"

#include "foundation/Cache.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FCCacheDatabase;

// The reply cache's index: which file holds the bytes of which key, when each
// was last read and how much the files take, in an SQLite table "cache_index"
// of "cache.db" in the cache folder. It trims the oldest entries once the
// files pass `diskCapacity`. Up to `entryCacheCountLimit` entries stay in
// memory; their newer access times reach the table when they leave it.
//
// Public members are called from the client's thread; every database step
// runs on the serial `databaseQueue`, and the delegate writes and deletes the
// files. The steps are ordered so that a crash at any moment leaves a table
// whose every row names a whole file of its size: a file is in place before
// its row is written, and a row is gone (committed) before its file is
// deleted. Files no row names are cleared at the next open.
class FCCacheIndex : public std::enable_shared_from_this<FCCacheIndex> {
public:
    using EntryRef = std::shared_ptr<FCCacheEntityInfo>;

    static constexpr uint64_t kDefaultDiskCapacity = 10485760;
    static constexpr size_t kDefaultEntryCacheCountLimit = 500;

    // Opens the index over `folder`, synchronously: the table is brought into
    // agreement with the files (rows without their whole file and files no
    // row names are deleted, a killed trim's table dropped) and the usage is
    // counted. Nothing when the database cannot be opened.
    static std::shared_ptr<FCCacheIndex> create(const std::string& folder);
    ~FCCacheIndex();
    FCCacheIndex(const FCCacheIndex&) = delete;
    FCCacheIndex& operator=(const FCCacheIndex&) = delete;

    // The file name of the key's bytes, registering an access; nothing for
    // an unknown key.
    std::optional<std::string> fileNameForKey(const std::string& key);
    // Stores the bytes under the key in a new file and answers its name. The
    // file and the row are written later, in that order.
    std::string storeFileForKey(const std::string& key, std::shared_ptr<const fnd::Data> data);
    void removeEntryForKey(const std::string& key);
    // Removes every entry whose key contains the fragment, or with
    // `excludingFragment` every entry whose key does not. SQL LIKE matching:
    // "_" matches any character and ASCII letters match either case. Answers
    // the keys removed.
    std::vector<std::string> removeEntries(const std::optional<std::string>& fragment, bool excludingFragment);

    size_t entryCacheCountLimit() const { return cachedEntries_.countLimit(); }
    void setEntryCacheCountLimit(size_t limit) { cachedEntries_.setCountLimit(limit); }
    uint64_t diskCapacity() const { return diskCapacity_.load(); }
    void setDiskCapacity(uint64_t capacity) { diskCapacity_.store(capacity); }
    uint64_t currentDiskUsage() const { return currentDiskUsage_.load(); }
    const std::shared_ptr<fnd::DispatchQueue>& databaseQueue() const { return databaseQueue_; }
    std::shared_ptr<FCCacheIndexFileDelegate> delegate() const;
    void setDelegate(std::weak_ptr<FCCacheIndexFileDelegate> delegate);

    // --- testing ---------------------------------------------------------
    // Moments between two ordered steps where a test may stop the process
    // to show what a crash there leaves.
    enum class CrashPoint {
        FileInPlaceRowNotWritten,
        OverwriteCommittedOldFileNotDeleted,
        TrimCommittedFilesNotDeleted,
    };
    using CrashPointHook = std::function<void(CrashPoint)>;
    static CrashPointHook setCrashPointHookForTesting(CrashPointHook hook);

private:
    FCCacheIndex(std::shared_ptr<fnd::DispatchQueue> databaseQueue, std::unique_ptr<FCCacheDatabase> database,
                 uint64_t usage);

    // The entry cache first, then the table (waiting for the database
    // queue). Refused, with a log line, on the database queue itself.
    EntryRef entryForKey(const std::string& key);
    // Runs `step` on the database queue later, with the index kept alive.
    void onDatabase(std::function<void(FCCacheIndex&)> step);
    // Runs `step` on the database queue and waits for it.
    void onDatabaseAndWait(const std::function<void()>& step);

    // Database queue only.
    void storeEntry(const EntryRef& entry, const fnd::Data& data);
    void forgetCachedEntry(const std::string& key, const std::string& uuid);
    void writeEntryInDatabase(const EntryRef& entry);
    void writeBackAccessTime(const EntryRef& entry);
    void removeRow(const std::string& key);
    void trimDatabase();
    void deleteFile(const std::string& name);

    void entryWasEvicted(const EntryRef& entry);

    fnd::Cache<std::string, EntryRef> cachedEntries_;
    std::atomic<uint64_t> currentDiskUsage_;
    std::atomic<uint64_t> diskCapacity_ = kDefaultDiskCapacity;
    const std::shared_ptr<fnd::DispatchQueue> databaseQueue_;
    std::unique_ptr<FCCacheDatabase> database_;  // used on the database queue only

    mutable std::mutex delegateMutex_;
    std::weak_ptr<FCCacheIndexFileDelegate> delegate_;
};
