// FolderSize::measure against `du -s -l` (which, like measure, counts every
// hard link) on the same trees, warm cache, in one run; prints the ratio of
// the median wall times.
//
//   bench_folder_size --make-tree DIR      builds the generated tree
//                                          (200,000 files in 20,000 folders)
//   bench_folder_size DIR... [--benchmark_* flags]
//   bench_folder_size --measure DIR        one measurement: prints its
//                                          milliseconds and the totals
//   bench_folder_size --totals DIR         the totals on every core and on
//                                          one thread, and whether they agree
//
// bench/size_and_completion runs the first two; bench/folder_size_peers
// runs the last two against gdu and du.

#include "MarrowfenKit/FolderSize.h"
#include "Platform/DirectoryWalk.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// 20 top folders of 999 subfolders each (20,000 folders), 10 small files in
// every folder (200,000 files), sizes from 0 to 4 KB.
int makeTree(const std::string& root) {
    if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return std::perror(root.c_str()), 1;
    std::string contents(4096, 'x');
    long files = 0, folders = 0;
    auto fill = [&](const std::string& folder) {
        for (int f = 0; f < 10; ++f) {
            std::string path = folder + "/file-" + std::to_string(f) + ".dat";
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) continue;  // already there from an earlier run
            std::size_t size = static_cast<std::size_t>((files * 7919) % 4097);
            if (::write(fd, contents.data(), size) != static_cast<ssize_t>(size)) std::perror(path.c_str());
            ::close(fd);
            ++files;
        }
    };
    for (int top = 0; top < 20; ++top) {
        std::string topPath = root + "/top-" + std::to_string(top);
        ::mkdir(topPath.c_str(), 0755);
        ++folders;
        fill(topPath);
        for (int sub = 0; sub < 999; ++sub) {
            std::string subPath = topPath + "/folder-" + std::to_string(sub);
            ::mkdir(subPath.c_str(), 0755);
            ++folders;
            fill(subPath);
        }
    }
    std::printf("tree %s: %ld folders, %ld new files\n", root.c_str(), folders, files);
    return 0;
}

void runDu(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>("du"), const_cast<char*>("-s"), const_cast<char*>("-l"),
                               const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/usr/bin/du", &actions, nullptr, argv.data(), environ) == 0) {
        int status;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

MarrowfenKit::SizeResult measure(const std::string& path) {
    return MarrowfenKit::FolderSize::measure(Platform::FileURL(path), [] { return false; });
}

std::string totals(const MarrowfenKit::SizeResult& r) {
    return std::to_string(r.files) + " files, " + std::to_string(r.folders) + " folders, " + std::to_string(r.logical) +
           " bytes, " + std::to_string(r.allocated) + " on disk, " + std::to_string(r.unreadable) + " unreadable";
}

// The same sums from a walk on the calling thread alone.
MarrowfenKit::SizeResult walkOnOneThread(const std::string& path) {
    struct Sums final : Platform::WalkVisitor {
        MarrowfenKit::SizeResult result{Platform::FileURL(std::string("/"))};
        bool entry(const Platform::WalkEntry& e) override {
            if (!e.attributesRead) {
                ++result.unreadable;
            } else if (e.isDirectory) {
                ++result.folders;
            } else {
                ++result.files;
                result.logical += e.size;
                result.allocated += e.allocated;
            }
            return true;
        }
        void error(int) override { ++result.unreadable; }
    } sums;
    const auto walk = Platform::walkTree(path, sums, {.threads = 1});
    if (walk.end == Platform::WalkEnd::notStarted) ++sums.result.unreadable;
    return sums.result;
}

// Keeps the median real time of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-tree") == 0) return makeTree(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = measure(argv[2]);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.1f %s\n", took.count(), totals(result).c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--totals") == 0) {
        const auto parallel = measure(argv[2]), single = walkOnOneThread(argv[2]);
        const bool same = parallel.files == single.files && parallel.folders == single.folders &&
                          parallel.logical == single.logical && parallel.allocated == single.allocated &&
                          parallel.unreadable == single.unreadable;
        std::printf("%s\n  every core: %s\n  one thread: %s\n  %s\n", argv[2], totals(parallel).c_str(),
                    totals(single).c_str(), same ? "equal" : "DIFFERENT");
        return same ? 0 : 1;
    }
    // The repetitions of both programs take turns, so a change in the
    // machine's load during the run falls on both alike.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {interleave, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    std::vector<std::string> trees;
    for (int i = 1; i < count; ++i) trees.emplace_back(arguments[static_cast<std::size_t>(i)]);
    if (trees.empty()) {
        std::fprintf(stderr, "usage: %s DIR... | --make-tree DIR\n", argv[0]);
        return 2;
    }
    for (const std::string& tree : trees) {
        // Warm the cache and show what is measured.
        runDu(tree);
        MarrowfenKit::SizeResult result = measure(tree);
        std::printf("%s: %s, %s\n", tree.c_str(), MarrowfenKit::FolderSize::summary(result).c_str(),
                    MarrowfenKit::FolderSize::text(result.allocated).c_str());
        benchmark::RegisterBenchmark(("FolderSize.measure " + tree).c_str(),
                                     [tree](benchmark::State& state) {
                                         for (auto _ : state) benchmark::DoNotOptimize(measure(tree));
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(9);
        benchmark::RegisterBenchmark(("du -s -l " + tree).c_str(),
                                     [tree](benchmark::State& state) {
                                         for (auto _ : state) runDu(tree);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(9);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& tree : trees) {
        double ours = reporter.medians["FolderSize.measure " + tree];
        double du = reporter.medians["du -s -l " + tree];
        if (ours > 0 && du > 0)
            std::printf("%-40s measure %8.1f ms   du %8.1f ms   ratio %.3f\n", tree.c_str(), ours, du, ours / du);
    }
    benchmark::Shutdown();
    return 0;
}
