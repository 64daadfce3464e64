// Work killed (SIGKILL) at a chosen step, and what the next start makes of
// it: every renamed item under its old name or its new one and the batch
// whole or undone, no copy under a real name that differs from its source,
// no zip writer left running and no hidden staging item left behind.

#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/FileMover.h"
#include "MarrowfenKit/Recovery.h"
#include "MarrowfenKit/TwoPhaseRename.h"
#include "MarrowfenKit/UndoLog.h"
#include "MarrowfenKit/WorkJournal.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"

#include "KilledAtStep.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using MarrowfenKit::JournalFolder;
using MarrowfenKit::Move;
using Platform::FileURL;
using Platform::Seams::Step;
namespace FileSystem = Platform::FileSystem;
namespace Recovery = MarrowfenKit::Recovery;

namespace {

// Every file below `folder` by its path relative to it, with its bytes;
// folders end in "/".
std::map<std::string, std::string> treeOf(const FileURL& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        const std::string relative = std::filesystem::relative(entry.path(), folder.path()).string();
        if (entry.is_directory()) {
            tree[relative + "/"] = "";
        } else {
            tree[relative] = FileSystem::readFile(FileURL(entry.path().string()));
        }
    }
    return tree;
}

// The names below `folder` that begin with ".marrowfen-": our hidden items.
std::vector<std::string> hiddenItems(const FileURL& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind(".marrowfen-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

std::vector<std::string> journalsIn(const FileURL& folder) {
    std::vector<std::string> names;
    if (!FileSystem::isDirectory(folder)) return names;
    for (const auto& name : TestSupport::sortedNames(folder)) {
        if (name.find(".journal") != std::string::npos) names.push_back(name);
    }
    return names;
}

// A folder of `count` files, each holding its own name.
std::vector<FileURL> filesNamed(const TestSupport::TempDir& dir, const std::string& folder,
                                const std::function<std::string(int)>& name, int count) {
    std::vector<FileURL> files;
    for (int i = 0; i < count; ++i) files.push_back(dir.file(folder + "/" + name(i), name(i)));
    return files;
}

// The journal entry of renaming the item at `from` through `staging` to `to`.
MarrowfenKit::JournaledRename journaled(const FileURL& from, const FileURL& staging, const FileURL& to) {
    const auto item = FileSystem::trace(from);
    return {from, staging, to, item->identity, item->type, item->size};
}

// Adds to the items of a paste into `destination`, in the folder of the
// first, an item that cannot be moved there, so that the paste puts the
// others back: its name is taken in the destination and its free variant
// ("… 2") is too long a name. Returns its name.
std::string addAnItemThatCannotMove(std::vector<FileURL>& items, const FileURL& destination) {
    const std::string longName(254, 'n');
    items.push_back(items.front().deletingLastPathComponent().appending(longName));
    FileSystem::createFile(items.back(), "long");
    FileSystem::createFile(destination.appending(longName), "already there");
    return longName;
}

// A paste of `items` into `destination`, killed the `nth` time it reaches `step`.
TestSupport::KilledAtStep pasteKilledAt(Step step, std::uint64_t nth, const std::vector<FileURL>& items,
                                        const FileURL& destination, const JournalFolder& journals) {
    return TestSupport::runKilledAt(step, nth, [&] { MarrowfenKit::FileMover::move(items, destination, journals); });
}

}  // namespace

// A batch rename killed at any step: after the next start every item has
// its old name or its new one (none hidden), the batch is whole or undone,
// and the notice says which, once.
TEST(Recovery, ABatchRenameKilledAtAnyStepIsWholeOrUndone) {
    constexpr int count = 300;
    enum class Batch { newNames, swappedNames, undoOfARename };
    struct Case {
        const char* name;
        Batch batch;
        std::uint64_t step;  // 0..count-1 the first phase, count..2*count-1 the second
        Recovery::Report::End end;
    } cases[] = {
        {"first rename", Batch::newNames, 0, Recovery::Report::End::undone},
        {"middle of the first phase", Batch::newNames, count / 2, Recovery::Report::End::undone},
        {"end of the first phase", Batch::newNames, count - 1, Recovery::Report::End::finished},
        {"middle of the second phase", Batch::newNames, count + count / 2, Recovery::Report::End::finished},
        {"swapped names, first phase", Batch::swappedNames, count / 3, Recovery::Report::End::undone},
        {"swapped names, second phase", Batch::swappedNames, count + 7, Recovery::Report::End::finished},
        {"undo of a rename, first phase", Batch::undoOfARename, 5, Recovery::Report::End::undone},
        {"undo of a rename, second phase", Batch::undoOfARename, 2 * count - 2, Recovery::Report::End::finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        std::vector<Move> moves;
        if (c.batch == Batch::swappedNames) {
            // a0 <-> b0, a1 <-> b1, ...: each new name is another item's old one.
            auto as = filesNamed(
                dir, "f", [](int i) { return "a" + std::to_string(i); }, count / 2);
            auto bs = filesNamed(
                dir, "f", [](int i) { return "b" + std::to_string(i); }, count / 2);
            for (int i = 0; i < count / 2; ++i) {
                moves.emplace_back(as[i], bs[i]);
                moves.emplace_back(bs[i], as[i]);
            }
        } else {
            auto files = filesNamed(
                dir, "f", [](int i) { return "old " + std::to_string(i) + ".txt"; }, count);
            for (int i = 0; i < count; ++i) moves.emplace_back(files[i], dir / ("f/new " + std::to_string(i) + ".txt"));
        }
        const auto before = treeOf(dir / "f");
        std::map<std::string, std::string> renamedTree;
        for (const auto& move : moves) {
            renamedTree[move.to.lastPathComponent()] = before.at(move.from.lastPathComponent());
        }

        // The undo of a rename starts from the renamed tree and renames back.
        if (c.batch == Batch::undoOfARename) MarrowfenKit::RenameEngine::perform(moves);
        const auto killed = TestSupport::runKilledAt(Step::renamed, c.step, [&] {
            if (c.batch == Batch::undoOfARename) {
                MarrowfenKit::UndoLog::undo(MarrowfenKit::FileChange::renamed(moves), {}, journals);
            } else {
                MarrowfenKit::RenameEngine::perform(moves, journals);
            }
        });
        ASSERT_TRUE(killed.count);
        EXPECT_EQ(journalsIn(dir / "Journals").size(), 1u);

        const Recovery::Report report = Recovery::run(journals);
        ASSERT_EQ(report.renames.size(), 1u);
        EXPECT_EQ(report.renames[0].end, c.end);
        EXPECT_EQ(report.renames[0].items, moves.size());
        EXPECT_TRUE(report.renames[0].problems.empty());
        EXPECT_EQ(hiddenItems(dir.url()), std::vector<std::string>());
        EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
        // The undo goes from the renamed tree back to the old one.
        const bool undoing = c.batch == Batch::undoOfARename;
        const bool whole = c.end == Recovery::Report::End::finished;
        EXPECT_EQ(treeOf(dir / "f"), whole != undoing ? renamedTree : before);

        const auto notices = Recovery::takeNotices(journals);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, Recovery::noticeText(report.renames[0]));
        EXPECT_NE(notices[0].text.find(whole ? "the rename was finished." : "the rename was undone."),
                  std::string::npos);
        EXPECT_TRUE(Recovery::takeNotices(journals).empty());
    }
}

TEST(Recovery, LeavesTheJournalOfWorkThatStillRuns) {
    TestSupport::TempDir dir;
    const JournalFolder journals(dir / "Journals");
    const auto a = dir.file("f/a", "a");
    const auto staging = dir / "f/.marrowfen-00000000-0";
    {
        // A job of this (living) process, part-way: the journal is held.
        MarrowfenKit::WorkJournal job(journals);
        job.beginRenames({journaled(a, staging, dir / "f/b")});
        FileSystem::renameNoReplace(a, staging);
        const auto report = Recovery::run(journals);
        EXPECT_TRUE(report.renames.empty());
        EXPECT_TRUE(FileSystem::existsNoFollow(staging));
        EXPECT_EQ(journalsIn(dir / "Journals").size(), 1u);
        FileSystem::renameNoReplace(staging, dir / "f/b");
    }
    // The job ended: its journal went with it.
    EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
}

// States a kill can leave that the steps above do not reach, and names that
// something new took meanwhile.
TEST(Recovery, PutsEveryItemUnderANameOfItsOwn) {
    struct Case {
        const char* name;
        bool rollingBack;
        // Puts the items where the kill left them, given (from, staging, to).
        std::function<void(const TestSupport::TempDir&)> arrange;
        Recovery::Report::End end;
        std::map<std::string, std::string> after;
        std::size_t problems;
    } cases[] = {
        {"being put back: never finished",
         true,
         [](const TestSupport::TempDir& dir) {
             FileSystem::renameNoReplace(dir / "f/a", dir / "f/.marrowfen-ABCD1234-0");
             FileSystem::renameNoReplace(dir / "f/b", dir / "f/.marrowfen-ABCD1234-1");
         },
         Recovery::Report::End::undone,
         {{"a", "a"}, {"b", "b"}},
         0},
        {"half put back: one renamed, one home",
         true,
         [](const TestSupport::TempDir& dir) { FileSystem::renameNoReplace(dir / "f/a", dir / "f/x"); },
         Recovery::Report::End::undone,
         {{"a", "a"}, {"b", "b"}},
         0},
        {"a new name taken meanwhile: undone",
         false,
         [](const TestSupport::TempDir& dir) {
             FileSystem::renameNoReplace(dir / "f/a", dir / "f/.marrowfen-ABCD1234-0");
             FileSystem::renameNoReplace(dir / "f/b", dir / "f/.marrowfen-ABCD1234-1");
             FileSystem::renameNoReplace(dir / "f/.marrowfen-ABCD1234-0", dir / "f/x");
             dir.file("f/y", "someone else's");
         },
         Recovery::Report::End::undone,
         {{"a", "a"}, {"b", "b"}, {"y", "someone else's"}},
         0},
        {"an old name taken meanwhile: the new name",
         true,
         [](const TestSupport::TempDir& dir) {
             FileSystem::renameNoReplace(dir / "f/a", dir / "f/.marrowfen-ABCD1234-0");
             FileSystem::renameNoReplace(dir / "f/b", dir / "f/.marrowfen-ABCD1234-1");
             dir.file("f/a", "someone else's");
         },
         Recovery::Report::End::undone,
         {{"a", "someone else's"}, {"x", "a"}, {"b", "b"}},
         1},
        {"both names taken meanwhile: a free variant of the old name",
         true,
         [](const TestSupport::TempDir& dir) {
             FileSystem::renameNoReplace(dir / "f/a", dir / "f/.marrowfen-ABCD1234-0");
             dir.file("f/a", "new a");
             dir.file("f/x", "new x");
         },
         Recovery::Report::End::undone,
         {{"a", "new a"}, {"x", "new x"}, {"a 2", "a"}, {"b", "b"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        const auto a = dir.file("f/a", "a");
        const auto b = dir.file("f/b", "b");
        {
            MarrowfenKit::WorkJournal job(journals);
            job.beginRenames({journaled(a, dir / "f/.marrowfen-ABCD1234-0", dir / "f/x"),
                              journaled(b, dir / "f/.marrowfen-ABCD1234-1", dir / "f/y")});
            if (c.rollingBack) job.rollingBack();
            c.arrange(dir);
            job.keep();  // as a killed process leaves it
        }
        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.renames.size(), 1u);
        EXPECT_EQ(report.renames[0].end, c.end);
        EXPECT_EQ(report.renames[0].problems.size(), c.problems);
        EXPECT_EQ(treeOf(dir / "f"), c.after);
    }
}

// Copies and moves killed while a file is being written: no file under a
// real name in the folder written to differs from its source, the items
// are whole where they were, and the next start removes the hidden rest.
TEST(Recovery, ACopyOrMoveKilledHalfWayLeavesNoPartialCopyUnderARealName) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 16 << 20);
    enum class Work { copy, moveAcrossVolumes, undoOfAMoveAcrossVolumes };
    struct Case {
        const char* name;
        Work work;
        std::uint64_t nth;  // the file being written when the kill comes
    } cases[] = {
        {"copy, the first file", Work::copy, 0},
        {"copy, a file inside a folder", Work::copy, 3},
        {"move across volumes, a file inside a folder", Work::moveAcrossVolumes, 2},
        {"undo of a move across volumes", Work::undoOfAMoveAcrossVolumes, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        // The items on the small volume, the destination on the disk.
        const FileURL source = volume.url().appending("items");
        FileSystem::createDirectory(source);
        FileSystem::createFile(source.appending("big.bin"), std::string(1 << 20, 'b'));
        FileSystem::createDirectory(source.appending("Folder"));
        FileSystem::createDirectory(source.appending("Folder/sub"));
        for (const char* name : {"Folder/one", "Folder/two", "Folder/sub/three"}) {
            FileSystem::createFile(source.appending(name), std::string(100000, name[7]));
        }
        const auto itemsTree = treeOf(source);
        const std::vector<FileURL> items = {source.appending("big.bin"), source.appending("Folder")};
        const FileURL destination = dir.folder("Destination");
        dir.file("Destination/kept.txt", "already there");
        std::vector<Move> moves;
        for (const auto& item : items) moves.emplace_back(item, destination.appending(item.lastPathComponent()));

        // Where the copy is written, and where the whole items are.
        FileURL writtenTo = destination, whole = source;
        if (c.work == Work::undoOfAMoveAcrossVolumes) {
            for (const auto& move : moves) FileSystem::moveItem(move.from, move.to);
            writtenTo = source;
            whole = destination;
        }
        const auto killed = TestSupport::runKilledAt(Step::copyCreated, c.nth, [&] {
            switch (c.work) {
            case Work::copy:
                MarrowfenKit::FileCopier::copy(items, destination, journals);
                break;
            case Work::moveAcrossVolumes:
                MarrowfenKit::FileMover::move(items, destination, journals);
                break;
            case Work::undoOfAMoveAcrossVolumes:
                MarrowfenKit::UndoLog::undo(MarrowfenKit::FileChange::moved(moves), {}, journals);
                break;
            }
        });
        ASSERT_TRUE(killed.count);
        EXPECT_EQ(journalsIn(dir / "Journals").size(), 1u);

        Recovery::run(journals);
        EXPECT_EQ(hiddenItems(writtenTo), std::vector<std::string>());
        EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
        for (const auto& [path, bytes] : treeOf(writtenTo)) {
            if (path == "kept.txt") continue;
            ASSERT_TRUE(itemsTree.count(path)) << path;
            EXPECT_EQ(bytes, itemsTree.at(path)) << path;
        }
        // Each item is whole in one of the two places: a move cut off
        // between two items has the first one in its new place.
        auto wholeTree = treeOf(whole);
        wholeTree.merge(treeOf(writtenTo));
        wholeTree.erase("kept.txt");
        EXPECT_EQ(wholeTree, itemsTree);
        FileSystem::removeItem(source);
    }
}

namespace {

// Whether the process `pid` ends within `limit`; it need not be our child.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;  // gone already
    struct pollfd ended = {fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&ended, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {}
    ::close(fd);
    return ready == 1;
}

}  // namespace

// A zip whose process is killed: the writer program ends with it, and the
// next start removes the temporary folder with the staged copies and the
// part-written archive.
TEST(Recovery, AZipKilledHalfWayLeavesNoWriterAndNoStaging) {
    struct Case {
        const char* name;
        Step step;  // the writer started, or a staged copy being written
        bool severalItems;
    } cases[] = {
        {"one large item, while the writer runs", Step::childStarted, false},
        // Staging copies the large item too, so it is killed while the
        // copies are made.
        {"several items, while they are staged", Step::copyCreated, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const FileURL tmp = dir.folder("tmp");
        TestSupport::ScopedEnvironment environment("TMPDIR", tmp.path());
        const JournalFolder journals(dir / "Journals");
        // Far more than the writer can deflate before the test is done: it
        // is still writing when its caller is killed, unless it ends with it.
        // (A hole: it takes no room on the disk.)
        const auto large = dir.file("Items/Large.img");
        ASSERT_EQ(::truncate(large.path().c_str(), off_t(64) << 30), 0);
        std::vector<FileURL> items = {large};
        if (c.severalItems) items.push_back(dir.file("Items/notes.txt", "notes"));

        const auto killed = TestSupport::runKilledAt(c.step, 0, [&] {
            MarrowfenKit::Zipper::zip(items, dir / "Items", MarrowfenKit::Zipper::runDittoProcess, journals);
        });
        ASSERT_TRUE(killed.count);
        if (c.step == Step::childStarted) {
            const auto writer = static_cast<pid_t>(*killed.count);
            const bool ended = endsWithin(writer, std::chrono::seconds(20));
            if (!ended) ::kill(writer, SIGKILL);
            EXPECT_TRUE(ended) << "the zip writer outlived the process that started it";
        }
        EXPECT_FALSE(hiddenItems(tmp).empty());

        const auto report = Recovery::run(journals);
        EXPECT_EQ(report.stagingRemoved, 1u);
        EXPECT_EQ(hiddenItems(tmp), std::vector<std::string>());
        EXPECT_EQ(hiddenItems(dir / "Items"), std::vector<std::string>());
        EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
    }
}

// A move (a paste of cut items) that failed on its last item and was
// killed while it put the others back: the next start puts the rest back
// from the journal, also across volumes, and says so.
TEST(Recovery, AMoveKilledWhileItWasPutBackIsPutBackAtTheNextStart) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 16 << 20);
    struct Case {
        const char* name;
        bool acrossVolumes;
        int count;
        std::uint64_t killedAfter;  // items put back before the kill
    } cases[] = {
        {"on one volume", false, 2000, 541},
        {"across volumes", true, 40, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        const FileURL source = c.acrossVolumes ? volume.url().appending("items") : dir / "items";
        FileSystem::createDirectories(source);
        std::vector<FileURL> items;
        for (int i = 0; i < c.count - 1; ++i) {
            items.push_back(source.appending("item " + std::to_string(i)));
            FileSystem::createFile(items.back(), "bytes of " + std::to_string(i));
        }
        const FileURL destination = dir.folder("Destination");
        const std::string longName = addAnItemThatCannotMove(items, destination);
        const auto before = treeOf(source);

        ASSERT_TRUE(pasteKilledAt(Step::movedBack, c.killedAfter, items, destination, journals).count);
        // Split between the two folders, nothing lost.
        ASSERT_EQ(treeOf(source).size() + treeOf(destination).size() - 1, std::size_t(c.count));
        ASSERT_GT(treeOf(destination).size(), 1u);

        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.movesBack.size(), 1u);
        EXPECT_EQ(report.movesBack[0].end, Recovery::Report::End::undone);
        EXPECT_EQ(report.movesBack[0].undone, std::size_t(c.count - 1));
        EXPECT_TRUE(report.movesBack[0].left.empty());
        EXPECT_EQ(treeOf(source), before);
        EXPECT_EQ(TestSupport::sortedNames(destination), std::vector<std::string>{longName});
        EXPECT_EQ(hiddenItems(dir.url()), std::vector<std::string>());
        EXPECT_EQ(hiddenItems(volume.url()), std::vector<std::string>());
        EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
        const auto notices = Recovery::takeNotices(journals);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, "Halvane was stopped while putting back " + std::to_string(c.count - 1) +
                                       " moved items; they were all put back.");
        FileSystem::removeItem(source);
    }
}

