/*
 * Tests a typed key-value store, in memory and in an SQLite file, together with the base64 text
 * form of colours. A parameterised suite holds both stores to the same contract; the SQLite tests
 * then reopen, copy, share or restrict one file and read it back. Files that are not sound stores
 * are built by small makers and must be refused in both access modes without a byte changing.
 * Where a process has to die, be limited or look at locks from outside, a test forks a child that
 * reports through a pipe or its exit status.
 */
#include "platform/store/color_codec.h"
#include "platform/store/key_value_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::KeyValueStore;
using platform::StoreError;
using platform::StoreValue;

namespace {

using support::ReadBytes;

class TempDir : public support::TempDir {
public:
    TempDir() : support::TempDir("wm_store_test_") {}
};

// Replaces the whole file, byte for byte thanks to binary mode; the stream closes on return, so a
// store opened next sees it complete.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message is copied and the connection closed before the assertion, because a failing
    // ASSERT returns from here at once and would leave both behind.
    std::string what = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << what;
}

// Lets floats be compared by representation: == calls -0.0 and 0.0 equal and a NaN unequal to
// itself.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Keys a naive implementation would splice into SQL and break on.
const std::vector<std::string>& AwkwardKeys() {
    // Quotes, separators, wildcards, UTF-8 and the empty key; the explicit length 10 keeps the
    // zero byte that a plain literal would stop at.
    static const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "a;b",
        "x'); DROP TABLE wm_values; --",
        "' OR '1'='1",
        "",
        "tab\tnew\nline",
        std::string("nul\0inside", 10),
        "m\xc3\xa4hne \xe2\x9c\x93",
        "%_*?",
    };
    return keys;
}

// ---- Behaviour shared by every store ----

struct StoreFactory {
    // Also the suffix of the test names, so it must be unique and made of letters and digits.
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const std::string& path)> open;
};

class StoreContractTest : public ::testing::TestWithParam<StoreFactory> {
protected:
    void SetUp() override { store_ = GetParam().open(dir_.File("contract.db")); }

