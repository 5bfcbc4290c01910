#include "platform/store/key_value_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// Marks files as ours in the header, so a foreign database with a look-alike table is still refused.
constexpr int32_t kApplicationId = 0x574D4B56; // "WMKV"
constexpr int kBusyTimeoutMs = 5000;
constexpr size_t kHeaderSize = 100;

enum ValueTag : int { kTagInt = 0, kTagFloat = 1, kTagString = 2 };

// Floats are kept as their bit pattern so every value, NaN payloads included, reads back bit-exactly.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS wm_values (
    key TEXT PRIMARY KEY NOT NULL,
    type INTEGER NOT NULL,
    value NOT NULL,
    CHECK ((type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)
        OR (type = 1 AND typeof(value) = 'integer' AND value BETWEEN 0 AND 4294967295)
        OR (type = 2 AND typeof(value) = 'text'))
) WITHOUT ROWID)sql";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw StoreError("store file '" + path + "': " + what);
}

std::string Describe(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return std::string(message ? message : sqlite3_errstr(rc));
}

// Turns SQLite's codes for unreadable files into words a player can act on.
[[noreturn]] void FailOpen(const std::string& path, sqlite3* db, int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        Fail(path, "not an SQLite database");
    case SQLITE_CORRUPT:
        Fail(path, "damaged database (" + Describe(db, rc) + ")");
    case SQLITE_CANTOPEN:
        Fail(path, "cannot be opened (" + Describe(db, rc) + ")");
    default:
        Fail(path, Describe(db, rc));
    }
}

// `file` is what SQLite opens when it is not `path` itself (an in-memory copy); messages name `path`.
DbHandle Open(const std::string& path, int flags, const char* file = nullptr) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file ? file : path.c_str(), &raw, flags, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) {
        FailOpen(path, db.get(), rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

Statement Prepare(const std::string& path, sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) {
        FailOpen(path, db, rc);
    }
    return stmt;
}

std::vector<std::string> QueryTexts(const std::string& path, sqlite3* db, const char* sql) {
    Statement stmt = Prepare(path, db, sql);
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        rows.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) {
        FailOpen(path, db, rc);
    }
    return rows;
}

int64_t QueryInt(const std::string& path, sqlite3* db, const char* sql) {
    Statement stmt = Prepare(path, db, sql);
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
        FailOpen(path, db, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    }
    return sqlite3_column_int64(stmt.get(), 0);
}

void Exec(const std::string& path, sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        Fail(path, what);
    }
}

// The definition SQLite records for our table, spelt as this build's SQLite spells it.
const std::string& ExpectedTableSql() {
    static const std::string sql = [] {
        const std::string where = ":memory:";
        DbHandle db = Open(where, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
        Exec(where, db.get(), kCreateTable);
        std::vector<std::string> rows =
            QueryTexts(where, db.get(), "SELECT sql FROM sqlite_schema WHERE name = 'wm_values'");
        return rows.empty() ? std::string() : rows.front();
    }();
    return sql;
}

// The whole schema must be ours, byte for byte: an altered CHECK clause or an extra trigger, index or view
// would otherwise only show at the first write, after the file had already been touched.
// Returns true if the database holds nothing yet.
bool CheckContent(const std::string& path, sqlite3* db) {
    const int64_t objects = QueryInt(path, db, "SELECT count(*) FROM sqlite_schema");
    const int64_t appId = QueryInt(path, db, "PRAGMA application_id");
    if (objects == 0 && appId == 0) {
        return true;
    }
    if (appId != 0 && appId != kApplicationId) {
        Fail(path, "a database of another application, not a save store");
    }
    Statement stmt =
        Prepare(path, db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name = 'wm_values' DESC");
    bool haveTable = false;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        auto text = [&](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), column));
            return std::string(t ? t : "");
        };
        const std::string type = text(0), name = text(1);
        if (!haveTable) {
            if (type != "table" || name != "wm_values") {
                Fail(path, "an SQLite database without the save store's table (wm_values), not a save store");
            }
            if (text(2) != ExpectedTableSql()) {
                Fail(path, "the table wm_values has a definition the game never wrote, not a save store");
            }
            haveTable = true;
        } else {
            Fail(path, "holds " + type + " '" + name + "', which a save store never has; not a save store");
        }
    }
    if (rc != SQLITE_DONE) {
        FailOpen(path, db, rc);
    }
    std::vector<std::string> problems = QueryTexts(path, db, "PRAGMA quick_check");
    if (problems.size() != 1 || problems.front() != "ok") {
        Fail(path, "damaged database, integrity check failed: " +
                       (problems.empty() ? std::string("no result") : problems.front()));
    }
    return false;
}

