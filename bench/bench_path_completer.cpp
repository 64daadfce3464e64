// PathCompleter::complete on a folder of 50,000 entries and on one of 500,
// as the go-to panel calls it on every keystroke (limit 60). The folders mix
// files and subfolders, numbered and non-ASCII names and a few links.

#include "MarrowfenKit/PathCompleter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "MixedFolder.h"
#include "TempDir.h"

namespace {

struct Folders {
    TestSupport::TempDir dir;
    std::string big = dir.path() + "/big";
    std::string small = dir.path() + "/small";

    Folders() {
        fillMixedFolder(big, 50000);
        fillMixedFolder(small, 500);
    }
};

const Folders& folders() {
    static const auto made = std::make_unique<Folders>();
    return *made;
}

void complete(benchmark::State& state, bool big, const char* typedPrefix) {
    const std::string text = (big ? folders().big : folders().small) + "/" + typedPrefix;
    const MarrowfenKit::PathCompleter completer("/root", 60);
    std::size_t matches = 0;
    for (auto _ : state) {
        auto result = completer.complete(text, std::nullopt);
        matches = result.matches.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

}  // namespace

BENCHMARK_CAPTURE(complete, entries50000_all, true, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(complete, entries50000_IMG_1, true, "IMG_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(complete, entries50000_res, true, "res")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(complete, entries50000_none, true, "zzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(complete, entries500_all, false, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(complete, entries500_IMG_1, false, "IMG_1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(complete, entries500_res, false, "res")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
