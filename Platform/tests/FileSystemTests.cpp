/*
 * Runs file operations on real files and checks what is on disk afterwards, above all what a
 * refused or failed call leaves behind. Errors are compared as errno values through errnoThrownBy,
 * which gives 0 when nothing was thrown. copyItem returns a record that removeCopied holds against
 * the source before it deletes, and copiedLike makes such a record from a copy already there.
 * Tests that must act in the middle of an operation install a hook in Platform::Seams and take it
 * out afterwards. Missing permissions come from running as another user, and lack of space from
 * small tmpfs volumes.
 */
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KilledAtStep.h"
#include "OtherUser.h"
#include "Platform/LockedFile.h"
#include "Platform/Seams.h"
#include "TempDir.h"
#include "Thrown.h"
#include "Tmpfs.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

using Platform::FileURL;
namespace fs = Platform::FileSystem;
using TestSupport::errnoThrownBy;

TEST(FileSystem, RenameNeverReplaces) {
    TestSupport::TempDir dir;
    auto a = dir.file("a", "one");
    auto b = dir.file("b", "two");
    // A plain rename would replace "b" without an error, so both files are read afterwards to see
    // that neither was touched.
    EXPECT_EQ(errnoThrownBy([&] { fs::renameNoReplace(a, b); }), EEXIST);
    EXPECT_EQ(fs::readFile(b), "two");
    EXPECT_EQ(fs::readFile(a), "one");
    fs::renameNoReplace(a, dir / "c");
    EXPECT_FALSE(fs::existsNoFollow(a));
    EXPECT_EQ(fs::readFile(dir / "c"), "one");
}