std::optional<uintmax_t> SizeIfPresent(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        Fail(path, "not a regular file");
    }
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Fail(path, "cannot be read (" + ec.message() + ")");
    }
    return size;
}

// Reads through the connection's own handle, never one of ours: closing a second descriptor of the file
// would drop the locks that other connections in this process hold on it.
std::string ReadThrough(const std::string& path, sqlite3* db, sqlite3_int64 length) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods) {
        Fail(path, "cannot be read");
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    int rc = file->pMethods->xRead(file, bytes.data(), static_cast<int>(length), 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) {
        Fail(path, "cannot be read (" + std::string(sqlite3_errstr(rc)) + ")");
    }
    return bytes;
}

// SQLite takes a file shorter than one page for an empty database, so a one-byte file would pass for a new
// save and be overwritten; the header is checked by hand first. `whole` says the file holds every page, with
// no log beside it to finish it.
void CheckHeader(const std::string& path, const std::string& head, uintmax_t size, bool whole) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (head.size() < kHeaderSize || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
        Fail(path, "not an SQLite database");
    }
    uint32_t pageSize = static_cast<uint32_t>(static_cast<uint8_t>(head[16])) << 8 |
                        static_cast<uint32_t>(static_cast<uint8_t>(head[17]));
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        Fail(path, "not an SQLite database (impossible page size)");
    }
    if (whole && (size < pageSize || size % pageSize != 0)) {
        Fail(path, "damaged database (the file ends inside a page)");
    }
}

// Removes the log and index files a refused file got from the connection that inspected it, so a refused
// file is left exactly as it was. Files that were there before are never touched.
class SideFiles {
public:
    explicit SideFiles(const std::string& path) : wal_(path + "-wal"), shm_(path + "-shm") {
        std::error_code ec;
        walExisted_ = std::filesystem::exists(wal_, ec) || ec;
        shmExisted_ = std::filesystem::exists(shm_, ec) || ec;
    }
    void Keep() { keep_ = true; }
    ~SideFiles() {
        if (keep_) {
            return;
        }
        std::error_code ec;
        if (!walExisted_ && std::filesystem::file_size(wal_, ec) == 0 && !ec) {
            std::filesystem::remove(wal_, ec);
        }
        if (!shmExisted_) {
            std::filesystem::remove(shm_, ec);
        }
    }
    SideFiles(const SideFiles&) = delete;
    SideFiles& operator=(const SideFiles&) = delete;

private:
    std::string wal_, shm_;
    bool walExisted_ = true, shmExisted_ = true;
    bool keep_ = false;
};

// Inspects an existing file without writing to it or beside it. Returns true if it holds no data yet.
bool ValidateExisting(const std::string& path) {
    const std::optional<uintmax_t> size = SizeIfPresent(path);
    const uintmax_t walSize = SizeIfPresent(path + "-wal").value_or(0);
    if (size.value_or(0) == 0 && walSize == 0) {
        return true;
    }
    std::error_code ec;
    const bool shmExists = std::filesystem::exists(path + "-shm", ec) || ec;
    // Opening reads nothing yet and makes no file beside this one; that waits for the first query.
    SideFiles sideFiles(path);
    DbHandle db = Open(path, SQLITE_OPEN_READONLY);
    if (walSize == 0 && !shmExists) {
        // Nobody has the file open and no log holds later writes: the main file is the whole store. Checking
        // a copy in memory keeps SQLite from making a log and an index beside a file that may be refused.
        // Saves are small, and this runs once per open.
        if (*size > static_cast<uintmax_t>(std::numeric_limits<int>::max())) {
            Fail(path, "too large to be a save store");
        }
        std::string bytes = ReadThrough(path, db.get(), static_cast<sqlite3_int64>(*size));
        db.reset();
        CheckHeader(path, bytes, bytes.size(), true);
        // The copy is read in rollback mode: the mode of the journal says nothing about the data.
        for (size_t at : {size_t{18}, size_t{19}}) {
            if (bytes[at] == 2) {
                bytes[at] = 1;
            }
        }
        DbHandle copy = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, ":memory:");
        int rc = sqlite3_deserialize(copy.get(), "main", reinterpret_cast<unsigned char*>(bytes.data()),
                                     static_cast<sqlite3_int64>(bytes.size()),
                                     static_cast<sqlite3_int64>(bytes.size()), SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK) {
            FailOpen(path, copy.get(), rc);
        }
        const bool fresh = CheckContent(path, copy.get());
        sideFiles.Keep();
        return fresh;
    }
    // A log is in use or left by a crash: only SQLite can read the store with it, over this read-only
    // connection, so that nothing (not even the journal mode) is written to a file we may refuse.
    if (size.value_or(0) > 0) {
        CheckHeader(path, ReadThrough(path, db.get(), kHeaderSize), *size, false);
    }
    const bool fresh = CheckContent(path, db.get());
    db.reset();
    sideFiles.Keep();
    return fresh;
}