    // Declared before store_ and so destroyed after it: the store is gone while the folder object
    // still exists.
    TempDir dir_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_P(StoreContractTest, ReadsGiveStoredValueOnlyForMatchingType) {
    store_->SetInt("i", -7);
    store_->SetFloat("f", 2.5f);
    store_->SetString("s", "hay");

    EXPECT_EQ(store_->GetInt("i"), -7);
    EXPECT_EQ(store_->GetFloat("f"), 2.5f);
    EXPECT_EQ(store_->GetString("s"), "hay");

    // Cross-type and absent reads fall back to the built-in or the given default.
    for (const char* key : {"f", "s", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store_->GetInt(key), 0);
        EXPECT_EQ(store_->GetInt(key, 99), 99);
    }
    for (const char* key : {"i", "s", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store_->GetFloat(key), 0.0f);
        EXPECT_EQ(store_->GetFloat(key, -1.5f), -1.5f);
    }
    for (const char* key : {"i", "f", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store_->GetString(key), "");
        EXPECT_EQ(store_->GetString(key, "dflt"), "dflt");
    }
    EXPECT_EQ(store_->Get("i"), StoreValue(int32_t{-7}));
    EXPECT_EQ(store_->Get("absent"), std::nullopt);
}

TEST_P(StoreContractTest, SetOfAnotherTypeReplacesValueAndType) {
    store_->SetInt("k", 5);
    store_->SetString("k", "five");
    // The text is not parsed and the old 5 is gone, so the caller's default comes back.
    EXPECT_EQ(store_->GetInt("k", -1), -1);
    EXPECT_EQ(store_->GetString("k"), "five");
    store_->SetFloat("k", 5.0f);
    EXPECT_EQ(store_->GetString("k", "gone"), "gone");
    EXPECT_EQ(store_->Get("k"), StoreValue(5.0f));
    // A key has one value whatever its type; a store with a table per type could still hold three.
    EXPECT_EQ(store_->All().size(), 1u);
}

TEST_P(StoreContractTest, DeleteAndHasKey) {
    store_->SetInt("a", 1);
    store_->SetString("b", "");
    EXPECT_TRUE(store_->HasKey("a"));
    EXPECT_TRUE(store_->HasKey("b")) << "an empty string is still a value";
    EXPECT_FALSE(store_->HasKey("c"));

    store_->DeleteKey("a");
    store_->DeleteKey("never-there");
    EXPECT_FALSE(store_->HasKey("a"));
    EXPECT_EQ(store_->GetInt("a", 42), 42);
    EXPECT_TRUE(store_->HasKey("b"));
}

TEST_P(StoreContractTest, AllListsEveryKeyInOrder) {
    store_->SetString("zebra", "z");
    store_->SetInt("apple", 1);
    store_->SetFloat("mango", 0.5f);
    // The inserts come out of key order; the comparison covers order, values and types at once.
    std::map<std::string, StoreValue> expected = {
        {"apple", int32_t{1}}, {"mango", 0.5f}, {"zebra", std::string("z")}};
    EXPECT_EQ(store_->All(), expected);
}

TEST_P(StoreContractTest, AwkwardKeysAreKeptApart) {
    const auto& keys = AwkwardKeys();
    // A different number under each key, all written before any is read: two keys that collapsed
    // into one would show the later number for the earlier key.
    for (size_t i = 0; i < keys.size(); ++i) {
        store_->SetInt(keys[i], static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int32_t>(i)) << "key #" << i;
    }
    EXPECT_EQ(store_->All().size(), keys.size());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContractTest,
    ::testing::Values(StoreFactory{"Memory",
                                   [](const std::string&) -> std::unique_ptr<KeyValueStore> {
                                       return std::make_unique<platform::MemoryStore>();
                                   }},
                      StoreFactory{"Sqlite",
                                   [](const std::string& path) { return platform::OpenSqliteStore(path); }}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- The file-backed store ----

class SqliteStoreTest : public ::testing::Test {
protected:
    std::string Path() const { return dir_.File("save.db"); }
    TempDir dir_;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopenBitExactly) {
    // Values that a careless conversion would lose: the sign of zero, the smallest subnormal,
    // infinity and NaN payload bits. The literal 16777217 itself rounds to 16777216 as a float.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::bit_cast<float>(0x7fc01234u), // NaN with a payload
                                       16777217.0f};
    const std::string longText(100000, 'w');
    {
        // The block closes the store, so what is read below comes from the file and not from
        // memory.
        auto store = platform::OpenSqliteStore(Path());
        store->SetInt("min", std::numeric_limits<int32_t>::min());
        store->SetInt("max", std::numeric_limits<int32_t>::max());
        for (size_t i = 0; i < floats.size(); ++i) {
            store->SetFloat("f" + std::to_string(i), floats[i]);
        }
        store->SetString("nul", std::string("a\0b", 3));
        store->SetString("utf8", "\xe2\x9c\x93 m\xc3\xa4hne");
        store->SetString("long", longText);
        store->SetString("sql", "'); DELETE FROM wm_values; --");
        for (const auto& key : AwkwardKeys()) {
            store->SetString(key, "v:" + key);
        }
        store->SetInt("doomed", 1);
        store->DeleteKey("doomed");
    }
    auto store = platform::OpenSqliteStore(Path());
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < floats.size(); ++i) {
        auto value = store->Get("f" + std::to_string(i));
        ASSERT_TRUE(value && std::holds_alternative<float>(*value)) << i;
        EXPECT_EQ(Bits(std::get<float>(*value)), Bits(floats[i])) << i;
    }
    EXPECT_EQ(store->GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->GetString("utf8"), "\xe2\x9c\x93 m\xc3\xa4hne");
    EXPECT_EQ(store->GetString("long"), longText);
    EXPECT_EQ(store->GetString("sql"), "'); DELETE FROM wm_values; --");
    for (const auto& key : AwkwardKeys()) {
        EXPECT_EQ(store->GetString(key), "v:" + key);
    }
    EXPECT_FALSE(store->HasKey("doomed"));
    // Types survive too, not just the bits.
    EXPECT_EQ(store->GetFloat("min", 3.0f), 3.0f);
    EXPECT_EQ(store->GetInt("f0", 3), 3);
}

TEST_F(SqliteStoreTest, EmptyFileBecomesNewStore) {
    // No bytes at all counts as a new store, whereas a single byte is refused in the bad-file
    // cases below.
    WriteBytes(Path(), "");
    {
        auto store = platform::OpenSqliteStore(Path());
        EXPECT_TRUE(store->All().empty());
        store->SetInt("x", 3);
    }
    EXPECT_EQ(platform::OpenSqliteStore(Path())->GetInt("x"), 3);
}

TEST_F(SqliteStoreTest, CheckpointPutsEverythingInTheMainFile) {
    auto store = platform::OpenSqliteStore(Path());
    store->SetString("name", "Comet");
    store->SetInt("level", 12);
    store->Checkpoint();
    // SQLite keeps recent writes in the -wal file beside the database; after the checkpoint that
    // file may be gone or empty, but must hold nothing the main file lacks.
    ASSERT_TRUE(!fs::exists(Path() + "-wal") || fs::file_size(Path() + "-wal") == 0);

    // The main file alone, copied while the store is still open, must hold every write.
    const std::string copy = dir_.File("copy.db");
    WriteBytes(copy, ReadBytes(Path()));
    auto copied = platform::OpenSqliteStore(copy);
    EXPECT_EQ(copied->GetString("name"), "Comet");
    EXPECT_EQ(copied->GetInt("level"), 12);
}

TEST_F(SqliteStoreTest, TwoConnectionsSeeEachOthersWrites) {
    // The store command can run while the game holds the file open.
    auto game = platform::OpenSqliteStore(Path());
    auto tool = platform::OpenSqliteStore(Path());
    game->SetInt("coins", 10);
    EXPECT_EQ(tool->GetInt("coins"), 10);
    // The second round runs the other way, and game itself wrote the 10: a connection that cached
    // its values would answer 10 here.
    tool->SetInt("coins", 11);
    EXPECT_EQ(game->GetInt("coins"), 11);
}

// Checking a file on open must go through SQLite: a descriptor of our own, once closed, would drop the locks
// that every connection of this process holds on the file, and other processes could then fold and delete
// the log the game is writing. The lock looked for is SQLite's shared lock, on the bytes its file format
// reserves for it (from 2^30 + 2, 510 bytes).
TEST_F(SqliteStoreTest, OpeningAgainInTheSameProcessKeepsTheFirstConnectionsLock) {
    auto game = platform::OpenSqliteStore(Path());
    game->SetInt("level", 1);
    platform::OpenSqliteStore(Path(), platform::StoreAccess::Inspect).reset();
    platform::OpenSqliteStore(Path()).reset();
    // Taken before the fork, so the child can tell that the lock it finds belongs to this process.
    const pid_t parent = getpid();
    // F_GETLK never reports locks of the calling process, so the question has to come from another
    // one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A descriptor is fine here: this process has no connection whose locks it could drop.
        const int fd = open(Path().c_str(), O_RDONLY);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000002;
        probe.l_len = 510;
        // A write lock conflicts with a shared one. The kernel overwrites probe with the lock in
        // the way, or sets F_UNLCK when there is none; exit codes are 0 for held by the parent, 1
        // for not, 3 for a failed probe.
        if (fd < 0 || fcntl(fd, F_GETLK, &probe) != 0) {
            _exit(3);
        }
        _exit(probe.l_type != F_UNLCK && probe.l_pid == parent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the game's connection lost its lock (status " << status << ")";
    EXPECT_EQ(game->GetInt("level"), 1);
}

// A writer killed at an arbitrary point must leave a sound file holding every write that returned.
TEST_F(SqliteStoreTest, KilledWriterKeepsEveryCommittedWrite) {
    // Far more writes than can finish before the kill, so the writer dies mid-stream.
    constexpr int32_t kStreamLength = 10'000'000;
    constexpr size_t kKillAfter = 1500;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the writes and the report: no test machinery, no exit handlers.
        close(fds[0]);
        try {
            auto store = platform::OpenSqliteStore(Path());
            for (int32_t i = 0; i < kStreamLength; ++i) {
                // The index is reported after SetInt returns, so each number in the pipe stands
                // for a finished write; a kill between the two leaves a write unreported, never a
                // report without its write.
                store->SetInt("k" + std::to_string(i), i);
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                    _exit(3);
                }
            }
        } catch (...) {
            // An exception leaving the child would carry on into the copy of the test runner in
            // this process.
            _exit(2);
        }
        _exit(0);
    }
    // While the parent holds a write end, read would never see the end of the pipe after the child
    // dies.
    close(fds[1]);

