// Driver for bench_copy_zip.sh: copies, moves or zips one item with the
// library, the way Send To and Paste Here do (journaled, each copy written
// under a hidden staging name and renamed into place), so the script can
// time it against cp, mv and zip.
//
//   bench_copy_zip copy <item> <folder>   FileCopier::copy
//   bench_copy_zip move <item> <folder>   FileMover::move (across volumes: a copy, then the item removed)
//   bench_copy_zip zip <item> <folder>    Zipper::zip
//
// The journal goes into a fresh folder beside <folder>. Prints the
// nanoseconds the library call took, which leaves out the start of the
// process (loading ICU and the rest), a cost the application pays once and
// not per copy.

#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/FileMover.h"
#include "MarrowfenKit/WorkJournal.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s copy|move|zip <item> <folder>\n", argv[0]);
        return 64;
    }
    std::string mode = argv[1];
    Platform::FileURL item(argv[2]), folder(argv[3]);
    const auto journalFolder =
        Platform::FileSystem::createTemporaryDirectory(folder.deletingLastPathComponent(), ".bench-journals-");
    const MarrowfenKit::JournalFolder journals(journalFolder);
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    try {
        if (mode == "copy") {
            auto result = MarrowfenKit::FileCopier::copy({item}, folder, journals);
            if (result.failure) {
                std::fprintf(stderr, "%s\n", result.failure->c_str());
                status = 1;
            }
        } else if (mode == "move") {
            MarrowfenKit::FileMover::move({item}, folder, journals);
        } else if (mode == "zip") {
            MarrowfenKit::Zipper::zip({item}, folder, MarrowfenKit::Zipper::runDittoProcess, journals);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            status = 64;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    Platform::FileSystem::removeOwnItem(journalFolder);
    if (status != 0) return status;
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}