class SqliteStore final : public KeyValueStore {
public:
    SqliteStore(std::string path, StoreAccess access) : path_(std::move(path)) {
        const bool fresh = ValidateExisting(path_);
        const bool mustWrite = access == StoreAccess::ReadWrite;
        // SQLite would quietly open a write-protected file read-only, and the game would fail at its first
        // save, in the middle of play.
        if (mustWrite && ::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) {
            Fail(path_, std::string("cannot be written (") + std::strerror(errno) + ")");
        }
        db_ = Open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (mustWrite && sqlite3_db_readonly(db_.get(), "main") == 1) {
            Fail(path_, "cannot be written (opened read-only)");
        }
        std::vector<std::string> mode = QueryTexts(path_, db_.get(), "PRAGMA journal_mode=WAL");
        if (mode.size() != 1 || sqlite3_stricmp(mode.front().c_str(), "wal") != 0) {
            Fail(path_, "cannot switch to write-ahead logging");
        }
        Exec(path_, db_.get(), "PRAGMA synchronous=NORMAL");
        if (fresh) {
            // One transaction, so a crash never leaves a table without the mark or the reverse.
            Exec(path_, db_.get(), "BEGIN IMMEDIATE");
            try {
                Exec(path_, db_.get(), kCreateTable);
                if (QueryInt(path_, db_.get(), "PRAGMA application_id") == 0) {
                    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId);
                    Exec(path_, db_.get(), mark.c_str());
                }
                Exec(path_, db_.get(), "COMMIT");
            } catch (...) {
                sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } else if (mustWrite) {
            ProbeWrite();
        }
        select_ = Prepare(path_, db_.get(), "SELECT type, value FROM wm_values WHERE key = ?1");
        selectAll_ = Prepare(path_, db_.get(), "SELECT key, type, value FROM wm_values ORDER BY key");
        upsert_ = Prepare(path_, db_.get(),
                          "INSERT OR REPLACE INTO wm_values (key, type, value) VALUES (?1, ?2, ?3)");
        delete_ = Prepare(path_, db_.get(), "DELETE FROM wm_values WHERE key = ?1");
    }

    ~SqliteStore() override {
        select_.reset();
        selectAll_.reset();
        upsert_.reset();
        delete_.reset();
        sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool HasKey(const std::string& key) const override { return Get(key).has_value(); }

    int32_t GetInt(const std::string& key, int32_t defaultValue) const override {
        return Typed(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue) const override {
        return Typed(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return Typed(key, defaultValue);
    }

    void SetInt(const std::string& key, int32_t value) override {
        Write(key, kTagInt, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
    }
    void SetFloat(const std::string& key, float value) override {
        const int64_t bits = std::bit_cast<uint32_t>(value);
        Write(key, kTagFloat, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, bits); });
    }
    void SetString(const std::string& key, const std::string& value) override {
        Write(key, kTagString, [&](sqlite3_stmt* s) {
            return sqlite3_bind_text64(s, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
        });
    }

    void DeleteKey(const std::string& key) override {
        std::lock_guard lock(mutex_);
        Reset guard{delete_.get()};
        Check(BindKey(delete_.get(), key), "delete");
        Check(sqlite3_step(delete_.get()), "delete", SQLITE_DONE);
    }

    std::map<std::string, StoreValue> All() const override {
        std::lock_guard lock(mutex_);
        Reset guard{selectAll_.get()};
        std::map<std::string, StoreValue> values;
        int rc;
        while ((rc = sqlite3_step(selectAll_.get())) == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(selectAll_.get(), 0));
            std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(selectAll_.get(), 0)));
            if (auto value = DecodeRow(selectAll_.get(), 1, 2)) {
                values.emplace(std::move(key), std::move(*value));
            }
        }
        Check(rc, "read", SQLITE_DONE);
        return values;
    }