    std::vector<int32_t> reported;
    std::string pending;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        // A read may end inside a number: of 10 pending bytes, 10 / 4 * 4 = 8 are decoded and 2
        // wait for the next read.
        size_t whole = pending.size() / sizeof(int32_t) * sizeof(int32_t);
        for (size_t at = 0; at < whole; at += sizeof(int32_t)) {
            int32_t index;
            std::memcpy(&index, pending.data() + at, sizeof index);
            reported.push_back(index);
        }
        pending.erase(0, whole);
        if (!killed && reported.size() >= kKillAfter) {
            // The loop goes on reading afterwards, because reports already in the pipe are
            // promises to check as well.
            kill(child, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer must die mid-stream (exit status " << status << ")";
    ASSERT_GE(reported.size(), kKillAfter);

    // Opening lets SQLite recover the log the dead writer left, and the store stays open while a
    // second, read-only connection checks the file.
    auto store = platform::OpenSqliteStore(Path());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    // integrity_check answers a sound file with a single row, ok; its text belongs to the
    // statement and is compared before finalize.
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    for (size_t i = 0; i < reported.size(); ++i) {
        // Reports must be 0, 1, 2 and so on. The default -1 matters for k0, whose real value 0 is
        // also the built-in default.
        ASSERT_EQ(reported[i], static_cast<int32_t>(i));
        ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), static_cast<int32_t>(i)) << "lost k" << i;
    }
}