// A move put back across volumes and killed when an item was whole in both
// places (its copy back finished, the moved item not removed yet): the next
// start removes the moved item only when the copy back is provably its
// like, and otherwise keeps both and says why.
TEST(Recovery, AMoveBackKilledBeforeTheRemovalLeavesNoSecondCopy) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 16 << 20);
    // Moved forward: "Folder", "a.txt", "b.txt" (removals 0 to 2); put back
    // newest first: "b.txt" (3), "a.txt" (4), "Folder" (5).
    struct Case {
        const char* name;
        std::uint64_t removal;  // the removal the kill comes before
        std::string whole;      // the item whole in both places
        // Changes the copy back after the kill (someone else's item).
        std::function<void(const FileURL&)> change = {};
    } cases[] = {
        {"a file", 3, "b.txt"},
        {"a folder", 5, "Folder"},
        {"a file whose copy back changed", 3, "b.txt",
         [](const FileURL& copy) {
             FileSystem::removeItem(copy);
             FileSystem::createFile(copy, "someone's b");  // as long as "contents b"
         }},
        {"a folder whose copy back lacks a file", 5, "Folder",
         [](const FileURL& copy) { FileSystem::removeItem(copy.appending("sub/three")); }},
    };
    // What an item holds: a file's bytes, a folder's tree.
    auto contentsOf = [](const FileURL& item) {
        return FileSystem::isDirectory(item) ? treeOf(item)
                                             : std::map<std::string, std::string>{{"", FileSystem::readFile(item)}};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        const FileURL source = volume.url().appending("items");
        FileSystem::createDirectories(source.appending("Folder/sub"));
        for (const char* name : {"a.txt", "b.txt", "Folder/one", "Folder/sub/three"}) {
            FileSystem::createFile(source.appending(name), std::string("contents ") + name[0]);
        }
        std::vector<FileURL> items = {source.appending("Folder"), source.appending("a.txt"), source.appending("b.txt")};
        const FileURL destination = dir.folder("Destination");
        const std::string longName = addAnItemThatCannotMove(items, destination);
        const auto before = treeOf(source);

        ASSERT_TRUE(pasteKilledAt(Step::removingCopied, c.removal, items, destination, journals).count);
        const FileURL copyBack = source.appending(c.whole), moved = destination.appending(c.whole);
        ASSERT_EQ(contentsOf(copyBack), contentsOf(moved));
        if (c.change) c.change(copyBack);
        const auto copyBackContents = contentsOf(copyBack);
        const auto movedContents = contentsOf(moved);

        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.movesBack.size(), 1u);
        const auto& batch = report.movesBack[0];
        EXPECT_TRUE(batch.left.empty());
        EXPECT_EQ(hiddenItems(dir.url()), std::vector<std::string>());
        EXPECT_EQ(hiddenItems(volume.url()), std::vector<std::string>());
        EXPECT_EQ(journalsIn(dir / "Journals"), std::vector<std::string>());
        const auto notices = Recovery::takeNotices(journals);
        ASSERT_EQ(notices.size(), 1u);
        if (!c.change) {
            // One copy of each item, back where it was.
            EXPECT_EQ(batch.end, Recovery::Report::End::undone);
            EXPECT_EQ(batch.undone, 3u);
            EXPECT_EQ(treeOf(source), before);
            EXPECT_EQ(TestSupport::sortedNames(destination), std::vector<std::string>{longName});
            EXPECT_EQ(notices[0].text, "Halvane was stopped while putting back 3 moved items; they were all put back.");
        } else {
            // Nothing that is not provably the copy back goes: both stay.
            EXPECT_EQ(batch.end, Recovery::Report::End::partly);
            EXPECT_EQ(contentsOf(copyBack), copyBackContents);
            EXPECT_EQ(contentsOf(moved), movedContents);
            EXPECT_NE(notices[0].text.find("“" + c.whole + "” stays in “" + destination.path() +
                                           "”: something new is called “" + c.whole + "” in its old folder."),
                      std::string::npos)
                << notices[0].text;
        }
        FileSystem::removeItem(source);
    }
}

