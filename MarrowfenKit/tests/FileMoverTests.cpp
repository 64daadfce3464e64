/*
 * Checks the moving of files into a folder, together with the error texts and the free names it
 * relies on. A batch is first checked as a whole, then its items are moved under names that
 * replace nothing, and a failure midway puts back what was already moved. The tests run this on
 * one volume and, with a small tmpfs as the destination, across two, where a move has to copy and
 * then delete. They judge by what is on disk afterwards as well as by the returned moves.
 */
#include "MarrowfenKit/FileMover.h"
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "Thrown.h"
#include "Tmpfs.h"

#include <atomic>
#include <thread>

using MarrowfenKit::FileOpError;
using MarrowfenKit::ItemKind;
using MarrowfenKit::Move;
using Platform::FileURL;
namespace FileMover = MarrowfenKit::FileMover;
namespace UniqueName = MarrowfenKit::UniqueName;
namespace fs = Platform::FileSystem;

TEST(FileOpError, Messages) {
    struct Case {
        FileOpError error;
        const char* message;
    } cases[] = {
        {FileOpError::notAFolder("/Users/a/Docs/"), "“Docs” isn't a folder."},
        {FileOpError::missing("/a/report.pdf"), "“report.pdf” isn't there any more."},
        {FileOpError::intoItself("/a/Photos"), "“Photos” can't be moved into itself."},
        {FileOpError::conflicts(1), "1 name has a problem; fix it first."},
        {FileOpError::conflicts(3), "3 names have problems; fix them first."},
        {FileOpError::failed("Disk full"), "Disk full"},
    };
    for (const auto& c : cases) {
        // Both accessors must give the same text. It names only the last path component, also when
        // the path ends in a slash: "/Users/a/Docs/" gives “Docs”.
        EXPECT_EQ(c.error.errorDescription(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    // Equality takes in the kind of error as well as the path, which is what lets the tests below
    // compare whole errors.
    EXPECT_EQ(FileOpError::missing("/a"), FileOpError::missing("/a"));
    EXPECT_FALSE(FileOpError::missing("/a") == FileOpError::notAFolder("/a"));
}

TEST(UniqueName, NumbersBeforeTheExtension) {
    struct Case {
        const char* name;
        ItemKind kind;
        int taken;  // how many candidates are taken before the free one
        const char* expected;
    } cases[] = {
        {"report.pdf", ItemKind::file, 0, "report.pdf"},
        {"report.pdf", ItemKind::file, 1, "report 2.pdf"},
        {"report.pdf", ItemKind::file, 2, "report 3.pdf"},
        {"archive.tar.gz", ItemKind::file, 1, "archive.tar 2.gz"},
        {"Photos.2024", ItemKind::folder, 1, "Photos.2024 2"},
        {"README", ItemKind::file, 1, "README 2"},
        {".profile", ItemKind::file, 1, ".profile 2"},
    };
    for (const auto& c : cases) {
        int asked = 0;
        // The callback says "taken" for the first `taken` candidates. With 2, "report.pdf" and
        // "report 2.pdf" are refused and the third candidate, "report 3.pdf", is used: numbering
        // starts at 2. A folder's dot starts no extension, and neither does a leading dot.
        auto url = UniqueName::url(c.name, FileURL("/f"), c.kind, [&](const FileURL&) { return asked++ < c.taken; });
        EXPECT_EQ(url.path(), std::string("/f/") + c.expected) << c.name;
    }
}

class FileMoverTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;

    // Turns the thrown error into a value, so that one EXPECT_EQ checks its kind and its path. An
    // empty optional never equals an expected error, so a call that throws nothing fails the
    // comparison.
    template <typename Call>
    static std::optional<FileOpError> fileOpErrorOf(Call call) {
        return TestSupport::thrownBy<FileOpError>(call);
    }
};

TEST_F(FileMoverTest, ChecksRunBeforeAnyMove) {
    auto dest = dir.folder("dest");
    auto a = dir.file("a.txt", "a");
    auto file = dir.file("plain", "");
    auto tree = dir.folder("tree/sub");

    EXPECT_TRUE(FileMover::move({}, dest).empty());
    // The destination is checked even when there is nothing to move; an empty batch succeeds only
    // with a real folder.
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({}, file); }), FileOpError::notAFolder(file.path()));
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({a}, dir / "nowhere"); }),
              FileOpError::notAFolder((dir / "nowhere").path()));
    // The valid item comes first on purpose: if items were checked one at a time while moving,
    // "a.txt" would already be gone when the second is found missing. The end of this test looks
    // for it in its old place.
    EXPECT_EQ(fileOpErrorOf([&] {
                  FileMover::move({a, dir / "gone"}, dest);
              }),
              FileOpError::missing((dir / "gone").path()));
    EXPECT_EQ(fileOpErrorOf([&] {
                  FileMover::move({a, dir / "tree"}, tree);
              }),
              FileOpError::intoItself((dir / "tree").path()));
    // The destination itself counts as "into itself", not only a folder below the item.
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({dest}, dest); }), FileOpError::intoItself(dest.path()));
    // Into a folder below the item: with a name that is not UTF-8 above a
    // precomposed one, and with the item named in decomposed form.
    struct Nested {
        const char* item;
        const char* folder;
    } nested[] = {
        {"caf\xE9", "caf\xE9/R\xC3\xA9sum\xC3\xA9"},
        {"Cafe\xCC\x81", "Caf\xC3\xA9/sub"},
    };
    for (const auto& n : nested) {
        auto item = dir.folder(n.item);
        auto below = dir.folder(n.folder);
        EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({item}, below); }), FileOpError::intoItself(item.path()))
            << n.folder;
    }
    // A link to a folder is a folder; a dangling link is missing.
    ASSERT_EQ(::symlink(dest.path().c_str(), (dir / "destlink").path().c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (dir / "dangling").path().c_str()), 0);
    // The error is about the item, which shows that the linked folder was accepted as the
    // destination.
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({dir / "dangling"}, dir / "destlink"); }),
              FileOpError::missing((dir / "dangling").path()));
    // None of the refused batches moved anything.
    EXPECT_TRUE(fs::exists(a));
    // Does not follow links, so even a dangling link left at that name would be noticed.
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("a.txt")));
}

