// The save store on a real file: every write is its own commit, as the game asks, so the cost of one
// SetInt is the cost the game pays for each change of saved state. Reads come from the same file.

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/store/key_value_store.h"

namespace {

std::string TempStorePath(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("wm_store_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
    return path.string();
}

void BM_StoreSetInt(benchmark::State& state) {
    auto store = platform::OpenSqliteStore(TempStorePath("set.db"));
    int i = 0;
    for (auto _ : state) {
        store->SetInt("0" + std::to_string(i % 6) + "WolfExperience", i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreGetInt(benchmark::State& state) {
    auto store = platform::OpenSqliteStore(TempStorePath("get.db"));
    for (int k = 0; k < 500; ++k)
        store->SetInt("key" + std::to_string(k), k);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt("key" + std::to_string(i % 500)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreOpen(benchmark::State& state) {
    std::string path = TempStorePath("open.db");
    {
        auto store = platform::OpenSqliteStore(path);
        for (int k = 0; k < 300; ++k)
            store->SetInt("key" + std::to_string(k), k);
    }
    for (auto _ : state) {
        auto store = platform::OpenSqliteStore(path); // validation of an existing save included
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_StoreOpen);

} // namespace

BENCHMARK_MAIN();
