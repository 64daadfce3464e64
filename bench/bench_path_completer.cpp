// PathCompleter::complete on a folder of 50,000 entries and on one of 500,
// as the go-to panel calls it on every keystroke (limit 60). The folders mix
// files and subfolders, numbered and non-ASCII names and a few links.

#include "MarrowfenKit/PathCompleter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"

namespace {

struct Folders {
    TestSupport::TempDir dir;
    std::string big = dir.path() + "/big";
    std::string small = dir.path() + "/small";

    Folders() {
        fill(big, 50000);
        fill(small, 500);
    }

    static void fill(const std::string& folder, int count) {
        ::mkdir(folder.c_str(), 0755);
        ::mkdir((folder + "/target").c_str(), 0755);
        for (int i = 0; i < count; ++i) {
            std::string name;
            switch (i % 10) {
            case 0:
                name = "Résumé " + std::to_string(i) + ".pdf";
                break;
            case 1:
                name = "写真 " + std::to_string(i) + ".png";
                break;
            case 2:
                name = "Report " + std::to_string(i) + " (final).docx";
                break;
            case 3:
                name = "Folder " + std::to_string(i);
                break;
            default:
                name = "IMG_" + std::to_string(10000 + i) + ".jpg";
                break;
            }
            const std::string path = folder + "/" + name;
            if (i % 10 == 3) {
                ::mkdir(path.c_str(), 0755);
            } else if (i % 100 == 5) {
                if (::symlink("target", path.c_str()) != 0) std::abort();
            } else {
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) std::abort();
                ::close(fd);
            }
        }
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
