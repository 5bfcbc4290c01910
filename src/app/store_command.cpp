/*
 * Carries out one store action from the command line on an SQLite key-value file. RunStoreCommand
 * wraps Dispatch, which matches the action word together with the argument count and passes on to
 * a handler; the handler opens the store, does its work and returns an exit code. Results go to
 * `out` and problems to `err`, so printed values can be piped. Handlers let exceptions escape, and
 * RunStoreCommand turns them into a message and exit code 1.
 */
#include "app/store_command.h"

#include "platform/float_json.h"
#include "platform/store/key_value_store.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace app {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: wildmane store get FILE KEY\n"
                               "       wildmane store set FILE KEY int|float|string VALUE\n"
                               "       wildmane store delete FILE KEY\n"
                               "       wildmane store dump FILE\n";

int Usage(std::ostream& err, const std::string& problem) {
    err << "wildmane store: " << problem << "\n" << kUsage;
    return kExitUsage;
}

// A new alternative in StoreValue needs a branch here, in ToText and in Set: the closing std::get
// throws for anything but a string.
nlohmann::json ToJson(const platform::StoreValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
        return *i;
    }
    // Storing the float directly would widen it to double, and 0.1f would then print as
    // 0.10000000149011612.
    if (const auto* f = std::get_if<float>(&value)) {
        return platform::FloatToJson(*f);
    }
    return std::get<std::string>(value);
}

std::string ToText(const platform::StoreValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
        return std::to_string(*i);
    }
    if (const auto* f = std::get_if<float>(&value)) {
        return platform::ShortestFloatText(*f);
    }
    return std::get<std::string>(value);
}

// from_chars stops at the first character it can't use, so ptr must reach the end: "12x" yields 12
// with ptr at 'x' and is refused. Overflow is reported through ec, as for "2147483648" read as
// int32_t.
template <typename T> std::optional<T> ParseWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// get, delete and dump must not conjure an empty store out of a mistyped path.
bool RequireExisting(const std::string& path, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        return true;
    }
    // exists returns false for a missing file and for a failed lookup, such as a directory that
    // may not be searched; only the second sets ec.
    if (ec) {
        err << "wildmane store: cannot access '" << path << "': " << ec.message() << "\n";
    } else {
        err << "wildmane store: no such file '" << path << "'\n";
    }
    return false;
}

int Get(const std::string& path, const std::string& key, std::ostream& out, std::ostream& err) {
    if (!RequireExisting(path, err)) {
        return kExitFailure;
    }
    auto store = platform::OpenSqliteStore(path, platform::StoreAccess::Inspect);
    std::optional<platform::StoreValue> value = store->Get(key);
    if (!value) {
        err << "wildmane store: no key '" << key << "' in '" << path << "'\n";
        return kExitFailure;
    }
    out << ToText(*value) << "\n";
    return 0;
}

// Relies on Dispatch having checked for exactly five words, args[0] being the action itself.
// Unlike the other actions it doesn't call RequireExisting, so a missing file isn't refused here.
int Set(const std::vector<std::string>& args, std::ostream& err) {
    const std::string& path = args[1];
    const std::string& key = args[2];
    const std::string& type = args[3];
    const std::string& text = args[4];
    // Parse before opening, so a bad value never creates or touches the file.
    platform::StoreValue value;
    if (type == "int") {
        auto parsed = ParseWhole<int32_t>(text);
        if (!parsed) {
            err << "wildmane store: '" << text
                << "' is not a whole number between -2147483648 and 2147483647\n";
            return kExitUsage;
        }
        value = *parsed;
    } else if (type == "float") {
        auto parsed = ParseWhole<float>(text);
        // from_chars accepts "inf" and "nan", hence the finiteness test; "1e39" has already failed
        // in ParseWhole as out of range.
        if (!parsed || !std::isfinite(*parsed)) {
            err << "wildmane store: '" << text
                << "' is not a finite number within the range of a 32-bit float\n";
            return kExitUsage;
        }
        value = *parsed;
    } else if (type == "string") {
        value = text;
    } else {
        return Usage(err, "unknown type '" + type + "' (expected int, float or string)");
    }
    auto store = platform::OpenSqliteStore(path);
    // The variant now carries the chosen type: "5" given as int goes to SetInt, given as float to
    // SetFloat.
    if (const auto* i = std::get_if<int32_t>(&value)) {
        store->SetInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        store->SetFloat(key, *f);
    } else {
        store->SetString(key, std::get<std::string>(value));
    }
    return 0;
}

int Delete(const std::string& path, const std::string& key, std::ostream& err) {
    if (!RequireExisting(path, err)) {
        return kExitFailure;
    }
    auto store = platform::OpenSqliteStore(path);
    // An absent key is reported as a failure, so the caller can tell a mistyped key from a real
    // deletion.
    if (!store->HasKey(key)) {
        err << "wildmane store: no key '" << key << "' in '" << path << "'\n";
        return kExitFailure;
    }
    store->DeleteKey(key);
    return 0;
}

int Dump(const std::string& path, std::ostream& out, std::ostream& err) {
    if (!RequireExisting(path, err)) {
        return kExitFailure;
    }
    auto store = platform::OpenSqliteStore(path, platform::StoreAccess::Inspect);
    // An explicit object makes an empty store print {}, where a default json value would print
    // null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : store->All()) {
        object[key] = ToJson(value);
    }
    // Saved strings are not guaranteed UTF-8; replacing bad bytes beats refusing the whole dump.
    out << object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return Usage(err, "missing action");
    }
    const std::string& action = args[0];
    if (action == "help" || action == "--help" || action == "-h") {
        out << kUsage;
        return 0;
    }
    if (action == "get" && args.size() == 3) {
        return Get(args[1], args[2], out, err);
    }
    if (action == "set" && args.size() == 5) {
        return Set(args, err);
    }
    if (action == "delete" && args.size() == 3) {
        return Delete(args[1], args[2], err);
    }
    if (action == "dump" && args.size() == 2) {
        return Dump(args[1], out, err);
    }
    // Reached by a known action only when its word count didn't match above, as in `get FILE`
    // without a key.
    if (action == "get" || action == "set" || action == "delete" || action == "dump") {
        return Usage(err, "wrong number of arguments for '" + action + "'");
    }
    return Usage(err, "unknown action '" + action + "'");
}

} // namespace

int RunStoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Dispatch(args, out, err);
    } catch (const platform::StoreError& e) {
        err << "wildmane store: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "wildmane store: unexpected error: " << e.what() << "\n";
    } catch (...) {
        err << "wildmane store: unexpected error\n";
    }
    return kExitFailure;
}

} // namespace app