// A save that cannot take writes is refused when it is opened for play, not at the game's first save in the
// middle of play; a tool that only reads it still can. A file-size limit stands in for a full disk (it binds
// root too); a connection kept open holds the log and its index, so reading needs no new room.
TEST_F(SqliteStoreTest, UnwritableSaveIsRefusedAtOpenAndStillReadable) {
    {
        auto store = platform::OpenSqliteStore(Path());
        store->SetString("name", "Comet");
    }
    const std::string before = ReadBytes(Path());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The size limit and the ignored signal affect a whole process, so they are set in a child and
    // end with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string report;
        try {
            auto keeper = platform::OpenSqliteStore(Path(), platform::StoreAccess::Inspect);
            // By default this signal kills a process that outgrows the limit; ignored, the write
            // fails with an error the store can report.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(3);
            }
            try {
                platform::OpenSqliteStore(Path());
                report = "opened for play";
            } catch (const StoreError& e) {
                report = e.what();
            }
            // Runs under the same limit, so Inspect is shown to work without room to grow; the
            // newline parts the name from the message.
            report +=
                "\n" + platform::OpenSqliteStore(Path(), platform::StoreAccess::Inspect)->GetString("name");
        } catch (const std::exception& e) {
            report = std::string("unexpected: ") + e.what();
        }
        ssize_t written = write(fds[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
    }
    close(fds[1]);
    std::string report;
    char buffer[1024];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(report.find(Path()), std::string::npos) << report;
    EXPECT_NE(report.find("cannot be written"), std::string::npos) << report;
    EXPECT_NE(report.find("\nComet"), std::string::npos) << report;
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(SqliteStoreTest, WriteProtectedSaveIsRefusedForPlay) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not stop root";
    }
    platform::OpenSqliteStore(Path())->SetInt("level", 3);
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read);
    try {
        platform::OpenSqliteStore(Path());
        ADD_FAILURE() << "opened a write-protected save for play";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be written"), std::string::npos) << e.what();
    }
    EXPECT_EQ(platform::OpenSqliteStore(Path(), platform::StoreAccess::Inspect)->GetInt("level"), 3);
}