TEST_F(FileMoverTest, FreeNamesAndSkippedItems) {
    auto dest = dir.folder("dest");
    dir.file("dest/report.pdf", "old");
    auto inside = dir.file("dest/inside.txt", "in");
    auto one = dir.file("x/report.pdf", "one");
    auto two = dir.file("y/report.pdf", "two");
    auto folderA = dir.folder("x/Photos");
    auto folderB = dir.folder("y/Photos");
    // A dangling link holds "report 3.pdf": it is never replaced.
    ASSERT_EQ(::symlink("/nonexistent", (dest.appending("report 3.pdf")).path().c_str()), 0);

    // The "/./" spelling must not matter: "inside.txt" is still recognised as being in the
    // destination already and is skipped, and the returned targets are in the plain form.
    auto moves = FileMover::move({one, inside, two, folderA, folderB}, dir / "dest/./");
    // One entry for each item really moved, in batch order, and none for "inside.txt". The first
    // report finds "report.pdf" taken and gets 2; the second finds the plain name, 2 (just used by
    // the first) and 3 (the link) taken and gets 4.
    std::vector<Move> expected = {
        {one, dest.appending("report 2.pdf")},
        {two, dest.appending("report 4.pdf")},
        {folderA, dest.appending("Photos")},
        {folderB, dest.appending("Photos 2")},
    };
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(fs::readFile(dest.appending("report.pdf")), "old");
    EXPECT_EQ(fs::readFile(dest.appending("report 2.pdf")), "one");
    EXPECT_EQ(fs::readFile(dest.appending("report 4.pdf")), "two");
    EXPECT_TRUE(fs::isSymbolicLink(dest.appending("report 3.pdf")));
    EXPECT_EQ(fs::readFile(inside), "in");
    EXPECT_TRUE(FileMover::move({inside}, dest).empty());
}

