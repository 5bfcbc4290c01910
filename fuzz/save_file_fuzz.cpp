// libFuzzer target: any bytes as a save file. Opening either refuses the file by its path and leaves it
// exactly as it was, or gives a store whose every value reads back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/store/key_value_store.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& Path() {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "wm-save-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        return dir + "/save.db";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = Path();
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        auto store = platform::OpenSqliteStore(path);
        for (const auto& [key, value] : store->All()) {
            std::optional<platform::StoreValue> again = store->Get(key);
            // Floats bit for bit: a stored NaN must read back as the same NaN.
            const float* a = again ? std::get_if<float>(&*again) : nullptr;
            const float* b = std::get_if<float>(&value);
            if (a && b ? std::memcmp(a, b, sizeof(float)) != 0 : again != value)
                std::abort();
        }
    } catch (const platform::StoreError& e) {
        if (std::string(e.what()).find(path) == std::string::npos || Read(path) != bytes)
            std::abort();
    }
    return 0;
}
