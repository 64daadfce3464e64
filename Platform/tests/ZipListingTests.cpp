// The zip writer's listing: what it hands out, in archive order, and how
// far its threads list ahead of a reader that takes its time.

#include "ParallelListing.h"

#include "Platform/FileDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempDir.h"

using Platform::ZipWriter::ListedEntry;
using Platform::ZipWriter::ParallelListing;
using Platform::ZipWriter::TopFolder;

namespace {

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

TEST(ZipListing, ThreadsListNoFurtherAheadOfASlowReaderThanTheLookAhead) {
    // 4 folders of 40 folders of 6 files: 1,124 entries below the top, no
    // folder larger than 40 items.
    TestSupport::TempDir dir;
    std::vector<std::string> expected;
    for (int a = 0; a < 4; ++a) {
        const std::string outer = "a" + std::to_string(a) + "/";
        expected.push_back(outer);
        for (int b = 0; b < 40; ++b) {
            const std::string inner = outer + "b" + twoDigits(b) + "/";
            expected.push_back(inner);
            for (int f = 0; f < 6; ++f) {
                expected.push_back(inner + "f" + std::to_string(f));
                dir.file("Tree/" + expected.back(), "x");
            }
        }
    }
    Platform::FileDescriptor parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(parent);
    const std::size_t threads = 4, lookAhead = 64, largestFolder = 40;
    ParallelListing listing(parent.get(), "Tree", dir.path() + "/Tree", TopFolder::contentsOnly, 0, 0, threads,
                            lookAhead);

    // The reader takes one entry at a time and lets the threads list all
    // they may before it takes the next. A folder is listed whole, so each
    // lister (the threads and the reader) may add one past the bound.
    std::vector<std::string> names;
    std::size_t most = 0;
    std::size_t atMostOnceAtWork = 0;  // the look-ahead met while folders were left to list
    while (auto entry = listing.next()) {
        names.push_back(entry->name);
        const std::size_t ahead = listing.settledLookAhead();
        most = std::max(most, ahead);
        if (names.size() < expected.size() / 2) atMostOnceAtWork = std::max(atMostOnceAtWork, ahead);
    }
    EXPECT_EQ(names, expected);
    EXPECT_LE(most, lookAhead - 1 + (threads + 1) * largestFolder);
    // The threads did list ahead while there was a tree left to list.
    EXPECT_GE(atMostOnceAtWork, lookAhead);
}

TEST(ZipListing, LinksStayLinksAndTheArchiveAndSpecialFilesAreLeftOut) {
    // A link to a folder is an entry of its own, never followed; its target
    // and a file link's come back byte for byte beside names of every
    // length; the archive being written inside the tree and a FIFO are not
    // listed.
    TestSupport::TempDir dir;
    const std::string longName(255, 'n');
    dir.file("Tree/inside/deep.txt", "d");
    dir.file("Tree/" + longName, "l");
    dir.file("Tree/out.zip", "");
    ASSERT_EQ(::symlink("inside", (dir / "Tree/link to folder").path().c_str()), 0);
    const std::string farTarget = "../" + std::string(300, 't') + "/caf\xC3\xA9";
    ASSERT_EQ(::symlink(farTarget.c_str(), (dir / "Tree/m link").path().c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "Tree/pipe").path().c_str(), 0644), 0);
    struct stat archive {};
    ASSERT_EQ(::stat((dir / "Tree/out.zip").path().c_str(), &archive), 0);

    Platform::FileDescriptor parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(parent);
    ParallelListing listing(parent.get(), "Tree", dir.path() + "/Tree", TopFolder::entry, archive.st_dev,
                            archive.st_ino, 2);
    struct Seen {
        std::string name;
        ListedEntry::Kind kind;
        std::string linkTarget;
        std::string relativePath;
    };
    std::vector<Seen> seen;
    while (auto entry = listing.next()) {
        seen.push_back({entry->name, entry->kind, entry->linkTarget, entry->relativePath});
        EXPECT_EQ(entry->path, dir.path() + "/" + entry->relativePath);
    }
    using Kind = ListedEntry::Kind;
    const std::vector<Seen> expected = {
        {"Tree/", Kind::folder, "", "Tree"},
        {"Tree/inside/", Kind::folder, "", "Tree/inside"},
        {"Tree/inside/deep.txt", Kind::file, "", "Tree/inside/deep.txt"},
        {"Tree/link to folder", Kind::link, "inside", "Tree/link to folder"},
        {"Tree/m link", Kind::link, farTarget, "Tree/m link"},
        {"Tree/" + longName, Kind::file, "", "Tree/" + longName},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(seen[i].linkTarget, expected[i].linkTarget) << expected[i].name;
        EXPECT_EQ(seen[i].relativePath, expected[i].relativePath);
    }
}
