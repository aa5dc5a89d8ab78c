#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One row of the index table.
struct FCCacheRow {
    std::string uuid;
    std::string key;
    double accessTime = 0;
    int64_t fileSize = 0;
};

// The reply cache's SQLite database, "cache.db" in the cache folder: the
// connection, its statements (each prepared on first use and reset on every
// later one) and the checks that log what SQLite refused. Used on one thread
// at a time (the index's database queue). Once a call fails the database is
// given up: `usable()` turns false and every later call does nothing, since
// what the file holds is no longer known.
class FCCacheDatabase {
public:
    static constexpr std::string_view kFileName = "cache.db";

    enum class Statement {
        Insert,
        RemoveByKey,
        SelectByKey,
        SelectByFragment,
        SelectExcludingFragment,
        Trim,
        Update,
        WriteBack,
    };

    // Opens (creating) the database in `folder`, readable by the owner only,
    // creates the table, drops a "trimmed" table a killed trim left and reads
    // every row once. A file SQLite finds corrupt or not a database is
    // deleted, with its journals and every entry file of the folder, and
    // opened once more. Nothing when it still cannot be opened.
    static std::unique_ptr<FCCacheDatabase> open(const std::string& folder);
    ~FCCacheDatabase();
    FCCacheDatabase(const FCCacheDatabase&) = delete;
    FCCacheDatabase& operator=(const FCCacheDatabase&) = delete;

    bool usable() const { return usable_; }

    // The statement ready for binding, or null when it cannot be prepared.
    sqlite3_stmt* prepared(Statement statement);
    // Runs a prepared statement that returns no rows; true when it is done.
    bool run(sqlite3_stmt* statement);
    // Runs a prepared statement and collects its rows (uuid, key, access
    // time, file size); nothing on failure.
    std::optional<std::vector<FCCacheRow>> rows(sqlite3_stmt* statement);
    // One-off SQL without rows (BEGIN, COMMIT, DROP ...).
    bool execute(const char* sql);
    // "SELECT SUM(file_size) FROM cache_index"; nothing on failure.
    std::optional<uint64_t> totalFileSize();
    // The rows of a one-off query of the same four columns.
    std::optional<std::vector<FCCacheRow>> query(const char* sql);
    // Whether the last statement changed a row.
    bool changedRows() const;

    // Logs a code other than the expected one, with SQLite's message; false then.
    bool expect(int expected, int actual);

private:
    explicit FCCacheDatabase(sqlite3* handle) : handle_(handle) {}
    static std::unique_ptr<FCCacheDatabase> openOnce(const std::string& path, int& failure);

    sqlite3* handle_;
    bool usable_ = true;
    int lastFailure_ = 0;
    std::array<sqlite3_stmt*, 8> statements_{};
};

// Binding helpers: true when SQLite took the value.
bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, std::string_view text);
bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, double value);
bool fcBind(FCCacheDatabase& database, sqlite3_stmt* statement, int index, int64_t value);