// ---- Files that are not ours ----

struct BadFileCase {
    const char* name;
    // Must leave a file with at least one byte at path; the test stops otherwise.
    std::function<void(const std::string& path)> make;
    const char* expectedWords; // besides the path
};

void MakeDamagedStore(const std::string& path) {
    {
        auto store = platform::OpenSqliteStore(path);
        // 400 values of 200 bytes are 80,000 bytes, some 20 pages of 4096, enough for pages past
        // the second to exist.
        for (int i = 0; i < 400; ++i) {
            store->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
        }
    }
    // Scribble over the middle of the table's pages, leaving the header and schema page intact.
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // Starts at byte 8192, the third page, and overwrites the first 64 bytes of each page, where
    // SQLite keeps the header of a b-tree page.
    for (size_t at = 2 * 4096; at < bytes.size(); at += 4096) {
        for (size_t j = 0; j < 64; ++j) {
            bytes[at + j] = static_cast<char>(0xA5);
        }
    }
    WriteBytes(path, bytes);
}

// A save store as the game leaves it, then changed by `edit` over a plain connection.
void MakeStoreThenEdit(const std::string& path, const std::string& sql) {
    {
        auto store = platform::OpenSqliteStore(path);
        store->SetString("00AnimalName", "Comet");
    }
    RawExec(path, sql);
}

void FlipByteOf(const std::string& path, const std::string& needle, char replacement) {
    std::string bytes = ReadBytes(path);
    const size_t at = bytes.find(needle);
    ASSERT_NE(at, std::string::npos) << needle;
    // Changes the last byte of the first match in place, so the file keeps its length and layout.
    // A needle not found ends this helper but not the test that called it.
    bytes[at + needle.size() - 1] = replacement;
    WriteBytes(path, bytes);
}

