// Moving N items that share one name into one folder: each gets a free
// name, so the cost per item must not grow with N (the report's BigO line
// should read N, not N^2).

#include "MarrowfenKit/FileMover.h"
#include "Platform/FileSystem.h"

#include <benchmark/benchmark.h>
#include <memory>

#include "TempDir.h"

namespace {

void MoveItemsSharingOneName(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::unique_ptr<TestSupport::TempDir> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.reset();  // the previous round's files go away untimed
        tree = std::make_unique<TestSupport::TempDir>();
        const auto& dir = *tree;
        auto dest = dir.folder("dest");
        std::vector<Platform::FileURL> items;
        items.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) items.push_back(dir.file("s" + std::to_string(i) + "/same.txt", "x"));
        state.ResumeTiming();

        auto moves = MarrowfenKit::FileMover::move(items, dest);
        benchmark::DoNotOptimize(moves);
    }
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(MoveItemsSharingOneName)->RangeMultiplier(2)->Range(250, 2000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
