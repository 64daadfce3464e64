#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"

#include "TempDir.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

using Platform::EntryType;
using TestSupport::TempDir;

namespace {

// Records every entry as "<depth>:<name>" with its kind and size.
class Recorder final : public Platform::WalkVisitor {
public:
    bool entry(const Platform::WalkEntry& e) override {
        std::string kind = !e.attributesRead ? "?" : e.isDirectory ? "d" : e.isSymbolicLink ? "l" : "f";
        seen[std::to_string(e.depth) + ":" + std::string(e.name)] = kind + std::to_string(e.size);
        return true;
    }
    void error(int code) override { errors.push_back(code); }
    std::map<std::string, std::string> seen;
    std::vector<int> errors;
};

}  // namespace

TEST(DirectoryReader, ListsNamesWithTheirTypes) {
    TempDir dir;
    dir.file("file", "x");
    dir.folder("folder");
    ASSERT_EQ(::symlink("file", (dir / "link").path().c_str()), 0);
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // A buffer smaller than the listing makes the reader refill it.
    Platform::DirectoryReader reader(4096);
    for (int i = 0; i < 200; ++i) dir.file("many-" + std::to_string(i) + std::string(40, 'n'));
    reader.start(fd);
    std::map<std::string, EntryType> types;
    Platform::DirectoryReader::Entry entry;
    while (reader.next(entry)) types[std::string(entry.name)] = entry.type;
    ::close(fd);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_EQ(types.size(), 203u);
    EXPECT_EQ(types.count("."), 0u);
    EXPECT_EQ(types["folder"], EntryType::directory);
    EXPECT_EQ(types["link"], EntryType::symbolicLink);
    EXPECT_EQ(types["file"], EntryType::regular);
}

TEST(FolderListing, ListsEveryEntryOnceAndReportsWhatCannotBeRead) {
    TempDir dir;
    for (int i = 0; i < 300; ++i) dir.file("entry-" + std::to_string(i) + std::string(60, 'n'));
    dir.folder("folder");
    std::map<std::string, EntryType> types;
    for (const auto& entry : Platform::listFolder(dir.path())) types[entry.name] = entry.type;
    EXPECT_EQ(types.size(), 301u);
    EXPECT_EQ(types["folder"], EntryType::directory);

    Platform::FileDescriptor fd(::open(dir.file("file", "x").path().c_str(), O_RDONLY));
    EXPECT_EQ(TestSupport::errnoThrownBy([&] { Platform::listFolder(fd.get()); }), ENOTDIR);
    EXPECT_EQ(TestSupport::errnoThrownBy([&] { Platform::listFolder((dir / "missing").path()); }), ENOENT);
}

TEST(FolderListing, ReadsALinkWholeWhateverSizeWasExpected) {
    TempDir dir;
    const std::string target = std::string(600, 't') + "/end";
    ASSERT_EQ(::symlink(target.c_str(), (dir / "link").path().c_str()), 0);
    Platform::FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    for (std::size_t hint : {std::size_t{0}, std::size_t{1}, target.size(), std::size_t{4096}}) {
        EXPECT_EQ(Platform::readLinkAt(folder.get(), "link", hint), target) << hint;
    }
    try {
        Platform::readLinkAt(folder.get(), "missing", 0);
        ADD_FAILURE() << "a missing link was read";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
}

TEST(FileDescriptor, ClosesWhatItOwnsOnceAndNothingItGaveUp) {
    auto isOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
    int raw = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(raw, 0);
    {
        Platform::FileDescriptor first(raw);
        Platform::FileDescriptor second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        second = std::move(second);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    raw = ::open("/", O_RDONLY | O_DIRECTORY);
    Platform::FileDescriptor held(raw);
    EXPECT_EQ(held.release(), raw);
    held.reset();
    EXPECT_TRUE(isOpen(raw));
    held.reset(raw);
    held.reset();
    EXPECT_FALSE(isOpen(raw));
}

TEST(DirectoryWalk, DeepTreesWalkTheSameUnderATightDescriptorLimit) {
    // A chain 30 folders deep with a file and a side folder at every level:
    // with only three descriptors the walk must close and reopen folders on
    // its way back up, and still see every entry once.
    TempDir dir;
    std::string path = "root";
    for (int level = 0; level < 30; ++level) {
        dir.file(path + "/file" + std::to_string(level), std::string(static_cast<size_t>(level), 'x'));
        dir.file(path + "/side/leaf", "leaf");
        path += "/deeper";
    }
    dir.folder(path);

    Recorder wide, tight;
    auto a = Platform::walkTree((dir / "root").path(), wide);
    auto b = Platform::walkTree((dir / "root").path(), tight, {.maxOpenFolders = 3, .bufferSize = 4096});
    EXPECT_EQ(a.end, Platform::WalkEnd::finished);
    EXPECT_EQ(b.end, Platform::WalkEnd::finished);
    EXPECT_TRUE(tight.errors.empty());
    EXPECT_EQ(wide.seen.size(), 30u * 4);  // file, side, side/leaf, deeper per level
    EXPECT_EQ(tight.seen, wide.seen);
    EXPECT_EQ(wide.seen["30:deeper"], "d0");
    EXPECT_EQ(wide.seen["1:file0"], "f0");
}

TEST(DirectoryWalk, NeverFollowsLinksAndStopsWhenAsked) {
    TempDir dir;
    dir.file("outside/secret", "s");
    dir.file("root/a", "1");
    ASSERT_EQ(::symlink((dir / "outside").path().c_str(), (dir / "root/link").path().c_str()), 0);
    ASSERT_EQ(::symlink((dir / "root").path().c_str(), (dir / "root-link").path().c_str()), 0);

    Recorder all;
    // A link given as the walked folder itself is followed.
    EXPECT_EQ(Platform::walkTree((dir / "root-link").path(), all).end, Platform::WalkEnd::finished);
    EXPECT_EQ(all.seen.size(), 2u);
    EXPECT_EQ(all.seen["1:link"].front(), 'l');

    struct StopAtOnce final : Platform::WalkVisitor {
        int calls = 0;
        bool entry(const Platform::WalkEntry&) override { return ++calls, false; }
        void error(int) override {}
    } stopper;
    EXPECT_EQ(Platform::walkTree((dir / "root").path(), stopper).end, Platform::WalkEnd::stopped);
    EXPECT_EQ(stopper.calls, 1);

    auto missing = Platform::walkTree((dir / "none").path(), all);
    EXPECT_EQ(missing.end, Platform::WalkEnd::notStarted);
    EXPECT_EQ(missing.errorCode, ENOENT);
}