std::vector<std::string> FolderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so listings are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTest, IsRefusedByNameAndLeftUntouched) {
    TempDir dir;
    // The quote in the name must survive whatever the store does with the path, and the path must
    // come back intact in the message.
    const std::string path = dir.File("slot'1.db");
    GetParam().make(path);
    const std::string before = ReadBytes(path);
    ASSERT_FALSE(before.empty());
    const std::vector<std::string> listing = FolderListing(dir.path());

    // Both modes meet the same file in turn, so anything the first attempt altered or left behind
    // would also show in the second.
    for (auto access : {platform::StoreAccess::ReadWrite, platform::StoreAccess::Inspect}) {
        try {
            platform::OpenSqliteStore(path, access);
            ADD_FAILURE() << "opened a file that is not a store";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(GetParam().expectedWords), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(FolderListing(dir.path()), listing) << "nothing may appear beside a refused file";
    }
}

const BadFileCase kBadFiles[] = {
    {"Garbage",
     [](const std::string& path) {
         std::string bytes;
         for (int i = 0; i < 10000; ++i) {
             bytes.push_back(static_cast<char>((i * 131 + 7) % 251));
         }
         WriteBytes(path, bytes);
     },
     "not an SQLite database"},
    {"TextFile", [](const std::string& path) { WriteBytes(path, "{\"coins\": 3}\n"); },
     "not an SQLite database"},
    {"ForeignDatabase",
     [](const std::string& path) {
         RawExec(path,
                 "CREATE TABLE horses (name TEXT, speed REAL); INSERT INTO horses VALUES ('Comet', 9.5);");
     },
     "not a save store"},
    {"ForeignTableOfSameName",
     [](const std::string& path) {
         RawExec(path, "CREATE TABLE wm_values (key TEXT PRIMARY KEY, blob BLOB);");
     },
     "not a save store"},
    {"OtherApplicationsMark",
     [](const std::string& path) {
         // A table with the expected name, in a database marked with a different application_id:
         // the refusal must name the mark.
         RawExec(path, "PRAGMA application_id = 1234; CREATE TABLE wm_values (key TEXT PRIMARY KEY NOT NULL, "
                       "type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;");
     },
     "another application"},
    {"DamagedStore", MakeDamagedStore, "damaged"},
    {"OneByte", [](const std::string& path) { WriteBytes(path, "x"); }, "not an SQLite database"},
    {"HeaderOnly",
     [](const std::string& path) {
         MakeStoreThenEdit(path, "SELECT 1");
         // SQLite's file header is 100 bytes long, so the file still starts like a database but
         // has no complete page.
         WriteBytes(path, ReadBytes(path).substr(0, 100));
     },
     "damaged"},
    {"FirstPageOfASave",
     [](const std::string& path) {
         MakeDamagedStore(path);
         // The first page is whole, but the pages that held the values are cut off.
         WriteBytes(path, ReadBytes(path).substr(0, 4096));
     },
     "damaged"},
    {"AlteredCheckClause",
     [](const std::string& path) {
         MakeStoreThenEdit(path, "SELECT 1");
         // 4294967295 becomes 4294967294 in the stored table text: SQLite can still read it, and
         // only comparing the definition tells.
         FlipByteOf(path, "4294967295", '4');
     },
     "definition"},
    {"ForeignTrigger",
     [](const std::string& path) {
         // Left in rollback mode, so opening it for play would rewrite its header.
         MakeStoreThenEdit(path, "PRAGMA journal_mode=DELETE; CREATE TRIGGER spy AFTER INSERT ON wm_values "
                                 "BEGIN SELECT 1; END;");
     },
     "trigger 'spy'"},
    {"ForeignIndex",
     [](const std::string& path) { MakeStoreThenEdit(path, "CREATE INDEX by_type ON wm_values (type);"); },
     "index 'by_type'"},
};

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SqliteStoreOpen, UnusablePathsThrowStoreError) {
    TempDir dir;
    const std::string missingDir = dir.File("no/such/dir/save.db");
    EXPECT_THROW(platform::OpenSqliteStore(missingDir), StoreError);
    EXPECT_FALSE(fs::exists(missingDir));

    const std::string folder = dir.File("folder");
    fs::create_directory(folder);
    EXPECT_THROW(platform::OpenSqliteStore(folder), StoreError);
}

// ---- Colour codec ----

TEST(ColorCodec, OpaqueWhiteHasItsKnownSpelling) {
    // 17 bytes, a zero tag and four little-endian floats, make 24 characters with one pad. 1.0f is
    // 00 00 80 3f, so the text starts with AAAA for the tag and two zeros, then gD8A.
    EXPECT_EQ(platform::EncodeColor({1.0f, 1.0f, 1.0f, 1.0f}), "AAAAgD8AAIA/AACAPwAAgD8=");
    EXPECT_EQ(platform::DecodeColor("AAAAgD8AAIA/AACAPwAAgD8="), platform::kOpaqueWhite);
}

