#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"

using Platform::FileURL;
namespace fs = Platform::FileSystem;

namespace {

int errorOf(auto&& call) {
    try {
        call();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

}  // namespace

TEST(FileSystem, RenameNeverReplaces) {
    TestSupport::TempDir dir;
    auto a = dir.file("a", "one");
    auto b = dir.file("b", "two");
    EXPECT_EQ(errorOf([&] { fs::renameNoReplace(a, b); }), EEXIST);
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
    ASSERT_EQ(::symlink("/nonexistent/target", (dir / "src/dangling").path().c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "src/linkdir").path().c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "src/pipe").path().c_str(), 0600), 0);

    fs::copyItem(dir / "src", dir / "copy");
    EXPECT_EQ(fs::readFile(dir / "copy/sub/deep.txt"), "deep");
    EXPECT_TRUE(fs::isSymbolicLink(dir / "copy/dangling"));
    EXPECT_TRUE(fs::isSymbolicLink(dir / "copy/linkdir"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "copy/run.sh").path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    ASSERT_EQ(::lstat((dir / "copy/pipe").path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder is never copied into itself: that copy would never end.
    dir.folder("src/sub/inner");
    ASSERT_EQ(::symlink((dir / "src/sub").path().c_str(), (dir / "toSub").path().c_str()), 0);
    for (const char* into : {"src/copy", "src/sub/inner/copy", "toSub/copy"}) {
        EXPECT_EQ(errorOf([&] { fs::copyItem(dir / "src", dir / into); }), EINVAL) << into;
        EXPECT_FALSE(fs::existsNoFollow(dir / into)) << into;
    }

    // An existing destination is refused and left as it was.
    dir.file("other/keep.txt", "keep");
    EXPECT_EQ(errorOf([&] { fs::copyItem(dir / "src", dir / "other"); }), EEXIST);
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
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        int code = errorOf([&] { fs::copyItem(dir / "src", dir / "copy"); });
        ::_exit(code == EACCES ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(locked.path().c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string src = "src" + std::to_string(run), copy = "copy" + std::to_string(run);
        const std::string readOnly = run == 0 ? "a" : "b", locked = run == 0 ? "b" : "a";
        dir.file(src + "/" + readOnly + "/f.txt", "f");
        auto lockedFolder = dir.folder(src + "/" + locked);
        ::chmod((dir / src).path().c_str(), 0755);
        ::chmod((dir / (src + "/" + readOnly)).path().c_str(), 0555);
        ::chmod(lockedFolder.path().c_str(), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            int code = errorOf([&] { fs::copyItem(dir / src, dir / copy); });
            ::_exit(code == EACCES && !fs::existsNoFollow(dir / copy) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(fs::existsNoFollow(dir / copy));
    }
}

TEST(FileSystem, RemoveNeverFollowsLinksOutOfTheTree) {
    TestSupport::TempDir dir;
    auto outside = dir.file("outside/keep.txt", "keep");
    dir.file("tree/a/b.txt", "b");
    ASSERT_EQ(::symlink((dir / "outside").path().c_str(), (dir / "tree/a/link").path().c_str()), 0);
    fs::removeItem(dir / "tree");
    EXPECT_FALSE(fs::existsNoFollow(dir / "tree"));
    EXPECT_EQ(fs::readFile(outside), "keep");
}

TEST(FileSystem, CreateFileIsExclusive) {
    TestSupport::TempDir dir;
    auto f = dir.file("f", "first");
    EXPECT_EQ(errorOf([&] { fs::createFile(f, "second"); }), EEXIST);
    EXPECT_EQ(fs::readFile(f), "first");
    EXPECT_EQ(errorOf([&] { fs::createDirectory(f); }), EEXIST);
}

TEST(FileSystem, ReadFileRefusesFIFOsWithoutBlocking) {
    TestSupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").path().c_str(), 0600), 0);
    EXPECT_EQ(errorOf([&] { fs::readFile(dir / "pipe"); }), EINVAL);
    EXPECT_EQ(errorOf([&] { fs::readFile(dir.url()); }), EISDIR);
}

TEST(FileSystem, AtomicWriteReplacesOwnFile) {
    TestSupport::TempDir dir;
    auto f = dir.file("config.json", "old");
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
    EXPECT_FALSE(fs::isRegularFile(dir / "dangling"));
    EXPECT_FALSE(fs::isRegularFile(dir / "missing"));
}
