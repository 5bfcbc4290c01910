/*
 * Answers the store interface from an ordered map in memory. The three typed getters share one
 * lookup, Read, whose type argument decides which alternative of the variant counts as a match.
 * The setters replace the whole value, so a key takes the type last written to it.
 */
#include "platform/store/key_value_store.h"

namespace platform {

namespace {

template <typename T>
T Read(const std::map<std::string, StoreValue>& values, const std::string& key, const T& defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) {
        return defaultValue;
    }
    // get_if gives null on another type, where std::get would throw.
    const T* held = std::get_if<T>(&it->second);
    return held ? *held : defaultValue;
}

} // namespace

bool MemoryStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}

int32_t MemoryStore::GetInt(const std::string& key, int32_t defaultValue) const {
    return Read(values_, key, defaultValue);
}

float MemoryStore::GetFloat(const std::string& key, float defaultValue) const {
    return Read(values_, key, defaultValue);
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Read(values_, key, defaultValue);
}

void MemoryStore::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
}

void MemoryStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void MemoryStore::DeleteKey(const std::string& key) {
    // Erasing an absent key does nothing, so callers need not check first.
    values_.erase(key);
}

std::optional<StoreValue> MemoryStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace platform