TEST(ColorCodec, RoundTripsBitExactly) {
    // Out-of-range, subnormal and negative-zero channels must come back as they were, neither
    // clamped nor normalised.
    const platform::StoredColor colors[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.545f, 0.27f, 0.075f, 1.0f},
        {0.1f, 0.2f, 0.3f, 0.4f},
        {-0.0f, 1e-40f, 3.4e38f, 0.5f},
    };
    for (const auto& c : colors) {
        const std::string text = platform::EncodeColor(c);
        EXPECT_EQ(text.size(), 24u);
        const platform::StoredColor back = platform::DecodeColor(text);
        EXPECT_EQ(Bits(back.r), Bits(c.r)) << text;
        EXPECT_EQ(Bits(back.g), Bits(c.g)) << text;
        EXPECT_EQ(Bits(back.b), Bits(c.b)) << text;
        EXPECT_EQ(Bits(back.a), Bits(c.a)) << text;
    }
    // Channel order and byte order are fixed: red 0.5 alone.
    EXPECT_EQ(platform::EncodeColor({0.5f, 0.0f, 0.0f, 0.0f}), "AAAAAD8AAAAAAAAAAAAAAAA=");
}

std::string FloatListPayload(uint8_t tag, std::initializer_list<float> floats) {
    std::string bytes(1, static_cast<char>(tag));
    for (float f : floats) {
        uint32_t bits = Bits(f);
        // Lowest byte first on any host: 0.5f, 0x3f000000, is appended as 00 00 00 3f.
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
        }
    }
    return platform::EncodeBase64(bytes);
}

TEST(ColorCodec, MalformedTextReadsOpaqueWhite) {
    const std::string valid = platform::EncodeColor({0.25f, 0.5f, 0.75f, 1.0f});
    // Eighteen zero bytes also encode to 24 characters, so that case is caught by the decoded
    // length, which must be 1 + 4n; three floats satisfy that and fail for lack of a fourth.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not base64", "not a colour!"},
        {"bad character", "AAAAgD8AAIA/AACAPwAAgD8*"},
        {"missing padding", valid.substr(0, valid.size() - 1)},
        {"padding in the middle", "AA=AgD8AAIA/AACAPwAAgD8="},
        {"whitespace", " " + valid.substr(1)},
        {"length not 1 + 4n", platform::EncodeBase64(std::string(18, '\0'))},
        {"tag only", platform::EncodeBase64(std::string(1, '\0'))},
        {"tag 1", FloatListPayload(1, {0.25f, 0.5f, 0.75f, 1.0f})},
        {"three floats", FloatListPayload(0, {0.25f, 0.5f, 0.75f})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DecodeColor(c.text), platform::kOpaqueWhite) << c.why << ": " << c.text;
    }
}

TEST(ColorCodec, ExtraFloatsAreIgnored) {
    const platform::StoredColor expected{0.25f, 0.5f, 0.75f, 0.125f};
    // Four floats are required and the rest skipped: 21 and 29 bytes both satisfy 1 + 4n.
    EXPECT_EQ(platform::DecodeColor(FloatListPayload(0, {0.25f, 0.5f, 0.75f, 0.125f, 9.0f})), expected);
    EXPECT_EQ(platform::DecodeColor(FloatListPayload(0, {0.25f, 0.5f, 0.75f, 0.125f, 9.0f, 8.0f, 7.0f})),
              expected);
}

TEST(Base64, MatchesKnownVectorsBothWays) {
    // The three possible remainders give two, one or no pads; the last row covers the / character
    // and a zero byte in the data.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(platform::EncodeBase64(bytes), text);
        EXPECT_EQ(platform::DecodeBase64(text), bytes) << text;
    }
}

TEST(Base64, RejectsNonCanonicalText) {
    // Zh== would decode to f just as Zg== does if its unused low bits were ignored, and Zm9=
    // likewise repeats Zm8=. Refusing them leaves one spelling for each byte string.
    for (const char* text :
         {"Zg=", "Zg", "Z===", "====", "Zh==", "Zm9=", "Zm9v\n", "Zm-v", "Zm9v====", "Zg==Zg=="}) {
        EXPECT_EQ(platform::DecodeBase64(text), std::nullopt) << text;
    }
}

} // namespace
