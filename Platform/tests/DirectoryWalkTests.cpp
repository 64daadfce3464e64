/*
 * Runs the folder reader, the listing, the descriptor owner and the tree walk on real temporary
 * trees. The walk tests pass a visitor whose entry method is called for the entries found and
 * whose return value says whether to go on, while error receives the codes of what could not be
 * read. Trees are walked twice with different limits or thread counts, and the two records must be
 * equal. The recorder for several threads guards its lists with a mutex and uses a signal to make
 * sure that a helper thread joins in.
 */
#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"

#include "Gate.h"
#include "TempDir.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

using Platform::EntryType;
using TestSupport::TempDir;

namespace {

// Records every entry as "<depth>:<name>" with its kind and size.
class Recorder final : public Platform::WalkVisitor {
public:
    bool entry(const Platform::WalkEntry& e) override {
        // The question mark comes first because the other flags mean nothing when the attributes
        // could not be read.
        std::string kind = !e.attributesRead ? "?" : e.isDirectory ? "d" : e.isSymbolicLink ? "l" : "f";
        // Names such as "side" and "leaf" come back at many levels, and the depth in the key keeps
        // them apart.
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
    // The 200 names of 46 to 48 characters take more than 9000 bytes, over twice the reader's
    // buffer.
    for (int i = 0; i < 200; ++i) dir.file("many-" + std::to_string(i) + std::string(40, 'n'));
    reader.start(fd);
    std::map<std::string, EntryType> types;
    Platform::DirectoryReader::Entry entry;
    while (reader.next(entry)) types[std::string(entry.name)] = entry.type;
    ::close(fd);
    // The loop ends when next returns false, and the zero here shows that a failed read was not
    // what ended it.
    EXPECT_EQ(reader.error(), 0);
    // 200 numbered files plus "file", "folder" and "link".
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

    // Created after the listing above, so it is not part of the 301. A descriptor that is open but
    // not on a folder has to give ENOTDIR.
    Platform::FileDescriptor fd(::open(dir.file("file", "x").path().c_str(), O_RDONLY));
    EXPECT_EQ(TestSupport::errnoThrownBy([&] { Platform::listFolder(fd.get()); }), ENOTDIR);
    EXPECT_EQ(TestSupport::errnoThrownBy([&] { Platform::listFolder((dir / "missing").path()); }), ENOENT);
}

TEST(FolderListing, ReadsALinkWholeWhateverSizeWasExpected) {
    TempDir dir;
    // The target is 604 bytes long. readlink cuts a longer target without an error, so a buffer
    // filled to the brim cannot be told from a cut one; the hint equal to the length tries just
    // that case.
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
    // F_GETFD fails on a descriptor number that is not open, so it tests this without changing
    // anything.
    auto isOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
    int raw = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(raw, 0);
    {
        Platform::FileDescriptor first(raw);
        // After the move only second owns the descriptor; otherwise both destructors would close
        // the same number.
        Platform::FileDescriptor second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        // Moving an owner into itself must neither close the descriptor nor lose it, which the
        // check after it and the one behind the scope show together.
        second = std::move(second);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    raw = ::open("/", O_RDONLY | O_DIRECTORY);
    Platform::FileDescriptor held(raw);
    // After release the owner holds nothing, so the reset that follows must leave raw open. Then
    // reset(raw) takes it over again, and the next reset closes it.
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
        // Each file is as long as its level number, so the recorded sizes differ from level to
        // level.
        dir.file(path + "/file" + std::to_string(level), std::string(static_cast<size_t>(level), 'x'));
        dir.file(path + "/side/leaf", "leaf");
        path += "/deeper";
    }
    // The last "deeper" gets no file that would bring it into being, so it is created on its own.
    dir.folder(path);

    Recorder wide, tight;
    auto a = Platform::walkTree((dir / "root").path(), wide);
    auto b = Platform::walkTree((dir / "root").path(), tight, {.maxOpenFolders = 3, .bufferSize = 4096});
    EXPECT_EQ(a.end, Platform::WalkEnd::finished);
    EXPECT_EQ(b.end, Platform::WalkEnd::finished);
    EXPECT_TRUE(tight.errors.empty());
    EXPECT_EQ(wide.seen.size(), 30u * 4);  // file, side, side/leaf, deeper per level
    EXPECT_EQ(tight.seen, wide.seen);
    // Entries directly in the walked folder have depth 1, so the thirtieth "deeper" has depth 30,
    // and "file0", made at level 0, has depth 1 and size 0.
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
    // "a" and "link" are the two entries. Had the walk gone through the link, "secret" would be a
    // third.
    EXPECT_EQ(all.seen.size(), 2u);
    EXPECT_EQ(all.seen["1:link"].front(), 'l');

    struct StopAtOnce final : Platform::WalkVisitor {
        int calls = 0;
        // Counts the call and then returns false, so although the folder has two entries the walk
        // must make one call.
        bool entry(const Platform::WalkEntry&) override { return ++calls, false; }
        void error(int) override {}
    } stopper;
    EXPECT_EQ(Platform::walkTree((dir / "root").path(), stopper).end, Platform::WalkEnd::stopped);
    EXPECT_EQ(stopper.calls, 1);

    auto missing = Platform::walkTree((dir / "none").path(), all);
    // A start folder that cannot be opened is told by the result.
    EXPECT_EQ(missing.end, Platform::WalkEnd::notStarted);
    EXPECT_EQ(missing.errorCode, ENOENT);
}

namespace {

// Records every entry as "<depth>:<name>:<kind><size>" from any number of
// threads, and which threads took part.
class SharedRecorder final : public Platform::WalkVisitor {
public:
    bool entry(const Platform::WalkEntry& e) override {
        // Worker 0 is the calling thread. The walk on a single thread leaves slowUntilHelped off,
        // as no helper would ever come to end the wait.
        if (e.worker == 0 && e.depth == 2 && slowUntilHelped && !waited) {
            // The calling thread waits in the tree's second level until a
            // helper has taken part, so the hand-over is sure to happen.
            waited = true;
            helped.waitSet();
        }
        // Comes before the lock, so the waiting thread is released as soon as a helper has an
        // entry.
        if (e.worker != 0 && !helped.isSet()) helped.set();
        std::string kind = !e.attributesRead ? "?" : e.isDirectory ? "d" : e.isSymbolicLink ? "l" : "f";
        // The lists, the set and the removal below are shared by the threads, so one thread at a
        // time goes on from here.
        std::lock_guard lock(mutex);
        seen.push_back(std::to_string(e.depth) + ":" + std::string(e.name) + ":" + kind + std::to_string(e.size) + ":" +
                       std::to_string(e.allocated));
        workers.insert(e.worker);
        // Removing the folder inside its own entry call means it has been seen but not yet
        // entered, so entering it must fail with ENOENT.
        if (e.depth == 1 && e.name == vanishing) Platform::FileSystem::removeItem(vanishingURL);
        return true;
    }
    void error(int code) override {
        std::lock_guard lock(mutex);
        errors.push_back(code);
    }
    // Sorts the list in place and without the lock, so it may be called only once the walk is
    // over. Sorting is needed because threads report in an order that changes from run to run.
    std::vector<std::string> sortedSeen() {
        std::sort(seen.begin(), seen.end());
        return seen;
    }

