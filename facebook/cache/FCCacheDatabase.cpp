#include "facebook/cache/FCCacheDatabase.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringFormat.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS cache_index (uuid TEXT, key TEXT PRIMARY KEY, access_time REAL, file_size INTEGER)";

const char* sqlOf(FCCacheDatabase::Statement statement)
{
    using S = FCCacheDatabase::Statement;
    switch (statement) {
    case S::Insert: return "INSERT INTO cache_index VALUES (?, ?, ?, ?)";
    case S::RemoveByKey: return "DELETE FROM cache_index WHERE key=?";
    case S::SelectByKey: return "SELECT uuid, key, access_time, file_size FROM cache_index WHERE key = ?";
    case S::SelectByFragment: return "SELECT uuid, key, access_time, file_size FROM cache_index WHERE key LIKE ?";
    case S::SelectExcludingFragment:
        return "SELECT uuid, key, access_time, file_size FROM cache_index WHERE key NOT LIKE ?";
    case S::Trim:
        return "CREATE TABLE trimmed AS SELECT uuid, key, access_time, file_size, running_total FROM ( SELECT "
               "a1.uuid, a1.key, a1.access_time, a1.file_size, SUM(a2.file_size) running_total FROM cache_index a1, "
               "cache_index a2 WHERE a1.access_time > a2.access_time OR (a1.access_time = a2.access_time AND "
               "a1.uuid = a2.uuid) GROUP BY a1.uuid ORDER BY a1.access_time) rt WHERE rt.running_total <= ?";
    case S::Update: return "UPDATE cache_index SET uuid=?, access_time=?, file_size=? WHERE key=?";
    case S::WriteBack:
        // Touches only the row of this very file: an entry written back
        // after its row was trimmed, removed or re-pointed changes nothing.
        return "UPDATE cache_index SET access_time=? WHERE key=? AND uuid=?";
    }
    return "";
}

bool isDamagedFile(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The database and its journals are made readable by the owner alone before
// SQLite opens them: the keys carry access tokens. SQLite gives journals the
// database file's mode.
void restrictDatabaseFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;  // SQLite's own open reports the reason
    (void)!fchmod(fd, 0600);
    ::close(fd);
}

// Everything in the folder: the damaged database, its journals and the
// entry files it named, which nothing could find again.
void emptyFolder(const std::string& folder)
{
    const auto names = fnd::FileManager::contentsOfDirectory(folder);
    for (const std::string& name : names ? *names : std::vector<std::string>{})
        fnd::logIfFailed(fnd::FileManager::removeItemIfPresent(fnd::Paths::appendingPathComponent(folder, name)),
                         "FCDiskCache error");
}

}  // namespace

std::unique_ptr<FCCacheDatabase> FCCacheDatabase::open(const std::string& folder)
{
    const std::string path = fnd::Paths::appendingPathComponent(folder, kFileName);
    int failure = SQLITE_OK;
    if (auto database = openOnce(path, failure))
        return database;
    if (!isDamagedFile(failure))
        return nullptr;
    fnd::log(fnd::format("FCCacheIndex: %@ is damaged; the cache starts empty", path));
    emptyFolder(folder);
    return openOnce(path, failure);
}

std::unique_ptr<FCCacheDatabase> FCCacheDatabase::openOnce(const std::string& path, int& failure)
{
    restrictDatabaseFile(path);
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<FCCacheDatabase> database(new FCCacheDatabase(handle));
    failure = opened;
    if (!database->expect(SQLITE_OK, opened))
        return nullptr;
    // Extended codes tell a damaged file apart from other failures.
    sqlite3_extended_result_codes(handle, 1);
    // The first query reads the whole table: a damaged file shows here at
    // the latest, before any store relies on it.
    const bool ready = database->execute(kCreateTable) && database->execute("DROP TABLE IF EXISTS trimmed") &&
        database->query("SELECT uuid, key, access_time, file_size FROM cache_index");
    if (!ready) {
        failure = database->lastFailure_;
        return nullptr;
    }
    return database;
}

FCCacheDatabase::~FCCacheDatabase()
{
    for (sqlite3_stmt*& statement : statements_)
        if (statement)
            expect(SQLITE_OK, sqlite3_finalize(std::exchange(statement, nullptr)));
    if (handle_)
        expect(SQLITE_OK, sqlite3_close(std::exchange(handle_, nullptr)));
}

bool FCCacheDatabase::expect(int expected, int actual)
{
    if (actual == expected)
        return true;
    fnd::log(fnd::format("FCCacheIndex: Expecting result %d, actual %d", expected, actual));
    if (handle_)
        fnd::log(fnd::format("FCCacheIndex: SQLite error: %s", sqlite3_errmsg(handle_)));
    usable_ = false;
    lastFailure_ = actual;
    return false;
}

sqlite3_stmt* FCCacheDatabase::prepared(Statement statement)
{
    if (!usable_)
        return nullptr;
    sqlite3_stmt*& slot = statements_[size_t(statement)];
    if (slot) {
        if (!expect(SQLITE_OK, sqlite3_reset(slot)) || !expect(SQLITE_OK, sqlite3_clear_bindings(slot)))
            return nullptr;
        return slot;
    }
    if (!expect(SQLITE_OK, sqlite3_prepare_v2(handle_, sqlOf(statement), -1, &slot, nullptr)))
        return nullptr;
    return slot;
}

bool FCCacheDatabase::run(sqlite3_stmt* statement)
{
    return statement && usable_ && expect(SQLITE_DONE, sqlite3_step(statement));
}

std::optional<std::vector<FCCacheRow>> FCCacheDatabase::rows(sqlite3_stmt* statement)
{
    if (!statement || !usable_)
        return std::nullopt;
    std::vector<FCCacheRow> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        auto text = [&](int column) {
            const unsigned char* value = sqlite3_column_text(statement, column);
            return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
        };
        found.push_back(
            FCCacheRow{text(0), text(1), sqlite3_column_double(statement, 2), sqlite3_column_int64(statement, 3)});
    }
    if (!expect(SQLITE_DONE, step))
        return std::nullopt;
    return found;
}

bool FCCacheDatabase::execute(const char* sql)
{
    return usable_ && expect(SQLITE_OK, sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr));
}

std::optional<std::vector<FCCacheRow>> FCCacheDatabase::query(const char* sql)
{
    if (!usable_)
        return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (!expect(SQLITE_OK, sqlite3_prepare_v2(handle_, sql, -1, &statement, nullptr)))
        return std::nullopt;
    auto found = rows(statement);
    sqlite3_finalize(statement);
    return found;
}

std::optional<uint64_t> FCCacheDatabase::totalFileSize()
{
    if (!usable_)
        return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (!expect(SQLITE_OK,
                sqlite3_prepare_v2(handle_, "SELECT SUM(file_size) FROM cache_index", -1, &statement, nullptr)))
        return std::nullopt;
    std::optional<uint64_t> total;
    if (expect(SQLITE_ROW, sqlite3_step(statement)))
        total = uint64_t(sqlite3_column_int64(statement, 0));  // NULL (no rows) reads as 0
    sqlite3_finalize(statement);
    return total;
}

bool FCCacheDatabase::changedRows() const { return handle_ && sqlite3_changes(handle_) > 0; }

bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, std::string_view text)
{
    return database.expect(SQLITE_OK,
                           sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
}

bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, double value)
{
    return database.expect(SQLITE_OK, sqlite3_bind_double(statement, index, value));
}

bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, int64_t value)
{
    return database.expect(SQLITE_OK, sqlite3_bind_int64(statement, index, value));
}
