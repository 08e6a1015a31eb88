// Reads a list of 1,000,000 entries from disk, entry by entry, as a batch run would.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/run_error.hpp"
#include "dosfs/list_file.hpp"
#include "dosfs/read_file_item.hpp"

namespace {

constexpr int entryCount = 1'000'000;

std::filesystem::path writeList() {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("picbatch-bench-" + std::to_string(getpid()));
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < entryCount; ++i) out << "PIC" << i << "\r\n";
    return path;
}

void readWholeList(benchmark::State& state) {
    const std::filesystem::path path = writeList();
    picbatch::ListFile list;
    std::int64_t entries = 0;
    for (auto _ : state) {
        list.open("C:" + path.string());
        try {
            for (;;) {
                benchmark::DoNotOptimize(picbatch::readFileItem(list));
                ++entries;
            }
        } catch (const picbatch::RunError& error) {
            if (error.number() != picbatch::inputPastEndOfFile) state.SkipWithError("read failed");
        }
        list.close();
    }
    if (entries != entryCount * state.iterations()) state.SkipWithError("entries lost");
    state.SetItemsProcessed(entries);
    std::filesystem::remove(path);
}

BENCHMARK(readWholeList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