TEST(FileSystem, CopyKeepsTreeLinksModesAndNeverMerges) {
    TestSupport::TempDir dir;
    dir.file("src/sub/deep.txt", "deep");
    auto exec = dir.file("src/run.sh", "#!/bin/sh\n");
    ::chmod(exec.path().c_str(), 0751);
    // Copying has to recreate the link itself, since following this one would fail with ENOENT.
    ASSERT_EQ(::symlink("/nonexistent/target", (dir / "src/dangling").path().c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "src/linkdir").path().c_str()), 0);
    // A pipe has to be made anew in the copy. Opening it to read its contents could block for want
    // of a writer.
    ASSERT_EQ(::mkfifo((dir / "src/pipe").path().c_str(), 0600), 0);

    fs::copyItem(dir / "src", dir / "copy");
    EXPECT_EQ(fs::readFile(dir / "copy/sub/deep.txt"), "deep");
    EXPECT_TRUE(fs::isSymbolicLink(dir / "copy/dangling"));
    EXPECT_TRUE(fs::isSymbolicLink(dir / "copy/linkdir"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "copy/run.sh").path().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0751 is unlike the usual modes
    // for new files, so a default would be noticed.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    ASSERT_EQ(::lstat((dir / "copy/pipe").path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder is never copied into itself: that copy would never end.
    dir.folder("src/sub/inner");
    ASSERT_EQ(::symlink((dir / "src/sub").path().c_str(), (dir / "toSub").path().c_str()), 0);
    // The third path does not begin with the source's path, but "toSub" leads into src/sub, so
    // comparing the paths as text would miss it.
    for (const char* into : {"src/copy", "src/sub/inner/copy", "toSub/copy"}) {
        EXPECT_EQ(errnoThrownBy([&] { fs::copyItem(dir / "src", dir / into); }), EINVAL) << into;
        EXPECT_FALSE(fs::existsNoFollow(dir / into)) << into;
    }

    // An existing destination is refused and left as it was.
    dir.file("other/keep.txt", "keep");
    EXPECT_EQ(errnoThrownBy([&] { fs::copyItem(dir / "src", dir / "other"); }), EEXIST);
    EXPECT_EQ(fs::readFile(dir / "other/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(dir / "other/sub"));
}

TEST(FileSystem, FailedCopyLeavesNoPartialCopy) {
    // An unreadable folder half-way through the tree makes the copy fail
    // after it has written part of it. Tests run as root, where permissions
    // do not stop anything, so the copy runs in a child as "nobody".
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.file("src/a.txt", "a");
    auto locked = dir.folder("src/b");
    dir.file("src/b/c.txt", "c");
    ::chmod((dir / "src").path().c_str(), 0755);
    ::chmod((dir / "src/a.txt").path().c_str(), 0644);
    ::chmod(locked.path().c_str(), 0);
    // The child answers with its exit status, 0 only if the copy failed with EACCES, and the
    // parent does the checks.
    int status = TestSupport::runAsOtherUser(
        [&] { return errnoThrownBy([&] { fs::copyItem(dir / "src", dir / "copy"); }) == EACCES ? 0 : 1; });
    ::chmod(locked.path().c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::existsNoFollow(dir / "copy"));
    EXPECT_EQ(fs::readFile(dir / "src/b/c.txt"), "c");
}

TEST(FileSystem, FailedCopyRemovesReadOnlyFoldersItCopied) {
    // A read-only folder copied before the failure is part of the partial
    // copy and goes with it. Which of "a" and "b" is copied first depends on
    // the file system, so both arrangements run: in one of them the
    // read-only folder is done when the unreadable one fails.
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    // The first round makes "a" read-only and "b" unreadable, and the second swaps them.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string src = "src" + std::to_string(run), copy = "copy" + std::to_string(run);
        const std::string readOnly = run == 0 ? "a" : "b", locked = run == 0 ? "b" : "a";
        dir.file(src + "/" + readOnly + "/f.txt", "f");
        auto lockedFolder = dir.folder(src + "/" + locked);
        ::chmod((dir / src).path().c_str(), 0755);
        ::chmod((dir / (src + "/" + readOnly)).path().c_str(), 0555);
        ::chmod(lockedFolder.path().c_str(), 0);
        // The clean-up runs as this user too, and nobody but root can unlink f.txt from a folder
        // with mode 0555, so the folder's mode must be changed before it can be emptied.
        int status = TestSupport::runAsOtherUser([&] {
            int code = errnoThrownBy([&] { fs::copyItem(dir / src, dir / copy); });
            return code == EACCES && !fs::existsNoFollow(dir / copy) ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(fs::existsNoFollow(dir / copy));
    }
}

TEST(FileSystem, RemoveNeverFollowsLinksOutOfTheTree) {
    TestSupport::TempDir dir;
    auto outside = dir.file("outside/keep.txt", "keep");
    dir.file("tree/a/b.txt", "b");
    // The link sits two levels down, so it is met while the tree is being emptied and not as the
    // item given.
    ASSERT_EQ(::symlink((dir / "outside").path().c_str(), (dir / "tree/a/link").path().c_str()), 0);
    fs::removeItem(dir / "tree");
    EXPECT_FALSE(fs::existsNoFollow(dir / "tree"));
    EXPECT_EQ(fs::readFile(outside), "keep");
}

TEST(FileSystem, CreateFileIsExclusive) {
    TestSupport::TempDir dir;
    auto f = dir.file("f", "first");
    EXPECT_EQ(errnoThrownBy([&] { fs::createFile(f, "second"); }), EEXIST);
    EXPECT_EQ(fs::readFile(f), "first");
    // Creating a folder is just as exclusive, also when the name belongs to a file.
    EXPECT_EQ(errnoThrownBy([&] { fs::createDirectory(f); }), EEXIST);
}

TEST(FileSystem, ReadFileRefusesFIFOsWithoutBlocking) {
    TestSupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").path().c_str(), 0600), 0);
    // An ordinary open for reading waits until someone opens the pipe for writing. Nobody does so
    // here, so a blocking open would hang the test.
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(dir / "pipe"); }), EINVAL);
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(dir.url()); }), EISDIR);
}

TEST(FileSystem, AtomicWriteReplacesOwnFile) {
    TestSupport::TempDir dir;
    auto f = dir.file("config.json", "old");
    // The old file already has the name, so unlike createFile this call must replace it.
    fs::writeFileAtomically(f, "new");
    EXPECT_EQ(fs::readFile(f), "new");
}