// An item that cannot be told under its hidden name is never counted as
// done: the notice names where it is, says nothing of a finished or undone
// rename, and the journal stays for the next start.
TEST(Recovery, AnItemLeftHiddenKeepsTheJournalAndIsNamed) {
    TestSupport::TempDir dir;
    const JournalFolder journals(dir / "Journals");
    const auto a = dir.file("f/a", "a");
    const auto b = dir.file("f/b", "b");
    const auto hiddenA = dir / "f/.marrowfen-ABCD1234-0";
    {
        MarrowfenKit::WorkJournal job(journals);
        job.beginRenames(
            {journaled(a, hiddenA, dir / "f/x"), journaled(b, dir / "f/.marrowfen-ABCD1234-1", dir / "f/y")});
        FileSystem::renameNoReplace(a, hiddenA);
        FileSystem::renameNoReplace(b, dir / "f/.marrowfen-ABCD1234-1");
        job.keep();
    }
    // Another item (made while the first one is still there, so that it
    // does not take its inode), of another size, under its hidden name.
    const auto other = dir.file("f/other", "not the item");
    FileSystem::removeItem(hiddenA);
    FileSystem::renameNoReplace(other, hiddenA);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.renames.size(), 1u);
        const auto& batch = report.renames[0];
        EXPECT_EQ(batch.end, Recovery::Report::End::partly);
        ASSERT_EQ(batch.left.size(), 1u);
        EXPECT_EQ(batch.left[0].why, Recovery::Report::Left::Why::hidden);
        EXPECT_EQ(journalsIn(dir / "Journals").size(), 1u);
        const auto notices = Recovery::takeNotices(journals);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text.find("the rename was"), std::string::npos) << notices[0].text;
        EXPECT_NE(
            notices[0].text.find("“a” is still hidden as “.marrowfen-ABCD1234-0” in “" + (dir / "f").path() + "”."),
            std::string::npos)
            << notices[0].text;
    }
}