    bool slowUntilHelped = false;
    bool waited = false;  // worker 0's only
    std::string vanishing;
    Platform::FileURL vanishingURL{std::string("/")};
    TestSupport::Signal helped;
    std::mutex mutex;
    // A list rather than a map, so an entry visited twice appears twice and makes the comparison
    // fail.
    std::vector<std::string> seen;
    std::vector<int> errors;
    std::set<std::size_t> workers;
};

}  // namespace

TEST(DirectoryWalk, ThreadsVisitEveryEntryOnceAsOneThreadDoes) {
    // 200 folders of files and a subfolder each, hard links between them,
    // links, a chain deeper than a thread's descriptor share, and a folder
    // removed as soon as its entry is seen (before anyone enters it).
    TempDir dir;
    for (int i = 0; i < 200; ++i) {
        const std::string folder = "root/f" + std::to_string(i);
        for (int j = 0; j < 4; ++j)
            dir.file(folder + "/file" + std::to_string(j), std::string(static_cast<size_t>(i + j), 'x'));
        dir.file(folder + "/sub/leaf", std::string(static_cast<size_t>(i), 'y'));
        // The first folder holds the file that the others link to, so it gets no "hard" of its
        // own.
        if (i > 0) {
            ASSERT_EQ(::link((dir / "root/f0/file0").path().c_str(), (dir / (folder + "/hard")).path().c_str()), 0);
        }
        ASSERT_EQ(::symlink("file0", (dir / (folder + "/link")).path().c_str()), 0);
    }
    std::string deep = "root/deep";
    for (int level = 0; level < 40; ++level) {
        dir.file(deep + "/side/leaf", "s");
        deep += "/d";
    }
    dir.file(deep + "/bottom", "b");

    auto walk = [&](Platform::WalkOptions options, bool slow) {
        // Held by pointer because a recorder contains a mutex and cannot be moved out of the
        // lambda.
        auto recorder = std::make_unique<SharedRecorder>();
        recorder->slowUntilHelped = slow;
        recorder->vanishing = "gone";
        recorder->vanishingURL = dir / "root/gone";
        // Made anew for each walk, which removes it.
        dir.file("root/gone/inside/a", "a");
        EXPECT_EQ(Platform::walkTree((dir / "root").path(), *recorder, options).end, Platform::WalkEnd::finished);
        return recorder;
    };
    auto single = walk({}, false);
    // With entriesBeforeThreads at 0 the helpers need not wait for a number of entries first, and
    // 16 open folders are shared among four threads.
    auto parallel = walk({.maxOpenFolders = 16, .bufferSize = 4096, .threads = 4, .entriesBeforeThreads = 0}, true);
    EXPECT_GT(parallel->workers.size(), 1u) << "no other thread took part";
    // The set is ordered, so its last element is the highest worker number; four threads are
    // numbered 0 to 3.
    EXPECT_LE(*parallel->workers.rbegin(), 3u);
    // Each of the 200 folders gives 9 entries: itself, four files, "sub", its leaf, "hard" and
    // "link", less the one "hard" that the first lacks. The chain gives 3 at each of 40 levels,
    // and "deep", "bottom" and "gone" make the last 3: 1922 in all.
    EXPECT_EQ(single->sortedSeen().size(), 200u * 9 - 1 + 40 * 3 + 3);
    EXPECT_EQ(parallel->sortedSeen(), single->sortedSeen());
    // The removed folder could not be entered, on one thread as on four.
    EXPECT_EQ(single->errors, std::vector<int>{ENOENT});
    EXPECT_EQ(parallel->errors, std::vector<int>{ENOENT});
}

TEST(DirectoryWalk, AStopOnOneThreadEndsEveryThread) {
    TempDir dir;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 20; ++j) dir.file("root/f" + std::to_string(i) + "/s/file" + std::to_string(j), "x");
    }
    struct StopLate final : Platform::WalkVisitor {
        std::atomic<int> calls{0};
        // The atomic increment gives each call its own number. Calls 1 to 1499 go on, and number
        // 1500 and any after it are refused, on whichever thread they come.
        bool entry(const Platform::WalkEntry&) override { return ++calls < 1500; }
        void error(int) override {}
    } stopper;
    const auto result = Platform::walkTree((dir / "root").path(), stopper, {.threads = 4, .entriesBeforeThreads = 100});
    EXPECT_EQ(result.end, Platform::WalkEnd::stopped);
    // Each thread stops at its next entry: far fewer than the 4,200 there are.
    EXPECT_LT(stopper.calls.load(), 1500 + 4 * 2);
}