    std::optional<StoreValue> Get(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        Reset guard{select_.get()};
        Check(BindKey(select_.get(), key), "read");
        int rc = sqlite3_step(select_.get());
        if (rc == SQLITE_DONE) {
            return std::nullopt;
        }
        Check(rc, "read", SQLITE_ROW);
        return DecodeRow(select_.get(), 0, 1);
    }

    void Checkpoint() override {
        std::lock_guard lock(mutex_);
        int rc = sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        // A reader in another process can hold the log open; the next checkpoint catches up.
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
            Check(rc, "checkpoint");
        }
    }

private:
    // A full disk or a log that cannot grow shows here, before play begins, rather than at the first save.
    // The commit rewrites the header with the value it already holds, so the store's content is unchanged.
    void ProbeWrite() {
        const int64_t version = QueryInt(path_, db_.get(), "PRAGMA user_version");
        const std::string rewrite = "PRAGMA user_version = " + std::to_string(version);
        char* message = nullptr;
        int rc = sqlite3_exec(db_.get(), rewrite.c_str(), nullptr, nullptr, &message);
        std::string what = message ? message : Describe(db_.get(), rc);
        sqlite3_free(message);
        if (rc != SQLITE_OK) {
            Fail(path_, "cannot be written (" + what + ")");
        }
    }

    // Leaves a shared statement ready for its next use, whichever way the call exits.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    };

    static int BindKey(sqlite3_stmt* stmt, const std::string& key) {
        return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    void Check(int rc, const char* action, int expected = SQLITE_OK) const {
        if (rc != expected) {
            Fail(path_, std::string(action) + " failed: " + Describe(db_.get(), rc));
        }
    }

    template <typename Bind> void Write(const std::string& key, ValueTag tag, Bind bindValue) {
        std::lock_guard lock(mutex_);
        Reset guard{upsert_.get()};
        Check(BindKey(upsert_.get(), key), "write");
        Check(sqlite3_bind_int(upsert_.get(), 2, tag), "write");
        Check(bindValue(upsert_.get()), "write");
        Check(sqlite3_step(upsert_.get()), "write", SQLITE_DONE);
    }

    template <typename T> T Typed(const std::string& key, const T& defaultValue) const {
        std::optional<StoreValue> value = Get(key);
        const T* held = value ? std::get_if<T>(&*value) : nullptr;
        return held ? *held : defaultValue;
    }

    // The table's CHECK keeps rows well-formed; anything else (a hand-edited file) reads as absent.
    static std::optional<StoreValue> DecodeRow(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
        const int tag = sqlite3_column_int(stmt, typeColumn);
        const int storage = sqlite3_column_type(stmt, valueColumn);
        if ((tag == kTagInt || tag == kTagFloat) && storage == SQLITE_INTEGER) {
            const int64_t raw = sqlite3_column_int64(stmt, valueColumn);
            if (tag == kTagInt && raw >= INT32_MIN && raw <= INT32_MAX) {
                return StoreValue(static_cast<int32_t>(raw));
            }
            if (tag == kTagFloat && raw >= 0 && raw <= UINT32_MAX) {
                return StoreValue(std::bit_cast<float>(static_cast<uint32_t>(raw)));
            }
            return std::nullopt;
        }
        if (tag == kTagString && storage == SQLITE_TEXT) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, valueColumn));
            return StoreValue(
                std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, valueColumn))));
        }
        return std::nullopt;
    }

    std::string path_;
    DbHandle db_;
    Statement select_;
    Statement selectAll_;
    Statement upsert_;
    Statement delete_;
    mutable std::mutex mutex_;
};

} // namespace

std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::string& path, StoreAccess access) {
    return std::make_unique<SqliteStore>(path, access);
}

} // namespace platform