TEST(FileSystem, RegularFileTestFollowsLinksAndRefusesEverythingElse) {
    TestSupport::TempDir dir;
    auto file = dir.file("file");
    ASSERT_EQ(::mkfifo((dir / "pipe").path().c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.path().c_str(), (dir / "link").path().c_str()), 0);
    ASSERT_EQ(::symlink("gone", (dir / "dangling").path().c_str()), 0);
    EXPECT_TRUE(fs::isRegularFile(file));
    EXPECT_TRUE(fs::isRegularFile(dir / "link"));
    EXPECT_FALSE(fs::isRegularFile(dir / "pipe"));
    EXPECT_FALSE(fs::isRegularFile(dir.url()));
    // A link whose target is missing gives false, like a missing file, and not an exception.
    EXPECT_FALSE(fs::isRegularFile(dir / "dangling"));
    EXPECT_FALSE(fs::isRegularFile(dir / "missing"));
}

TEST(FileSystem, RenameFallbackClaimsTheNameSoNoFolderIsReplaced) {
    // Without no-replace renames a folder renamed onto an empty folder would
    // replace it; the fallback claims the name first.
    TestSupport::TempDir dir;
    // One attempt to rename: what is moved, what already has the target name, and the errno value
    // expected, where 0 means that the rename goes through.
    struct Case {
        const char* name;
        bool sourceIsFolder;
        const char* atTarget;  // "", "folder" (empty), "file"
        int error;
    } cases[] = {
        {"folder to a free name", true, "", 0},       {"folder onto an empty folder", true, "folder", EEXIST},
        {"folder onto a file", true, "file", EEXIST}, {"file onto an empty folder", false, "folder", EEXIST},
        {"file onto a file", false, "file", EEXIST},  {"file to a free name", false, "", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so what one leaves behind cannot get in the way of
        // the next.
        auto case_ = dir.folder("case" + std::to_string(n++));
        auto from = c.sourceIsFolder ? case_.appending("from") : case_.appending("from.txt");
        if (c.sourceIsFolder) {
            fs::createDirectory(from);
            fs::createFile(from.appending("inside.txt"), "inside");
        } else {
            fs::createFile(from, "from");
        }
        auto to = case_.appending("to");
        if (std::string(c.atTarget) == "folder") fs::createDirectory(to);
        if (std::string(c.atTarget) == "file") fs::createFile(to, "there");
        EXPECT_EQ(errnoThrownBy([&] { fs::renameNoReplaceFallback(from, to); }), c.error);
        if (c.error == 0) {
            EXPECT_FALSE(fs::existsNoFollow(from));
            // For a folder the file inside is read, which shows that its contents moved along with
            // it.
            EXPECT_EQ(fs::readFile(c.sourceIsFolder ? to.appending("inside.txt") : to),
                      c.sourceIsFolder ? "inside" : "from");
        } else {
            EXPECT_TRUE(fs::existsNoFollow(from));
            if (std::string(c.atTarget) == "folder") {
                EXPECT_TRUE(fs::isDirectory(to));
                // The target was empty before. Finding inside.txt in it would mean that the source
                // had taken its place.
                EXPECT_FALSE(fs::existsNoFollow(to.appending("inside.txt")));
            } else {
                EXPECT_EQ(fs::readFile(to), "there");
            }
        }
    }
    // A rename that fails after the claim gives the claimed name back.
    auto folder = dir.folder("into/self");
    // The system refuses to move a folder below itself with EINVAL, and the target's parent
    // exists, so the name can be claimed before the rename fails.
    EXPECT_EQ(errnoThrownBy([&] { fs::renameNoReplaceFallback(dir / "into", dir / "into/self/below"); }), EINVAL);
    EXPECT_FALSE(fs::existsNoFollow(dir / "into/self/below"));
}

TEST(FileSystem, RemoveCopiedLeavesWhatArrivedOrChangedSinceTheCopy) {
    TestSupport::TempDir dir;
    dir.file("src/keep/same.txt", "same");
    dir.file("src/gone.txt", "gone");
    dir.file("src/rewritten.txt", "old");
    dir.file("src/replaced.txt", "old");
    dir.file("src/sub/deep.txt", "deep");
    // The record describes the source as it was at this moment; the changes that follow are what
    // removeCopied has to notice.
    auto copied = fs::copyItem(dir / "src", dir / "copy");

    // Keeps the folder "keep" from being removed, while same.txt beside it is unchanged and still
    // goes.
    dir.file("src/keep/new.txt", "saved during the move");
    { std::ofstream(dir.path() + "/src/rewritten.txt", std::ios::app) << " and more"; }
    // The file is deleted and made anew under its old name. "old" and "new" are both three bytes
    // long, so the size alone would not give the change away.
    ASSERT_EQ(::unlink((dir / "src/replaced.txt").path().c_str()), 0);
    dir.file("src/replaced.txt", "new");

    try {
        fs::removeCopied(dir / "src", copied);
        ADD_FAILURE() << "removing the source completely should fail";
    } catch (const std::system_error& e) {
        // The files that stay keep their folders from being removed, which surfaces as ENOTEMPTY.
        // The message must also say that the copy itself was made.
        EXPECT_EQ(e.code().value(), ENOTEMPTY);
        EXPECT_NE(
            std::string(e.what()).find("Copied “" + (dir / "src").path() + "”, but couldn't remove it completely"),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(fs::readFile(dir / "src/keep/new.txt"), "saved during the move");
    EXPECT_EQ(fs::readFile(dir / "src/rewritten.txt"), "old and more");
    EXPECT_EQ(fs::readFile(dir / "src/replaced.txt"), "new");
    EXPECT_FALSE(fs::existsNoFollow(dir / "src/keep/same.txt"));
    EXPECT_FALSE(fs::existsNoFollow(dir / "src/gone.txt"));
    // Everything in "sub" was copied and left unchanged, so the folder goes too.
    EXPECT_FALSE(fs::existsNoFollow(dir / "src/sub"));
    EXPECT_EQ(fs::readFile(dir / "copy/keep/same.txt"), "same");
    EXPECT_EQ(fs::readFile(dir / "copy/sub/deep.txt"), "deep");

    // Nothing new: everything goes, and an item already gone counts as removed.
    dir.file("other/a.txt", "a");
    auto whole = fs::copyItem(dir / "other", dir / "other copy");
    fs::removeCopied(dir / "other", whole);
    EXPECT_FALSE(fs::existsNoFollow(dir / "other"));
    // The same record is used a second time, when nothing it lists is there any more.
    EXPECT_NO_THROW(fs::removeCopied(dir / "other", whole));
}

// A copy is taken for the like of an item only when everything of the
// item has its like in it; then removeCopied takes the item away.
TEST(FileSystem, CopiedLikeFindsOnlyACopyOfEverythingInTheItem) {
    const std::string large(200000, 'x');  // read in several pieces
    struct Case {
        const char* name;
        // Changes the copy of "item" (a file "big", a link "link", a folder
        // "sub" with a file "small") at `copy`.
        std::function<void(const FileURL& copy)> change;
        bool like;
    } cases[] = {
        {"a whole copy", [](const FileURL&) {}, true},
        {"a copy holding more", [](const FileURL& copy) { fs::createFile(copy.appending("sub/new"), "new"); }, true},
        {"the last byte of a large file differs",
         [&](const FileURL& copy) {
             // The old file must go first, because createFile refuses a name in use.
             fs::removeItem(copy.appending("big"));
             // Dropping one x and adding a y keeps the size at 200000 bytes, so only comparing the
             // contents to the very end finds the difference.
             fs::createFile(copy.appending("big"), large.substr(1) + "y");
         },
         false},
        {"a file missing below", [](const FileURL& copy) { fs::removeItem(copy.appending("sub/small")); }, false},
        {"a link to elsewhere",
         [](const FileURL& copy) {
             fs::removeItem(copy.appending("link"));
             // Still a link under the same name, but with another target text.
             ASSERT_EQ(::symlink("elsewhere", copy.appending("link").path().c_str()), 0);
         },
         false},
        {"a folder where a file was",
         [](const FileURL& copy) {
             fs::removeItem(copy.appending("sub/small"));
             // The name is still there, so a check for names alone would accept this copy.
             fs::createDirectory(copy.appending("sub/small"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        dir.file("item/big", large);
        dir.file("item/sub/small", "small");
        ASSERT_EQ(::symlink("big", (dir / "item/link").path().c_str()), 0);
        fs::copyItem(dir / "item", dir / "copy");
        c.change(dir / "copy");
        const auto copied = fs::copiedLike(dir / "item", dir / "copy");
        EXPECT_EQ(copied.has_value(), c.like);
        // Without a full likeness there is no record, and so nothing that removeCopied could be
        // given.
        if (!copied) continue;
        // A record made by comparing is used here just like one returned by copyItem.
        fs::removeCopied(dir / "item", *copied);
        EXPECT_FALSE(fs::existsNoFollow(dir / "item"));
        EXPECT_EQ(fs::readFile(dir / "copy/big"), large);
    }
}

TEST(FileSystem, MoveAcrossVolumesKeepsTheCopyWhenTheSourceCannotBeRemoved) {
    // The tmpfs volume is a file system of its own, so a rename from the temporary folder cannot
    // work and the move has to copy and then remove.
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 4 << 20);
    TestSupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.file("src/a.txt", "a");
    dir.file("src/sub/b.txt", "b");
    auto dest = volume / "dest";
    fs::createDirectory(dest);
    ::chmod(dest.path().c_str(), 0777);
    // As another user the source can be read but not removed: its folder
    // belongs to root.
    int status = TestSupport::runAsOtherUser([&] {
        int error = errnoThrownBy([&] { fs::moveItem(dir / "src", dest.appending("src")); });
        // Adding 10 keeps any other outcome away from 0: a move that wrongly succeeded gives 10,
        // and another error shows as its code plus 10.
        return error == EACCES ? 0 : 10 + error;
    });
    EXPECT_EQ(status, 0);
    // Once the copy is complete it stays although the source could not be removed, so both places
    // hold the whole tree.
    EXPECT_EQ(fs::readFile(dest.appending("src/a.txt")), "a");
    EXPECT_EQ(fs::readFile(dest.appending("src/sub/b.txt")), "b");
    EXPECT_EQ(fs::readFile(dir / "src/a.txt"), "a");
    EXPECT_EQ(fs::readFile(dir / "src/sub/b.txt"), "b");
}

TEST(FileSystem, MoveOntoAFullVolumeLosesNothingAndLeavesNoPartialCopy) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 1 << 20);
    TestSupport::TempDir dir;
    dir.file("src/small.txt", "small");
    // Three MiB cannot fit on a volume of one MiB, while small.txt can, so the folder's copy may
    // be partly written when it fails.
    dir.file("src/large.bin", std::string(3 << 20, 'x'));
    // The file that could not be written is named, under the name its copy
    // was to have: the full volume's, never the source's.
    auto expectFullAt = [](const FileURL& written, auto work) {
        try {
            work();
            ADD_FAILURE() << "writing onto a full volume succeeded";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), ENOSPC);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // how the message begins.
            EXPECT_EQ(std::string(e.what()).rfind("Couldn't write “" + written.path() + "”:", 0), 0) << e.what();
        }
    };
    // Fails inside a folder, where the message must name the file below it. The next call fails on
    // a single file given directly.
    expectFullAt(volume / "src/large.bin", [&] { fs::moveItem(dir / "src", volume / "src"); });
    expectFullAt(volume / "big.bin", [&] { fs::copyItem(dir / "src/large.bin", volume / "big.bin"); });
    EXPECT_FALSE(fs::existsNoFollow(volume / "src"));
    EXPECT_FALSE(fs::existsNoFollow(volume / "big.bin"));
    // The source must be whole after a failed move, so nothing may be removed from it before the
    // copy is complete.
    EXPECT_EQ(fs::readFile(dir / "src/small.txt"), "small");
    EXPECT_EQ(fs::readFile(dir / "src/large.bin").size(), size_t{3} << 20);
}

// A tree copied by several threads: every item keeps its bytes, mode and
// modification time (a folder's time is set after everything in it is
// copied); a volume that fills up half-way leaves nothing behind.
TEST(FileSystem, ATreeCopiedSideBySideIsWholeOrNotThere) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 2 << 20);
    TestSupport::TempDir dir;
    // Makes 40 folders of 12 files, 480 in all, eight folders under each of f0 to f4. Sizes run
    // from 0 bytes for the first file to 39 * 97 + 11 * 13 = 3926 for the last, and the letter
    // depends on the file's number, so files that were mixed up would show.
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 12; ++file) {
            dir.file("src/f" + std::to_string(folder % 5) + "/g" + std::to_string(folder) + "/" + std::to_string(file),
                     std::string(static_cast<size_t>(folder * 97 + file * 13), char('a' + file)));
        }
    }
    ::chmod((dir / "src/f1/g6/3").path().c_str(), 0600);
    ::chmod((dir / "src/f2/g7/4").path().c_str(), 0750);
    ::chmod((dir / "src/f3/g8").path().c_str(), 0555);
    // Every item's time set apart from its neighbours', folders last.
    long stamp = 1'000'000'000;
    for (const auto& entry : std::filesystem::recursive_directory_iterator((dir / "src").path())) {
        // The first time is the last access and the second the modification. Its 123 nanoseconds
        // would be lost by a copy that kept only whole seconds.
        const struct timespec times[2] = {{stamp, 0}, {stamp, 123}};
        ::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
        stamp += 1000;
    }
    // Maps each path below root to contents, mode and modification time. The paths are relative,
    // so that two trees in different places can compare equal.
    auto snapshot = [](const std::string& root) {
        std::map<std::string, std::tuple<std::string, mode_t, long, long>> items;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            struct stat st;
            ::lstat(entry.path().c_str(), &st);
            // Folders get an empty string for contents, but their mode and time are compared like
            // a file's.
            items[std::filesystem::relative(entry.path(), root).string()] = {
                entry.is_regular_file() ? fs::readFile(FileURL(entry.path().string())) : "", st.st_mode,
                st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        }
        return items;
    };
    fs::copyItem(dir / "src", dir / "copy");
    EXPECT_EQ(snapshot((dir / "copy").path()), snapshot((dir / "src").path()));

    // 2 MiB holds the folders and some of the files, not all of them.
    for (int i = 0; i < 16; ++i) dir.file("src/f4/large " + std::to_string(i), std::string(256 << 10, 'L'));
    // The 16 large files come to 4 MiB, twice the size of the volume.
    EXPECT_EQ(errnoThrownBy([&] { fs::copyItem(dir / "src", volume / "copy"); }), ENOSPC);
    // The volume must be empty, with neither the copy nor anything under a temporary name,
    // although the source has a read-only folder in it.
    EXPECT_EQ(TestSupport::sortedNames(volume.url()), std::vector<std::string>());
    ::chmod((dir / "src/f3/g8").path().c_str(), 0755);
}

