/*
 * Checks how the size of a file or folder is added up and put into words. measure takes an item
 * and a callback that can stop the walk, and returns a SizeResult with logical and allocated bytes
 * and counts of files, folders and unreadable items; summary and text turn such numbers into
 * localised strings. Expected sizes are known from the fixtures or read back with lstat. The cases
 * also cover links, folders without permission, stops partway and a tree large enough for several
 * threads.
 */
#include "MarrowfenKit/FolderSize.h"

#include "OtherUser.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using MarrowfenKit::SizeResult;
namespace FolderSize = MarrowfenKit::FolderSize;
using TestSupport::TempDir;

namespace {

// The space taken on disk, for comparison with measure. lstat looks at a link itself rather than
// its target, and st_blocks counts units of 512 bytes whatever the block size of the file system.
std::int64_t allocatedOf(const Platform::FileURL& url) {
    struct stat st;
    EXPECT_EQ(::lstat(url.path().c_str(), &st), 0);
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// A cancellation callback for walks that are to run to their end.
bool never() {
    return false;
}

struct MeasureCase {
    const char* name;
    // Builds the fixture in the temp folder and returns the item to measure.
    std::function<Platform::FileURL(const TempDir&)> make;
    // The expected result. `folders` leaves out the measured folder itself, so "top/sub" with two
    // files counts 1. A negative `logical` is not compared: there the size depends on the length
    // of the temp folder's path.
    std::int64_t files, folders, unreadable, logical;
};

}  // namespace

TEST(FolderSize, MeasuresTheExamples) {
    const MeasureCase cases[] = {
        {"missing path", [](const TempDir& d) { return d / "nothing"; }, 0, 0, 1, 0},
        {"single file", [](const TempDir& d) { return d.file("a.txt", "hello"); }, 1, 0, 0, 5},
        {"empty folder", [](const TempDir& d) { return d.folder("empty"); }, 0, 0, 0, 0},
        {"subfolder with two files",
         [](const TempDir& d) {
             d.file("top/sub/a", "12");
             d.file("top/sub/b", "345");
             return d / "top";
         },
         2, 1, 0, 5},
        {"hidden files count",
         [](const TempDir& d) {
             d.file("top/.hidden", "x");
             // "Thing.app" is walked like an ordinary folder: it and "Contents" make the 2
             // folders, and the bytes are 1 + 2 = 3.
             d.file("top/Thing.app/Contents/binary", "yy");
             return d / "top";
         },
         2, 2, 0, 3},
        {"link to a folder is one file and not entered",
         [](const TempDir& d) {
             d.file("elsewhere/big", std::string(1000, 'x'));
             d.folder("top");
             EXPECT_EQ(::symlink((d / "elsewhere").path().c_str(), (d / "top/link").path().c_str()), 0);
             return d / "top";
         },
         // The link's own size is the length of its target path.
         1, 0, 0, -1},
        {"dangling link inside is one file",
         [](const TempDir& d) {
             d.folder("top");
             EXPECT_EQ(::symlink("no-such-target", (d / "top/dangling").path().c_str()), 0);
             return d / "top";
         },
         1, 0, 0, static_cast<std::int64_t>(std::string("no-such-target").size())},
        // A link given as the item: existence and folder-ness follow it, the
        // sizes of a link to a file are the link's own.
        {"dangling link as the item is missing",
         [](const TempDir& d) {
             EXPECT_EQ(::symlink("no-such-target", (d / "dangling").path().c_str()), 0);
             return d / "dangling";
         },
         0, 0, 1, 0},
        {"link to a file as the item is the link itself",
         [](const TempDir& d) {
             d.file("target.txt", "hello");
             // The expected size is the 10 bytes of the text "target.txt", not the 5 bytes of the
             // file it leads to.
             EXPECT_EQ(::symlink("target.txt", (d / "alias").path().c_str()), 0);
             return d / "alias";
         },
         1, 0, 0, static_cast<std::int64_t>(std::string("target.txt").size())},
        {"link to a folder as the item is walked",
         [](const TempDir& d) {
             d.file("real/sub/a", "12");
             d.file("real/b", "345");
             EXPECT_EQ(::symlink("real", (d / "alias").path().c_str()), 0);
             return d / "alias";
         },
         2, 1, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Platform::FileURL item = c.make(dir);
        SizeResult result = FolderSize::measure(item, never);
        // The result keeps the item as it was given, also when that is a link whose target is
        // walked.
        EXPECT_EQ(result.url, item);
        EXPECT_EQ(result.files, c.files);
        EXPECT_EQ(result.folders, c.folders);
        EXPECT_EQ(result.unreadable, c.unreadable);
        EXPECT_FALSE(result.cancelled);
        if (c.logical >= 0) {
            EXPECT_EQ(result.logical, c.logical);
        }
        if (c.files == 0) {
            // Blocks used by folders themselves are not counted, so an empty folder takes 0 even
            // where the file system allots it space.
            EXPECT_EQ(result.allocated, 0);
        }
    }
}

TEST(FolderSize, SizesAreTheItemsOwn) {
    TempDir dir;
    auto file = dir.file("top/data", std::string(10000, 'x'));
    auto link = dir / "top/link";
    ASSERT_EQ(::symlink((dir / "elsewhere-with-a-long-name").path().c_str(), link.path().c_str()), 0);

    SizeResult single = FolderSize::measure(file, never);
    EXPECT_EQ(single, SizeResult(file, allocatedOf(file), 10000, 1, 0));

    SizeResult tree = FolderSize::measure(dir / "top", never);
    EXPECT_EQ(tree.files, 2);
    EXPECT_EQ(tree.logical, 10000 + static_cast<std::int64_t>((dir / "elsewhere-with-a-long-name").path().size()));
    // Just the file and the link: the blocks of "top" are left out, and the link's missing target
    // does no harm.
    EXPECT_EQ(tree.allocated, allocatedOf(file) + allocatedOf(link));
}

TEST(FolderSize, AsksTheCancellationTestOnlyEvery500Entries) {
    struct Case {
        int entries;
        bool answer;
        int expectedCalls;
        std::int64_t expectedFiles;
        bool expectedCancelled;
    };
    // The question comes before every 500th entry is counted. 1,001 entries therefore ask twice,
    // at 500 and 1,000, and a stop at the first question leaves 499.
    const Case cases[] = {
        {499, true, 0, 499, false},   // never asked
        {500, false, 1, 500, false},  // asked before the 500th, which still counts
        {500, true, 1, 499, true},    // a stop keeps the totals of the first 499
        {1001, false, 2, 1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, answer " << c.answer);
        TempDir dir;
        for (int i = 0; i < c.entries; ++i) dir.file("top/f" + std::to_string(i), "ab");
        int calls = 0;
        SizeResult result = FolderSize::measure(dir / "top", [&] {
            ++calls;
            return c.answer;
        });
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(result.files, c.expectedFiles);
        // Each file holds 2 bytes, so this shows that bytes and files stop at the same entry: 499
        // files give 998.
        EXPECT_EQ(result.logical, 2 * c.expectedFiles);
        EXPECT_EQ(result.cancelled, c.expectedCancelled);
    }
}

TEST(FolderSize, CountsFoldersAsEntriesForCancellation) {
    // 300 folders holding one file each: the 500th entry is reached inside
    // the tree, and the stop keeps exactly 499 counted entries.
    TempDir dir;
    for (int i = 0; i < 300; ++i) dir.file("top/d" + std::to_string(i) + "/f", "x");
    SizeResult result = FolderSize::measure(dir / "top", [] { return true; });
    EXPECT_TRUE(result.cancelled);
    // There are 300 + 300 = 600 entries, enough for one question. Which of them come before it
    // depends on the order of the walk, so only the sum is fixed.
    EXPECT_EQ(result.files + result.folders, 499);
    // Each file is one byte long and folders add nothing.
    EXPECT_EQ(result.logical, result.files);
}

TEST(FolderSize, UnreadableFoldersAreCountedAndTheWalkGoesOn) {
    // Permissions do not stop root, so the measuring runs in a child as
    // "nobody" and reports its counts through its exit status.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.file("top/a/readable", "abc");
    dir.file("top/b/locked/inside", "zz");
    dir.file("top/c/readable", "d");
    dir.folder("closed");
    ::chmod((dir / "top/b/locked").path().c_str(), 0);
    ::chmod((dir / "closed").path().c_str(), 0);
    int status = TestSupport::runAsOtherUser([&] {
        SizeResult tree = FolderSize::measure(dir / "top", never);
        SizeResult closed = FolderSize::measure(dir / "closed", never);
        // The folders are a, b, b/locked and c: a locked folder counts both as a folder and as
        // unreadable, and the file inside it not at all. The bytes are 3 + 1. When the measured
        // item itself is locked, it adds to `unreadable` alone.
        bool ok = tree.files == 2 && tree.folders == 4 && tree.logical == 4 && tree.unreadable == 1 &&
                  closed.files == 0 && closed.folders == 0 && closed.unreadable == 1;
        return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(FolderSize, SummaryTexts) {
    struct Case {
        std::int64_t files, folders, unreadable;
        const char* locale;
        const char* expected;
    };
    // Folders are mentioned only when there are some, and 0 takes the plural. File and folder
    // counts are grouped in the locale's way; the unreadable count is not, as 12345 shows.
    const Case cases[] = {
        {1, 0, 0, "en_US", "1 file"},
        {0, 0, 0, "en_US", "0 files"},
        {0, 0, 1, "en_US", "0 files (1 unreadable)"},
        {1234, 1, 0, "en_US", "1,234 files in 1 folder"},
        {2, 1234567, 0, "en_US", "2 files in 1,234,567 folders"},
        {1, 2, 12345, "en_US", "1 file in 2 folders (12345 unreadable)"},
        {1234, 2000, 0, "de_DE", "1.234 files in 2.000 folders"},
    };
    for (const auto& c : cases) {
        SizeResult result(Platform::FileURL("/x"), 0, 0, c.files, c.folders);
        result.unreadable = c.unreadable;
        result.cancelled = c.files == 0;  // cancellation adds nothing
        EXPECT_EQ(FolderSize::summary(result, c.locale), c.expected);
    }
}

TEST(FolderSize, ByteCountTexts) {
    struct Case {
        std::int64_t bytes;
        const char* locale;
        const char* expected;
    };
    // Units step by 1,000, and the decimals grow with the unit: none for KB, up to one for MB, up
    // to two for GB. 1,499 rounds down to 1 KB and 1,500 up to 2 KB.
    const Case cases[] = {
        {0, "en_US", "Zero KB"},          {1, "en_US", "1 byte"},          {999, "en_US", "999 bytes"},
        {1000, "en_US", "1 KB"},          {1499, "en_US", "1 KB"},         {1500, "en_US", "2 KB"},
        {999499, "en_US", "999 KB"},      {999500, "en_US", "1 MB"},  // rounds up into the next unit
        {1250000, "en_US", "1.3 MB"},     {12000000, "en_US", "12 MB"},    {2345000000, "en_US", "2.35 GB"},
        {1000000000000, "en_US", "1 TB"}, {INT64_MAX, "en_US", "9.22 EB"}, {1500000, "de_DE", "1,5 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderSize::text(c.bytes, c.locale), c.expected) << c.bytes;
}

TEST(FolderSize, ALargeFolderAddsUpTheSameOnEveryCore) {
    // Large enough for the walk to start its other threads: 60 folders of
    // 40 files each, a hard link to one file in every folder (each name
    // counts, as in a walk on one thread), and a link in each.
    TempDir dir;
    std::int64_t logical = 0, allocated = 0, files = 0;
    const auto shared = dir.file("top/shared", std::string(5000, 's'));
    logical += 5000;
    allocated += allocatedOf(shared);
    ++files;
    for (int i = 0; i < 60; ++i) {
        const std::string folder = "top/f" + std::to_string(i);
        for (int j = 0; j < 40; ++j) {
            // Sizes run from 0 to 59 * 7 + 39 = 452 bytes, so files skipped or counted twice by a
            // thread are likely to show in the total.
            const auto file =
                dir.file(folder + "/" + std::to_string(j), std::string(static_cast<size_t>(i * 7 + j), 'x'));
            logical += i * 7 + j;
            allocated += allocatedOf(file);
            ++files;
        }
        ASSERT_EQ(::link(shared.path().c_str(), (dir / (folder + "/hard")).path().c_str()), 0);
        logical += 5000;
        allocated += allocatedOf(shared);
        ++files;
        ASSERT_EQ(::symlink("0", (dir / (folder + "/link")).path().c_str()), 0);
        // The link's text is "0", one character, so it adds one byte and not the size of the file
        // it names.
        logical += 1;
        allocated += allocatedOf(dir / (folder + "/link"));
        ++files;
    }
    // Atomic because the callback may be called from several of the walk's threads at once.
    std::atomic<int> asked{0};
    SizeResult result = FolderSize::measure(dir / "top", [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(result, SizeResult(dir / "top", allocated, logical, files, 60));
    // The 2,521 files and 60 folders are enough for the question to come up, but how often it does
    // is left open when threads share the walk.
    EXPECT_GE(asked.load(), 1);
}