TEST_F(FileMoverTest, FailureOnThirdOfFivePutsTheFirstTwoBack) {
    auto dest = dir.folder("dest");
    // The third item's name is taken and its free name "<base> 2.txt" is
    // longer than the 255 bytes a name may have, so its move fails.
    const std::string longName = std::string(250, 'n') + ".txt";
    // The name has 250 + 4 = 254 bytes, so it can be created here; the added " 2" makes it 256.
    // The checks before the move find nothing wrong, and the failure comes only when the third
    // item's turn is reached.
    dir.file("dest/" + longName, "taken");
    std::vector<FileURL> items = {
        dir.file("s1/a.txt", "a"), dir.file("s2/b.txt", "b"), dir.file("s3/" + longName, "c"),
        dir.file("s4/d.txt", "d"), dir.file("s5/e.txt", "e"),
    };
    try {
        FileMover::move(items, dest);
        FAIL() << "the move should have failed";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENAMETOOLONG);
    }
    // The first two must be back under their old paths, and the other three must still be there.
    for (const auto& item : items) EXPECT_TRUE(fs::exists(item)) << item.path();
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("a.txt")));
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("b.txt")));
    EXPECT_EQ(fs::readFile(dest.appending(longName)), "taken");
}

TEST_F(FileMoverTest, ManyItemsSharingOneNameGetDistinctNames) {
    auto dest = dir.folder("dest");
    std::vector<FileURL> items;
    for (int i = 0; i < 30; ++i) items.push_back(dir.file("s" + std::to_string(i) + "/same.txt", std::to_string(i)));
    auto moves = FileMover::move(items, dest);
    ASSERT_EQ(moves.size(), items.size());
    // A set drops duplicates, so it reaches the size of the batch only if no two items were given
    // the same target.
    std::set<std::string> targets;
    for (size_t i = 0; i < moves.size(); ++i) {
        targets.insert(moves[i].to.path());
        // Each file holds its own index, which ties moves[i] to items[i] and shows that no file
        // was overwritten by a later one.
        EXPECT_EQ(fs::readFile(moves[i].to), std::to_string(i));
    }
    EXPECT_EQ(targets.size(), items.size());
    EXPECT_EQ(moves[0].to, dest.appending("same.txt"));
    // The first item keeps the plain name and the second gets 2, so the item at index 29 gets 30.
    EXPECT_EQ(moves[29].to, dest.appending("same 30.txt"));
}

TEST_F(FileMoverTest, AcrossVolumesTakenNamesAreSkippedAndNothingIsLeftBehind) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 4 << 20);
    const FileURL dest = volume.url();
    // Dangling links hold the plain names: the existence test calls them
    // free, the copy refuses them, and the next names are used.
    ASSERT_EQ(::symlink("/nonexistent", dest.appending("a.txt").path().c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", dest.appending("Photos").path().c_str()), 0);
    auto file = dir.file("a.txt", "a");
    auto folder = dir.folder("Photos");
    dir.file("Photos/p.jpg", "p");

    auto moves = FileMover::move({file, folder}, dest);
    std::vector<Move> expected = {{file, dest.appending("a 2.txt")}, {folder, dest.appending("Photos 2")}};
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(fs::readFile(dest.appending("a 2.txt")), "a");
    EXPECT_EQ(fs::readFile(dest.appending("Photos 2/p.jpg")), "p");
    EXPECT_FALSE(fs::existsNoFollow(file));
    EXPECT_FALSE(fs::existsNoFollow(folder));
    EXPECT_TRUE(fs::isSymbolicLink(dest.appending("a.txt")));
    EXPECT_TRUE(fs::isSymbolicLink(dest.appending("Photos")));
    // The retry stops at the first name that works; a further numbered file would be a leftover of
    // another attempt.
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("a 3.txt")));
}