TEST(FileSystem, SameItemComparesDeviceAndInodeWithoutFollowingLinks) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt");
    // Differs from a.txt only in case, so on a case-sensitive file system it is a separate file
    // with its own inode.
    auto upper = dir.file("A.txt");
    ASSERT_EQ(::link(a.path().c_str(), (dir / "hard").path().c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", (dir / "soft").path().c_str()), 0);
    EXPECT_TRUE(fs::isSameItem(a, a));
    EXPECT_TRUE(fs::isSameItem(a, dir / "hard"));
    EXPECT_FALSE(fs::isSameItem(a, upper));
    // The link has an inode of its own. Following it would lead to a.txt and give true.
    EXPECT_FALSE(fs::isSameItem(a, dir / "soft"));
    EXPECT_FALSE(fs::isSameItem(a, dir / "missing"));
    // Two missing items have no inode to compare, so even the same path twice is not the same
    // item.
    EXPECT_FALSE(fs::isSameItem(dir / "missing", dir / "missing"));
}

TEST(FileSystem, CappedReadRefusesALargerFileAndAnythingNotRegular) {
    TestSupport::TempDir dir;
    auto file = dir.file("ten.txt", "0123456789");
    // The cap itself is allowed: ten bytes pass with a cap of 10 and are refused with EFBIG at 9.
    EXPECT_EQ(fs::readFile(file, 10), "0123456789");
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(file, 9); }), EFBIG);
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(dir / "missing", 10); }), ENOENT);
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(FileURL(dir.path()), 10); }), EISDIR);
    ASSERT_EQ(::mkfifo((dir / "fifo").path().c_str(), 0600), 0);
    EXPECT_EQ(errnoThrownBy([&] { fs::readFile(dir / "fifo", 10); }), EINVAL);
}

