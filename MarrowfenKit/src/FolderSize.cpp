#include "MarrowfenKit/FolderSize.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/ItemStatus.h"
#include "Platform/NumberText.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace MarrowfenKit::FolderSize {

namespace {

// The entries between two questions to the cancellation test.
constexpr std::int64_t cancellationInterval = 500;

// The counts of a SizeResult.
struct Counts {
    std::int64_t allocated = 0;
    std::int64_t logical = 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t unreadable = 0;
    bool cancelled = false;
};

// Adds one entry whose attributes were read.
template <typename Sums>
void count(Sums& sums, bool isDirectory, bool isSymbolicLink, std::int64_t size, std::int64_t allocated) {
    if (isDirectory && !isSymbolicLink) {
        ++sums.folders;
        return;
    }
    ++sums.files;
    sums.logical += size;
    sums.allocated += allocated;
}

// The walk's threads each count into a tally of their own, on its own cache
// line, so they never contend; the tallies are added up at the end.
struct alignas(64) Tally {
    Counts counts;
    std::int64_t entries = 0;
};

class SizeVisitor final : public Platform::WalkVisitor {
public:
    SizeVisitor(std::size_t threads, const CancellationTest& cancelled) : tallies_(threads), cancelled_(cancelled) {}

    bool entry(const Platform::WalkEntry& entry) override {
        Tally& tally = tallies_[entry.worker];
        if (++tally.entries % cancellationInterval == 0 && cancelled_ && cancelled_()) {
            tally.counts.cancelled = true;
            return false;
        }
        if (entry.attributesRead)
            count(tally.counts, entry.isDirectory, entry.isSymbolicLink, entry.size, entry.allocated);
        else
            ++tally.counts.unreadable;
        return true;
    }

    void error(int) override { errors_.fetch_add(1, std::memory_order_relaxed); }

    // Adds every thread's counts and the errors to `result`.
    void addTo(SizeResult& result) const {
        for (const Tally& tally : tallies_) {
            result.allocated += tally.counts.allocated;
            result.logical += tally.counts.logical;
            result.files += tally.counts.files;
            result.folders += tally.counts.folders;
            result.unreadable += tally.counts.unreadable;
            result.cancelled = result.cancelled || tally.counts.cancelled;
        }
        result.unreadable += errors_.load();
    }

private:
    std::vector<Tally> tallies_;
    const CancellationTest& cancelled_;
    std::atomic<std::int64_t> errors_{0};
};

// One walking thread per core, at most 32 (each keeps a few folders open).
std::size_t walkThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, 32);
}

}  // namespace

SizeResult measure(const Platform::FileURL& url, const CancellationTest& cancelled) {
    SizeResult result(url);
    const std::string& path = url.path();
    try {
        if (!Platform::itemStatus(url, Platform::LinkHandling::follow).isDirectory) {
            // The item itself, not what a link at its path points to.
            const Platform::ItemStatus own = Platform::itemStatus(url, Platform::LinkHandling::noFollow);
            count(result, own.isDirectory, own.isSymbolicLink, own.size, own.allocated);
            return result;
        }
    } catch (const std::system_error&) {
        result.unreadable = 1;
        return result;
    }
    // A small folder is walked by this thread alone; a large one on every
    // core (the walk starts the other threads after its first entries).
    Platform::WalkOptions options;
    options.threads = walkThreads();
    SizeVisitor visitor(options.threads, cancelled);
    Platform::WalkResult walk = Platform::walkTree(path, visitor, options);
    visitor.addTo(result);
    // A folder that cannot be opened at all is one unreadable entry, like any
    // other folder the walk cannot read.
    if (walk.end == Platform::WalkEnd::notStarted) ++result.unreadable;
    return result;
}

std::string text(std::int64_t bytes) {
    return Platform::NumberText::fileByteCount(bytes);
}
std::string text(std::int64_t bytes, std::string_view locale) {
    return Platform::NumberText::fileByteCount(bytes, locale);
}

std::string summary(const SizeResult& result) {
    return summary(result, {});
}

std::string summary(const SizeResult& result, std::string_view locale) {
    std::string out = result.files == 1 ? "1 file" : Platform::NumberText::decimal(result.files, locale) + " files";
    if (result.folders == 1)
        out += " in 1 folder";
    else if (result.folders > 1)
        out += " in " + Platform::NumberText::decimal(result.folders, locale) + " folders";
    if (result.unreadable > 0) out += " (" + std::to_string(result.unreadable) + " unreadable)";
    return out;
}

}  // namespace MarrowfenKit::FolderSize
