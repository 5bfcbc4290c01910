#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace platform {

// A value as it sits in the store. Types never convert: reading an int key as a float gives the default.
using StoreValue = std::variant<int32_t, float, std::string>;

// The one persistent store: typed values by key. Every write is durable once the call returns.
// Reading an absent key, or a key holding another type, gives 0, 0.0 or "" (or the given default).
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    // Every key with its typed value, ordered by key (for dumps and tests).
    virtual std::map<std::string, StoreValue> All() const = 0;
    virtual std::optional<StoreValue> Get(const std::string& key) const = 0;

    // Folds the write-ahead log into the main file (on slot change and quit). No-op where meaningless.
    virtual void Checkpoint() {}
};

// A file that cannot be opened as a store, or a write or checkpoint that failed; the message names the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// For unit tests of game logic.
class MemoryStore final : public KeyValueStore {
public:
    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::map<std::string, StoreValue> All() const override { return values_; }
    std::optional<StoreValue> Get(const std::string& key) const override;

private:
    std::map<std::string, StoreValue> values_;
};

// Whether opening must prove the file can take writes (the game) or only read it (inspection tools, which
// must work on a write-protected copy).
enum class StoreAccess { ReadWrite, Inspect };

// SQLite in one file: WAL journal, synchronous=NORMAL, prepared statements, one commit per write.
// Opening creates the file if it is absent; a file that is not a valid store throws StoreError naming the
// path, and is left exactly as it was, with nothing added beside it. With ReadWrite, a store that cannot be
// written (write-protected, no room for its log) throws StoreError at open.
std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::string& path,
                                               StoreAccess access = StoreAccess::ReadWrite);

} // namespace platform