TEST(FileSystem, TemporaryDirectoryIsNewPrivateAndNamedAfterItsPrefix) {
    TestSupport::TempDir dir;
    // The same prefix is used twice in one folder, so the part after it has to make the names
    // differ.
    const FileURL first = fs::createTemporaryDirectory(FileURL(dir.path()), ".work-");
    const FileURL second = fs::createTemporaryDirectory(FileURL(dir.path()), ".work-");
    EXPECT_NE(first, second);
    for (const FileURL& made : {first, second}) {
        EXPECT_EQ(made.deletingLastPathComponent(), FileURL(dir.path()));
        EXPECT_TRUE(made.lastPathComponent().starts_with(".work-"));
        // Six characters follow the prefix, which makes 12 for ".work-".
        EXPECT_EQ(made.lastPathComponent().size(), std::string_view(".work-XXXXXX").size());
        struct stat info {};
        ASSERT_EQ(::stat(made.path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Only the owner may list, enter or change the folder, whatever the access to its parent.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(errnoThrownBy([&] { fs::createTemporaryDirectory(dir / "missing", "x-"); }), ENOENT);
    EXPECT_EQ(errnoThrownBy([&] { fs::createTemporaryDirectory(dir.file("file", ""), "x-"); }), ENOTDIR);
}

namespace {

// What the copy looked like when its first file was created.
struct CopyWatch {
    // The members are static because the hook is a plain function and carries no state of its own;
    // the test sets them before each round.
    static inline FileURL destination;
    static inline FileURL staging;
    static inline bool takeTheName = false;
    // This and stagingSeen start at the values the test refuses, so its first round fails if the
    // hook is never reached.
    static inline bool destinationSeen = true;
    static inline bool stagingSeen = false;
    static inline std::atomic<bool> first = true;  // the files are copied on several threads

    static void hook(Platform::Seams::Step step, std::uint64_t) {
        // The step is tested first, so that other steps do not use up the flag. The exchange then
        // lets exactly one thread through, however many create files at the same time.
        if (step != Platform::Seams::Step::copyCreated || !first.exchange(false)) return;
        destinationSeen = fs::existsNoFollow(destination);
        stagingSeen = fs::existsNoFollow(staging);
        // Takes the final name while the copy is still under its staging name, so the copy finds
        // it in use when it is finished.
        if (takeTheName && !destinationSeen) fs::createFile(destination, "someone else's");
    }
};

}  // namespace

// A copy is written under its staging name and appears under its own name
// only once it is complete; something that takes the name meanwhile is
// never replaced, and the staged copy goes.
TEST(FileSystem, ACopyAppearsUnderItsNameOnlyWhenComplete) {
    for (bool takeTheName : {false, true}) {
        SCOPED_TRACE(takeTheName ? "the name taken meanwhile" : "complete");
        TestSupport::TempDir dir;
        dir.file("src/a.txt", "a");
        dir.file("src/sub/b.txt", "b");
        CopyWatch::destination = dir / "copy";
        CopyWatch::staging = dir / ".staged";
        CopyWatch::takeTheName = takeTheName;
        // The previous round used the flag up, so it is set again before the hook is installed.
        CopyWatch::first = true;
        // The function given to the run picks the staging path from the destination, here a fixed
        // name in the same folder, which the hook can look for.
        fs::CopyRun run([&](const FileURL& to) { return to.deletingLastPathComponent().appending(".staged"); });
        Platform::Seams::install(&CopyWatch::hook);
        const int error = errnoThrownBy([&] { fs::copyItem(dir / "src", dir / "copy", run); });
        // Taken out before the checks. An exception from the copy cannot skip this, because
        // errnoThrownBy has already turned it into a number.
        Platform::Seams::install(nullptr);
        EXPECT_FALSE(CopyWatch::destinationSeen);
        EXPECT_TRUE(CopyWatch::stagingSeen);
        EXPECT_FALSE(fs::existsNoFollow(dir / ".staged"));
        if (takeTheName) {
            // The file that took the name must survive with its contents, and the check before
            // this has shown that the staged tree is gone.
            EXPECT_EQ(error, EEXIST);
            EXPECT_EQ(fs::readFile(dir / "copy"), "someone else's");
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(fs::readFile(dir / "copy/sub/b.txt"), "b");
        }
    }
}

TEST(FileSystem, AtomicWritesFollowALinkWhenAskedAndTheirLeftoversGo) {
    TestSupport::TempDir dir;
    const auto target = dir.file("real/settings.json", "old");
    const auto link = dir / "settings.json";
    ASSERT_EQ(::symlink("real/settings.json", link.path().c_str()), 0);
    // The link's text is relative and is resolved against the folder holding the link, not the
    // working directory.
    EXPECT_EQ(fs::linkTarget(link), target);
    fs::writeFileAtomically(link, "new", 0644, Platform::LinkHandling::follow);
    EXPECT_TRUE(fs::isSymbolicLink(link));
    EXPECT_EQ(fs::readFile(target), "new");
    // Without the follow option the new file takes the link's own place, so the name becomes a
    // regular file.
    fs::writeFileAtomically(link, "plain");
    EXPECT_FALSE(fs::isSymbolicLink(link));

    // What a write killed before its rename leaves, and only that, goes.
    dir.file(".settings.json.0A1B2C3D.tmp", "cut off");
    dir.file(".settings.json.notours.tmp", "another's");
    dir.file(".other.json.0A1B2C3D.tmp", "another file's");
    // Of the three files, the one with settings.json and 0A1B2C3D in its name goes. The one with
    // "notours" in that place stays, and so does the one for other.json.
    fs::removeAtomicWriteLeftovers(link);
    EXPECT_EQ(
        TestSupport::sortedNames(dir.url()),
        (std::vector<std::string>{".other.json.0A1B2C3D.tmp", ".settings.json.notours.tmp", "real", "settings.json"}));
}

namespace {

// Clears the abandoned partial files while a writer's own is being written.
struct Holder {
    // Stays empty until the hook has run, so a hook that was never reached differs from a folder
    // found empty.
    static inline std::optional<std::vector<std::string>> seen;
    static inline std::string dir_;
    // Runs at every step reported while it is installed, and seen keeps the listing from the
    // latest one.
    static void hook(Platform::Seams::Step, std::uint64_t) {
        // Clears first and lists afterwards, so the listing shows what the clearing spared.
        Platform::LockedFile::removeAbandonedPartials(FileURL(dir_));
        seen = TestSupport::sortedNames(FileURL(dir_));
    }
};

}  // namespace

TEST(LockedFile, TellsTheFileOfALivingWriterFromAnAbandonedOne) {
    using Durability = Platform::LockedFile::Durability;
    TestSupport::TempDir dir;
    const auto url = dir / "job.journal";
    {
        auto held = Platform::LockedFile::create(url, "one", Durability::flushed);
        // While held lives, claiming fails even within the same process.
        EXPECT_FALSE(Platform::LockedFile::claim(url));
        EXPECT_EQ(errnoThrownBy([&] { Platform::LockedFile::create(url, "two", Durability::unflushed); }), EEXIST);
        // Replacing the contents must not let go of the claim, which the next check shows.
        held.replace("two", Durability::flushed);
        EXPECT_FALSE(Platform::LockedFile::claim(url));
        EXPECT_EQ(held.read(16), "two");
    }
    // Its writer gone, the file is anyone's.
    auto claimed = Platform::LockedFile::claim(url);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->read(16), "two");
    // The argument is a cap on the size: "two" has three bytes, so it passes under 16 and is
    // refused under 2.
    EXPECT_EQ(errnoThrownBy([&] { claimed->read(2); }), EFBIG);
    claimed->remove();
    EXPECT_FALSE(fs::existsNoFollow(url));

    // A writer killed before its file was in place leaves a partial file;
    // a living writer's partial file stays.
    const auto killed = TestSupport::runKilledAt(Platform::Seams::Step::atomicWriteStaged, 0, [&] {
        Platform::LockedFile::create(dir / "cut.journal", "x", Durability::flushed);
    });
    ASSERT_TRUE(killed.count);
    // Must be set before the hook is installed, as the hook reads the folder's path from here.
    Holder::dir_ = dir.path();
    Platform::Seams::install(&Holder::hook);
    auto living = Platform::LockedFile::create(dir / "living.journal", "y", Durability::unflushed);
    Platform::Seams::install(nullptr);
    ASSERT_TRUE(Holder::seen);
    ASSERT_EQ(Holder::seen->size(), 1u);  // the living writer's partial file alone
    // The partial file left is the living writer's, so the one for cut.journal has been cleared
    // away.
    EXPECT_NE(Holder::seen->front().find(".living.journal."), std::string::npos);
    // The living writer's partial file has become living.journal. job.journal was removed above,
    // and cut.journal never came to be.
    EXPECT_EQ(TestSupport::sortedNames(dir.url()), (std::vector<std::string>{"living.journal"}));
}
