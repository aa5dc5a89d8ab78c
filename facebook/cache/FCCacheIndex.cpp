#include "facebook/cache/FCCacheIndex.h"

#include "facebook/cache/FCCacheDatabase.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UUID.h"

#include <set>
#include <utility>

namespace {

// The index whose database step runs on this thread: a lookup that waits for
// the database queue would wait for itself there.
thread_local const void* tlsDatabaseStepOf = nullptr;

class DatabaseStep {
public:
    explicit DatabaseStep(const void* index) : previous_(std::exchange(tlsDatabaseStepOf, index)) {}
    ~DatabaseStep() { tlsDatabaseStepOf = previous_; }
    DatabaseStep(const DatabaseStep&) = delete;
    DatabaseStep& operator=(const DatabaseStep&) = delete;

private:
    const void* previous_;
};

std::mutex& crashPointMutex()
{
    static std::mutex mutex;
    return mutex;
}

FCCacheIndex::CrashPointHook& crashPointHook()
{
    static FCCacheIndex::CrashPointHook hook;
    return hook;
}

void reachCrashPoint(FCCacheIndex::CrashPoint point)
{
    FCCacheIndex::CrashPointHook hook;
    {
        std::lock_guard lock(crashPointMutex());
        hook = crashPointHook();
    }
    if (hook)
        hook(point);
}

// Brings the table and the folder into agreement after whatever ended the
// last launch: a row counts only with the whole file it names, a file only
// with a row naming it. Answers the usage, or nothing when the database
// failed.
std::optional<uint64_t> reconcile(FCCacheDatabase& database, const std::string& folder)
{
    const auto rows = database.query("SELECT uuid, key, access_time, file_size FROM cache_index");
    if (!rows)
        return std::nullopt;
    std::set<std::string> named;
    std::vector<std::string> staleKeys;
    for (const FCCacheRow& row : *rows) {
        const auto attributes =
            fnd::FileManager::attributesOfItem(fnd::Paths::appendingPathComponent(folder, row.uuid));
        const bool whole = fnd::UUID::fromString(row.uuid) && attributes &&
            attributes->type == fnd::FileType::Regular && row.fileSize >= 0 &&
            attributes->size == uint64_t(row.fileSize);
        if (whole)
            named.insert(row.uuid);
        else
            staleKeys.push_back(row.key);
    }
    if (!staleKeys.empty()) {
        if (!database.execute("BEGIN"))
            return std::nullopt;
        for (const std::string& key : staleKeys) {
            sqlite3_stmt* remove = database.prepared(FCCacheDatabase::Statement::RemoveByKey);
            if (!remove || !fcBind(database, remove, 1, key) || !database.run(remove))
                return std::nullopt;
        }
        if (!database.execute("COMMIT"))
            return std::nullopt;
    }
    const auto names = fnd::FileManager::contentsOfDirectory(folder);
    for (const std::string& name : names ? *names : std::vector<std::string>{})
        if (!name.starts_with(FCCacheDatabase::kFileName) && !named.contains(name))
            fnd::logIfFailed(fnd::FileManager::removeItemIfPresent(fnd::Paths::appendingPathComponent(folder, name)),
                             "FCDiskCache error");
    return database.totalFileSize();
}

}  // namespace

std::shared_ptr<FCCacheIndex> FCCacheIndex::create(const std::string& folder)
{
    auto queue = fnd::DispatchQueue::createSerial("Data Cache queue");
    std::unique_ptr<FCCacheDatabase> database;
    uint64_t usage = 0;
    queue->sync([&] {
        database = FCCacheDatabase::open(folder);
        if (!database)
            return;
        if (const auto counted = reconcile(*database, folder))
            usage = *counted;
        else
            database.reset();
    });
    if (!database)
        return nullptr;
    std::shared_ptr<FCCacheIndex> index(new FCCacheIndex(std::move(queue), std::move(database), usage));
    index->cachedEntries_.setEvictionCallback(
        [weak = index->weak_from_this()](const std::string&, const EntryRef& entry) {
            if (auto self = weak.lock())
                self->entryWasEvicted(entry);
        });
    return index;
}

FCCacheIndex::FCCacheIndex(std::shared_ptr<fnd::DispatchQueue> databaseQueue, std::unique_ptr<FCCacheDatabase> database,
                           uint64_t usage)
    : currentDiskUsage_(usage), databaseQueue_(std::move(databaseQueue)), database_(std::move(database))
{
    cachedEntries_.setCountLimit(kDefaultEntryCacheCountLimit);
}

FCCacheIndex::~FCCacheIndex()
{
    // Finalizing and closing wait behind the steps still queued.
    std::shared_ptr<FCCacheDatabase> database(database_.release());
    databaseQueue_->async([database]() mutable { database.reset(); });
}

