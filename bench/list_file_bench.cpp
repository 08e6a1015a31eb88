// Reads a list of 1,000,000 entries from disk, entry by entry, as a batch run would; beside it,
// the same file read line by line with std::getline, the plainest reader C++ has, to show
// what the list reader's rules (separators, quotes, blanks, 512-byte reads) cost.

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

// The list on disk for as long as one benchmark runs.
class ListOnDisk {
  public:
    ListOnDisk()
        : path_(std::filesystem::temp_directory_path() /
                ("picbatch-bench-" + std::to_string(getpid()))) {
        std::ofstream out(path_, std::ios::binary);
        for (int i = 0; i < entryCount; ++i) out << "PIC" << i << "\r\n";
    }
    ~ListOnDisk() { std::filesystem::remove(path_); }
    ListOnDisk(const ListOnDisk&) = delete;
    ListOnDisk& operator=(const ListOnDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

void readWholeList(benchmark::State& state) {
    const ListOnDisk list;
    doomtools::ListFile file;
    std::int64_t entries = 0;
    for (auto _ : state) {
        file.open("C:" + list.path().string());
        try {
            for (;;) {
                benchmark::DoNotOptimize(doomtools::readFileItem(file));
                ++entries;
            }
        } catch (const doomtools::RunError& error) {
            if (error.number() != doomtools::inputPastEndOfFile) state.SkipWithError("read failed");
        }
        file.close();
    }
    if (entries != entryCount * state.iterations()) state.SkipWithError("entries lost");
    state.SetItemsProcessed(entries);
}

void readLinesWithGetline(benchmark::State& state) {
    const ListOnDisk list;
    std::int64_t lines = 0;
    for (auto _ : state) {
        std::ifstream in(list.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            benchmark::DoNotOptimize(line);
            ++lines;
        }
    }
    if (lines != entryCount * state.iterations()) state.SkipWithError("lines lost");
    state.SetItemsProcessed(lines);
}

BENCHMARK(readWholeList)->Unit(benchmark::kMillisecond);
BENCHMARK(readLinesWithGetline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
