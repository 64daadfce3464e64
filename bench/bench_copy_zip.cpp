// Driver for bench_copy_zip.sh: copies or zips one item with the library,
// the way Send To does, so the script can time it against cp and zip.
//
//   bench_copy_zip copy <item> <folder>   FileCopier::copy
//   bench_copy_zip zip <item> <folder>    Zipper::zip
//
// Prints the nanoseconds the library call took, which leaves out the start
// of the process (loading ICU and the rest), a cost the application pays
// once and not per copy.

#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/Zipper.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s copy|zip <item> <folder>\n", argv[0]);
        return 64;
    }
    std::string mode = argv[1];
    Platform::FileURL item(argv[2]), folder(argv[3]);
    auto start = std::chrono::steady_clock::now();
    try {
        if (mode == "copy") {
            auto result = MarrowfenKit::FileCopier::copy({item}, folder);
            if (result.failure) {
                std::fprintf(stderr, "%s\n", result.failure->c_str());
                return 1;
            }
        } else if (mode == "zip") {
            MarrowfenKit::Zipper::zip({item}, folder);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 64;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}