TEST_F(FileMoverTest, AcrossVolumesFilesSavedIntoTheSourceDuringTheMoveAreKept) {
    // Another program saves files into a folder while it moves to another
    // volume. Only what the copy took may leave the source: every saved file
    // ends up in the copy or stays in the source.
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 64 << 20);
    auto project = dir.folder("Project");
    // Many small files make the copy take long enough for the writer's saves to fall into it.
    for (int i = 0; i < 3000; ++i) dir.file("Project/f" + std::to_string(i), "x");
    std::atomic<bool> stop{false};
    // Needs no lock: the writer alone touches it while it runs, and the test reads it only after
    // join().
    std::vector<std::string> saved;
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            std::string name = "saved" + std::to_string(i);
            try {
                fs::createFile(project.appending(name), name);
                // Recorded only after createFile has returned, so each name listed here was a
                // complete file at that moment.
                saved.push_back(name);
            } catch (const std::system_error&) {
                // The folder may be gone for a moment; nothing was saved then.
            }
            // Paces the other program's saves across the move, which is what
            // is tested; nothing waits on it.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::string failure;
    // The move may rightly end in an error when newly saved files keep the source folder from
    // being removed. The text is kept for the check at the end, and the test goes on to stop the
    // writer.
    try {
        FileMover::move({project}, volume.url());
    } catch (const std::system_error& e) {
        failure = e.what();
    }
    stop = true;
    writer.join();

    const FileURL copy = volume / "Project";
    // Without a single save the loop below would pass without testing anything.
    ASSERT_FALSE(saved.empty());
    for (const auto& name : saved) {
        const bool inSource = fs::existsNoFollow(project.appending(name));
        const bool inCopy = fs::existsNoFollow(copy.appending(name));
        // Either place will do, as it depends on timing whether the copy saw the file; being in
        // neither means it was deleted uncopied.
        EXPECT_TRUE(inSource || inCopy) << name << " was lost";
        if (inSource) {
            EXPECT_EQ(fs::readFile(project.appending(name)), name);
        }
    }
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(fs::existsNoFollow(copy.appending("f" + std::to_string(i)))) << i;
    // A source folder that is still there must have been reported, and one that is gone must have
    // caused no error.
    if (fs::existsNoFollow(project)) {
        EXPECT_NE(failure.find("couldn't remove it completely"), std::string::npos) << failure;
    } else {
        EXPECT_EQ(failure, "");
    }
}

TEST_F(FileMoverTest, AcrossVolumesAFullVolumeMovesTheDoneItemsBack) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 1 << 20);
    auto small = dir.file("small.txt", "small");
    auto large = dir.folder("Large");
    // The two files need 512 KiB + 1 MiB, more than the 1 MiB volume holds, so copying the folder
    // must fail whichever file comes first. By then "small.txt" has already been moved.
    dir.file("Large/a.bin", std::string(512 << 10, 'a'));
    dir.file("Large/b.bin", std::string(1 << 20, 'b'));
    try {
        FileMover::move({small, large}, volume.url());
        FAIL() << "the volume should have filled up";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOSPC) << e.what();
    }
    EXPECT_EQ(fs::readFile(small), "small");
    EXPECT_EQ(fs::readFile(dir / "Large/a.bin").size(), size_t{512} << 10);
    EXPECT_EQ(fs::readFile(dir / "Large/b.bin").size(), size_t{1} << 20);
    EXPECT_FALSE(fs::existsNoFollow(volume / "small.txt"));
    // The partial copy must be cleared away too, along with the item that was moved back.
    EXPECT_FALSE(fs::existsNoFollow(volume / "Large"));
}

TEST_F(FileMoverTest, ErrorsNameTheItemsConcerned) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 1 << 20);
    // A taken name whose free name "<base> 2.txt" is too long: the error
    // names that free name, on one volume and across volumes.
    const std::string longName = std::string(250, 'n') + ".txt";
    const std::string freeName = std::string(250, 'n') + " 2.txt";
    for (const FileURL& dest : {dir.folder("dest"), volume.url()}) {
        SCOPED_TRACE(dest.path());
        fs::createFile(dest.appending(longName), "taken");
        auto item = dir.file("src/" + longName, "mine");
        try {
            FileMover::move({item}, dest);
            ADD_FAILURE() << "the move should have failed";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), ENAMETOOLONG);
            // The path searched for is the 256-byte name that was tried, in the destination, not
            // the source path or the taken name.
            EXPECT_NE(std::string(e.what()).find("“" + dest.appending(freeName).path() + "”"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(fs::readFile(item), "mine");
        // Clears the source so that the round on the other volume can make the same file anew.
        fs::removeItem(item);
    }
    // An item that vanished during the batch (here inside a folder moved
    // before it) "isn't there any more", and the folder is moved back.
    auto folder = dir.file("Box/inner.txt", "inner").deletingLastPathComponent();
    auto inner = folder.appending("inner.txt");
    auto dest = dir.folder("dest2");
    try {
        // Both exist when the batch is checked, so it is accepted. Moving "Box" then takes
        // "inner.txt" along, and the second item's old path leads nowhere.
        FileMover::move({folder, inner}, dest);
        ADD_FAILURE() << "the move should have failed";
    } catch (const FileOpError& e) {
        EXPECT_EQ(e, FileOpError::missing(inner.path()));
        EXPECT_STREQ(e.what(), "“inner.txt” isn't there any more.");
    }
    EXPECT_EQ(fs::readFile(inner), "inner");
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("Box")));
}