std::shared_ptr<FCCacheIndexFileDelegate> FCCacheIndex::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void FCCacheIndex::setDelegate(std::weak_ptr<FCCacheIndexFileDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

FCCacheIndex::CrashPointHook FCCacheIndex::setCrashPointHookForTesting(CrashPointHook hook)
{
    std::lock_guard lock(crashPointMutex());
    return std::exchange(crashPointHook(), std::move(hook));
}

void FCCacheIndex::onDatabase(std::function<void(FCCacheIndex&)> step)
{
    databaseQueue_->async([self = shared_from_this(), step = std::move(step)] {
        DatabaseStep mark(self.get());
        step(*self);
    });
}

void FCCacheIndex::onDatabaseAndWait(const std::function<void()>& step)
{
    databaseQueue_->sync([&] {
        DatabaseStep mark(this);
        step();
    });
}

FCCacheIndex::EntryRef FCCacheIndex::entryForKey(const std::string& key)
{
    if (tlsDatabaseStepOf == this) {
        // Not the key: it may carry an access token.
        fnd::log("FCCacheIndex: _entryForKey refused on the database queue");
        return nullptr;
    }
    if (auto cached = cachedEntries_.objectForKey(key))
        return *cached;
    EntryRef entry;
    onDatabaseAndWait([&] {
        sqlite3_stmt* select = database_->prepared(FCCacheDatabase::Statement::SelectByKey);
        if (!select || !fcBind(*database_, select, 1, key))
            return;
        const auto rows = database_->rows(select);
        if (rows && !rows->empty()) {
            const FCCacheRow& row = rows->front();
            entry = std::make_shared<FCCacheEntityInfo>(row.key, row.uuid, row.accessTime, uint64_t(row.fileSize));
        }
    });
    if (entry)
        cachedEntries_.setObject(key, entry);
    return entry;
}

std::optional<std::string> FCCacheIndex::fileNameForKey(const std::string& key)
{
    const EntryRef entry = entryForKey(key);
    if (!entry)
        return std::nullopt;
    entry->registerAccess();
    return entry->uuid();
}

std::string FCCacheIndex::storeFileForKey(const std::string& key, std::shared_ptr<const fnd::Data> data)
{
    auto entry = std::make_shared<FCCacheEntityInfo>(key, fnd::newUUIDString(), 0.0, data->size());
    entry->registerAccess();
    onDatabase([entry, data = std::move(data)](FCCacheIndex& self) { self.storeEntry(entry, *data); });
    cachedEntries_.setObject(key, entry);
    return entry->uuid();
}

void FCCacheIndex::removeEntryForKey(const std::string& key)
{
    const EntryRef entry = entryForKey(key);
    if (!entry)
        return;
    entry->setDirty(false);
    cachedEntries_.removeObjectForKey(key);
    onDatabase([key](FCCacheIndex& self) { self.removeRow(key); });
}

std::vector<std::string> FCCacheIndex::removeEntries(const std::optional<std::string>& fragment, bool excludingFragment)
{
    if (!fragment)
        return {};
    std::vector<FCCacheRow> rows;
    onDatabaseAndWait([&] {
        sqlite3_stmt* select =
            database_->prepared(excludingFragment ? FCCacheDatabase::Statement::SelectExcludingFragment
                                                  : FCCacheDatabase::Statement::SelectByFragment);
        if (select && fcBind(*database_, select, 1, "%" + *fragment + "%"))
            rows = database_->rows(select).value_or(std::vector<FCCacheRow>{});
    });
    std::vector<std::string> keys;
    for (const FCCacheRow& row : rows) {
        keys.push_back(row.key);
        if (auto cached = cachedEntries_.objectForKey(row.key)) {
            (*cached)->setDirty(false);
            cachedEntries_.removeObjectForKey(row.key);
        }
        onDatabase([key = row.key](FCCacheIndex& self) { self.removeRow(key); });
    }
    return keys;
}

void FCCacheIndex::storeEntry(const EntryRef& entry, const fnd::Data& data)
{
    const auto fileDelegate = delegate();
    if (!database_->usable() || !fileDelegate)
        return;
    if (!fileDelegate->cacheIndex(*this, entry->uuid(), data))
        return;
    reachCrashPoint(CrashPoint::FileInPlaceRowNotWritten);
    writeEntryInDatabase(entry);
}

void FCCacheIndex::writeEntryInDatabase(const EntryRef& entry)
{
    FCCacheDatabase& database = *database_;
    sqlite3_stmt* select = database.prepared(FCCacheDatabase::Statement::SelectByKey);
    if (!select || !fcBind(database, select, 1, entry->key()))
        return;
    const auto existing = database.rows(select);
    if (!existing)
        return;
    const auto size = int64_t(entry->fileSize());
    if (!existing->empty()) {
        sqlite3_stmt* update = database.prepared(FCCacheDatabase::Statement::Update);
        if (!update || !fcBind(database, update, 1, entry->uuid()) ||
            !fcBind(database, update, 2, entry->accessTime()) || !fcBind(database, update, 3, size) ||
            !fcBind(database, update, 4, entry->key()) || !database.run(update))
            return;
        reachCrashPoint(CrashPoint::OverwriteCommittedOldFileNotDeleted);
        const FCCacheRow& old = existing->front();
        currentDiskUsage_ -= std::min(currentDiskUsage_.load(), uint64_t(old.fileSize));
        if (old.uuid != entry->uuid())
            deleteFile(old.uuid);
    } else {
        sqlite3_stmt* insert = database.prepared(FCCacheDatabase::Statement::Insert);
        if (!insert || !fcBind(database, insert, 1, entry->uuid()) || !fcBind(database, insert, 2, entry->key()) ||
            !fcBind(database, insert, 3, entry->accessTime()) || !fcBind(database, insert, 4, size) ||
            !database.run(insert))
            return;
    }
    entry->setDirty(false);
    currentDiskUsage_ += entry->fileSize();
    if (currentDiskUsage_ > diskCapacity_)
        trimDatabase();
}

void FCCacheIndex::writeBackAccessTime(const EntryRef& entry)
{
    FCCacheDatabase& database = *database_;
    sqlite3_stmt* update = database.prepared(FCCacheDatabase::Statement::WriteBack);
    if (!update || !fcBind(database, update, 1, entry->accessTime()) || !fcBind(database, update, 2, entry->key()) ||
        !fcBind(database, update, 3, entry->uuid()) || !database.run(update))
        return;
    entry->setDirty(false);
}

void FCCacheIndex::removeRow(const std::string& key)
{
    FCCacheDatabase& database = *database_;
    sqlite3_stmt* select = database.prepared(FCCacheDatabase::Statement::SelectByKey);
    if (!select || !fcBind(database, select, 1, key))
        return;
    const auto existing = database.rows(select);
    if (!existing || existing->empty())
        return;
    sqlite3_stmt* remove = database.prepared(FCCacheDatabase::Statement::RemoveByKey);
    if (!remove || !fcBind(database, remove, 1, key) || !database.run(remove))
        return;
    const FCCacheRow& row = existing->front();
    currentDiskUsage_ -= std::min(currentDiskUsage_.load(), uint64_t(row.fileSize));
    deleteFile(row.uuid);
}

void FCCacheIndex::trimDatabase()
{
    const uint64_t usage = currentDiskUsage_;
    if (usage <= diskCapacity_)
        return;
    FCCacheDatabase& database = *database_;
    // At most what takes the usage back to 80 % of the capacity goes.
    const auto bound = int64_t(double(usage) - 0.8 * double(diskCapacity_.load()));
    // One transaction: a crash leaves every row or none of the trimmed ones,
    // and their files are deleted only once the rows are gone.
    if (!database.execute("BEGIN") || !database.execute("DROP TABLE IF EXISTS trimmed"))
        return;
    sqlite3_stmt* trim = database.prepared(FCCacheDatabase::Statement::Trim);
    if (!trim || !fcBind(database, trim, 1, bound) || !database.run(trim))
        return;
    const auto trimmed = database.query("SELECT uuid, key, access_time, file_size FROM trimmed");
    if (!trimmed || !database.execute("DELETE FROM cache_index WHERE key IN (SELECT key from trimmed)") ||
        !database.execute("COMMIT"))
        return;
    reachCrashPoint(CrashPoint::TrimCommittedFilesNotDeleted);
    uint64_t freed = 0;
    for (const FCCacheRow& row : *trimmed) {
        forgetCachedEntry(row.key, row.uuid);
        deleteFile(row.uuid);
        freed += uint64_t(row.fileSize);
    }
    currentDiskUsage_ -= std::min(currentDiskUsage_.load(), freed);
    database.execute("DROP TABLE IF EXISTS trimmed");
}

void FCCacheIndex::forgetCachedEntry(const std::string& key, const std::string& uuid)
{
    const auto cached = cachedEntries_.objectForKey(key);
    if (!cached || (*cached)->uuid() != uuid)
        return;  // a newer store's entry stays
    (*cached)->setDirty(false);
    cachedEntries_.removeObjectForKey(key);
}

void FCCacheIndex::deleteFile(const std::string& name)
{
    if (const auto fileDelegate = delegate())
        fileDelegate->cacheIndex(*this, name);
}

void FCCacheIndex::entryWasEvicted(const EntryRef& entry)
{
    // Access times reach the table this way; a clean entry has nothing new.
    if (entry->dirty())
        onDatabase([entry](FCCacheIndex& self) { self.writeBackAccessTime(entry); });
}
