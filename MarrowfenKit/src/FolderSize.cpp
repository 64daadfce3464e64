#include "MarrowfenKit/FolderSize.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/ItemStatus.h"
#include "Platform/NumberText.h"

#include <system_error>

namespace MarrowfenKit::FolderSize {

namespace {

// The entries between two questions to the cancellation test.
constexpr std::int64_t cancellationInterval = 500;

// Adds one entry whose attributes were read.
void count(SizeResult& result, bool isDirectory, bool isSymbolicLink, std::int64_t size, std::int64_t allocated) {
    if (isDirectory && !isSymbolicLink) {
        ++result.folders;
        return;
    }
    ++result.files;
    result.logical += size;
    result.allocated += allocated;
}

class SizeVisitor final : public Platform::WalkVisitor {
public:
    SizeVisitor(SizeResult& result, const CancellationTest& cancelled) : result_(result), cancelled_(cancelled) {}

    bool entry(const Platform::WalkEntry& entry) override {
        if (++entries_ % cancellationInterval == 0 && cancelled_ && cancelled_()) {
            result_.cancelled = true;
            return false;
        }
        if (entry.attributesRead)
            count(result_, entry.isDirectory, entry.isSymbolicLink, entry.size, entry.allocated);
        else
            ++result_.unreadable;
        return true;
    }

    void error(int) override { ++errors_; }

    std::int64_t errors() const { return errors_; }

private:
    SizeResult& result_;
    const CancellationTest& cancelled_;
    std::int64_t entries_ = 0;
    std::int64_t errors_ = 0;
};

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
    SizeVisitor visitor(result, cancelled);
    Platform::WalkResult walk = Platform::walkTree(path, visitor);
    // A folder that cannot be opened at all is one unreadable entry, like any
    // other folder the walk cannot read.
    result.unreadable += visitor.errors() + (walk.end == Platform::WalkEnd::notStarted ? 1 : 0);
    return result;
}

std::string text(std::int64_t bytes) { return Platform::NumberText::fileByteCount(bytes); }
std::string text(std::int64_t bytes, std::string_view locale) {
    return Platform::NumberText::fileByteCount(bytes, locale);
}

std::string summary(const SizeResult& result) { return summary(result, {}); }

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
