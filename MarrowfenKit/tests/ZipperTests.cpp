/*
 * Runs Zipper::zip on real files and checks the archive's name and entries, the errors, and that
 * nothing is left behind on success or failure. The zipper hands an argument list, ending in the
 * archive's path, to a runner that returns an exit status and error output. The tests pass in
 * runners that record the call and write a real archive, fail, throw, or interfere while the zip
 * is under way. The fixture points TMPDIR at an empty folder before each test, so a leftover shows
 * there. Later tests redirect TMPDIR again, to force staging elsewhere.
 */
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"
#include "Platform/ZipWriter.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "Tmpfs.h"
#include "ZipReading.h"

using MarrowfenKit::FileOpError;
using Platform::FileURL;
namespace Zipper = MarrowfenKit::Zipper;
namespace FileSystem = Platform::FileSystem;

namespace {

// Points the temporary folder (TMPDIR) at an empty folder of the test's
// own, so that a temporary folder left behind shows.
class ZipperTest : public ::testing::Test {
protected:
    // The folder has to exist before TMPDIR names it.
    void SetUp() override {
        tmp_ = dir.folder("tmp");
        environment_.set("TMPDIR", tmp_.path());
    }
    // Hidden entries count as well, so a leftover whose name starts with a dot is noticed too.
    bool temporaryFolderEmpty() const { return std::filesystem::is_empty(tmp_.path()); }

    // Records the argument lists and hands them to the real writer.
    Zipper::DittoRunner recording() {
        // Lets a test inspect the arguments and still get a readable archive. The function
        // captures this, so it must not be used after the fixture is gone.
        return [this](const std::vector<std::string>& arguments) {
            calls.push_back(arguments);
            auto r = Platform::ZipWriter::runArchiverArguments(arguments);
            return Zipper::DittoOutcome{r.exitStatus, r.standardError};
        };
    }

    // Members are destroyed in reverse order, so the folder TMPDIR points into is still there when
    // environment_ goes.
    TestSupport::TempDir dir;
    // One argument list for each run through recording(). It stays empty when zip gives up before
    // it calls the runner.
    std::vector<std::vector<std::string>> calls;

private:
    FileURL tmp_;
    TestSupport::ScopedEnvironment environment_;
};

// Keeps the archive's own order, so the comparisons below check the order of the entries too.
std::vector<std::string> names(const std::vector<TestSupport::ZipEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

}  // namespace

TEST_F(ZipperTest, OneFolderKeepsItselfAtTheTop) {
    dir.file("in/Photos/b.jpg", "jpeg bytes");
    auto sub = dir.file("in/Photos/Sub/caf\xC3\xA9.txt", "text").deletingLastPathComponent();
    auto run = dir.file("in/Photos/run.sh", "#!/bin/sh\n");
    ::chmod(run.path().c_str(), 0750);
    // The first element is the access time, the second the modification time. Whole seconds allow
    // an exact comparison with the time read back from the archive.
    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ::utimensat(AT_FDCWD, run.path().c_str(), times, 0);
    ASSERT_EQ(::symlink("../outside", (dir / "in/Photos/link").path().c_str()), 0);
    // Nothing ever writes to this pipe, so opening it for reading would block. It must be left
    // out, and the expected entries don't have it.
    ASSERT_EQ(::mkfifo((dir / "in/Photos/pipe").path().c_str(), 0600), 0);
    auto out = dir.folder("out");
    // Takes the obvious name, so the archive has to become "Photos 2.zip" and leave this file
    // alone.
    dir.file("out/Photos.zip", "someone else's");

    auto archive = Zipper::zip({dir / "in/Photos"}, out, recording());
    EXPECT_EQ(archive, out.appending("Photos 2.zip"));
    EXPECT_EQ(FileSystem::readFile(out.appending("Photos.zip")), "someone else's");
    ASSERT_EQ(calls.size(), 1u);
    const auto& args = calls[0];
    // Guards the fixed indexes below, up to args[7].
    ASSERT_EQ(args.size(), 8u);
    // A single folder is passed by its own path, and --keepParent puts its name at the top of the
    // archive.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 7),
              (std::vector<std::string>{"-c", "-k", "--norsrc", "--noextattr", "--noacl", "--keepParent",
                                        (dir / "in/Photos").path()}));
    // The archiver writes to "out.zip", not to the final name, which the archive gets only
    // afterwards.
    EXPECT_EQ(FileURL(args[7]).lastPathComponent(), "out.zip");

    bool ok = false;
    auto entries = TestSupport::readZip(archive.path(), &ok);
    ASSERT_TRUE(ok);
    // Names are in byte order, so "Sub/" with its capital S comes before "b.jpg". The checks below
    // rely on these positions: 0 is the folder, 2 the text file, 4 the link and 5 the script.
    EXPECT_EQ(names(entries), (std::vector<std::string>{"Photos/", "Photos/Sub/", "Photos/Sub/caf\xC3\xA9.txt",
                                                        "Photos/b.jpg", "Photos/link", "Photos/run.sh"}));
    EXPECT_EQ(entries[0].type, S_IFDIR);
    EXPECT_EQ(entries[2].contents, "text");
    EXPECT_EQ(entries[4].type, S_IFLNK);
    // The link is stored as a link with its text unchanged, although nothing exists at its target.
    EXPECT_EQ(entries[4].linkTarget, "../outside");
    EXPECT_EQ(entries[5].permissions, 0750u);
    EXPECT_EQ(entries[5].modified, 1600000000);
    EXPECT_TRUE(temporaryFolderEmpty());
    (void)sub;
}

TEST_F(ZipperTest, SeveralItemsSitAtTheTopUnderFreeNames) {
    auto first = dir.file("a/notes.txt", "first");
    auto second = dir.file("b/notes.txt", "second");
    auto file = dir.file("a/Report.final.pdf", "pdf");
    auto out = dir.folder("out");

    auto archive = Zipper::zip({first, second}, out, recording());
    EXPECT_EQ(archive, out.appending("Archive.zip"));
    ASSERT_EQ(calls.size(), 1u);
    const auto& args = calls[0];
    // Seven arguments instead of eight: several items are gathered in a folder called "Archive",
    // and --keepParent is left out so that this folder doesn't appear in the archive.
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
              (std::vector<std::string>{"-c", "-k", "--norsrc", "--noextattr", "--noacl"}));
    EXPECT_EQ(FileURL(args[5]).lastPathComponent(), "Archive");
    auto entries = TestSupport::readZip(archive.path());
    // A space sorts before a dot, so "notes 2.txt" comes first. It is the second item, renumbered
    // because the first already had the name.
    EXPECT_EQ(names(entries), (std::vector<std::string>{"notes 2.txt", "notes.txt"}));
    EXPECT_EQ(entries[0].contents, "second");
    EXPECT_EQ(entries[1].contents, "first");

    // One file: its name without the extension; the default runner (our own
    // writer where the archiver is not installed) makes a readable archive.
    auto single = Zipper::zip({file}, out);
    // Only the last extension goes, so "Report.final.pdf" gives "Report.final.zip", while the
    // entry inside keeps its full name.
    EXPECT_EQ(single, out.appending("Report.final.zip"));
    EXPECT_EQ(names(TestSupport::readZip(single.path())), (std::vector<std::string>{"Report.final.pdf"}));
    EXPECT_TRUE(temporaryFolderEmpty());
}

TEST_F(ZipperTest, BadInputWritesNothing) {
    auto out = dir.folder("out");
    auto present = dir.file("present.txt");
    struct Case {
        std::vector<FileURL> items;
        FileOpError error;
    };
    // One missing item is enough to refuse the whole request; the item that is present isn't
    // zipped alone.
    const Case cases[] = {
        {{}, FileOpError::failed("Nothing to compress.")},
        {{present, dir / "gone"}, FileOpError::missing((dir / "gone").path())},
    };
    for (const auto& c : cases) {
        try {
            Zipper::zip(c.items, out, recording());
            ADD_FAILURE() << "no error";
        } catch (const FileOpError& e) {
            EXPECT_EQ(e, c.error);
        }
    }
    // The input is checked before the archiver is ever called.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_TRUE(temporaryFolderEmpty());
}

TEST_F(ZipperTest, ArchiverFailuresBecomeErrorTexts) {
    auto item = dir.file("item.txt", "x");
    auto out = dir.folder("out");
    struct Case {
        int status;
        std::string errorOutput;
        std::string message;
    };
    // The message is the archiver's error output with the white space around it trimmed. If
    // nothing remains, as with " \n", a general text with the exit status takes its place. The
    // byte FF is not valid UTF-8 and becomes U+FFFD, written EF BF BD.
    const Case cases[] = {
        {1, "", "Couldn't make the zip (ditto 1)."},
        {3, " \n", "Couldn't make the zip (ditto 3)."},
        {1, "  ditto: item.txt: Permission denied\n\n", "ditto: item.txt: Permission denied"},
        {2, "bad \xFF byte\n", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto runner = [&](const std::vector<std::string>& arguments) {
            // Leaves a partial file at the archive's path before failing, so that the cleanup has
            // something to remove.
            FileSystem::createFile(FileURL(arguments.back()), "half an archive");
            return Zipper::DittoOutcome{c.status, c.errorOutput};
        };
        try {
            Zipper::zip({item}, out, runner);
            ADD_FAILURE() << "no error";
        } catch (const FileOpError& e) {
            EXPECT_EQ(e, FileOpError::failed(c.message));
        }
    }
    // A runner that cannot start throws the system's error.
    auto unstartable = [](const std::vector<std::string>&) -> Zipper::DittoOutcome {
        throw std::system_error(ENOENT, std::generic_category(), "Couldn't start");
    };
    // Here the runner throws instead of returning a status, so zip is left through an exception,
    // and the temporary files have to go on that path as well.
    EXPECT_THROW(Zipper::zip({item, item}, out, unstartable), std::system_error);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_TRUE(temporaryFolderEmpty());
}

TEST_F(ZipperTest, NameTakenMeanwhileIsNeverReplaced) {
    auto item = dir.file("Notes.txt", "x");
    auto out = dir.folder("out");
    auto runner = [&](const std::vector<std::string>& arguments) {
        // Made inside the runner, so the file turns up while the zip is under way and holds the
        // name before the finished archive can be put in place.
        FileSystem::createFile(out.appending("Notes.zip"), "arrived meanwhile");
        auto r = Platform::ZipWriter::runArchiverArguments(arguments);
        return Zipper::DittoOutcome{r.exitStatus, r.standardError};
    };
    try {
        Zipper::zip({item}, out, runner);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        // The clash is reported as EEXIST: zip neither overwrites the newcomer nor goes on to
        // "Notes 2.zip".
        EXPECT_EQ(e.code().value(), EEXIST);
    }
    EXPECT_EQ(FileSystem::readFile(out.appending("Notes.zip")), "arrived meanwhile");
    EXPECT_TRUE(temporaryFolderEmpty());
}

TEST_F(ZipperTest, TemporaryFolderNeverLiesInsideAnItem) {
    // The temporary folder is on another volume and the cache folder lies
    // inside the zipped folder "top", as does the archive's folder: an item
    // must neither be copied into itself nor carry the temporary folder into
    // the archive.
    HALVANE_MOUNT_TMPFS_OR_SKIP(volume, 8 << 20);
    const FileURL otherTmp = volume / "tmp";
    FileSystem::createDirectory(otherTmp);
    auto top = dir.folder("top");
    auto cache = dir.folder("top/cache");
    auto file = dir.file("top/sub/b.txt", "b");
    auto sub = file.deletingLastPathComponent();
    // Overrides the fixture's TMPDIR, so this test has to look for leftovers in otherTmp and not
    // with temporaryFolderEmpty().
    TestSupport::ScopedEnvironment environment;
    environment.set("TMPDIR", otherTmp.path()).set("XDG_CACHE_HOME", cache.path());

    struct Case {
        std::vector<FileURL> items;
        std::vector<std::string> entries;
    };
    // The order of the cases matters. The first leaves Archive.zip in top/sub, so the second,
    // which zips top, finds it there and lists it. Neither archive contains itself. In the first
    // case b.txt appears twice, as an item of its own and inside top.
    const Case cases[] = {
        {{file, top}, {"b.txt", "top/", "top/cache/", "top/sub/", "top/sub/b.txt"}},
        {{top}, {"top/", "top/cache/", "top/sub/", "top/sub/Archive.zip", "top/sub/b.txt"}},
    };
    for (const auto& c : cases) {
        // The number of items, 2 or 1, tells the two cases apart in a failure report.
        SCOPED_TRACE(c.items.size());
        try {
            auto archive = Zipper::zip(c.items, sub, recording());
            EXPECT_EQ(names(TestSupport::readZip(archive.path())), c.entries);
        } catch (const std::exception& e) {
            // Records the failure without ending the test, so the checks for leftovers below still
            // run.
            ADD_FAILURE() << e.what();
        }
    }
    // A staging folder left in one of these places would show as a name starting with a dot.
    for (const auto& folder : {dir.url(), top, cache, sub}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(cache.path()));
    EXPECT_TRUE(std::filesystem::is_empty(otherTmp.path()));
}

namespace {

constexpr uid_t nobody = 65534;

// Hands the whole tree below `root` (and `root` itself) to `uid`.
void chownTree(const std::string& root, uid_t uid) {
    // lchown changes a link itself and not its target. The iterator below doesn't yield the root,
    // so it needs a call of its own. The same number serves as user and group.
    ASSERT_EQ(::lchown(root.c_str(), uid, uid), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
    }
}

// Runs `work` in a child process as the user `uid`, the way an ordinary
// user runs the application (as root, permissions never stop a removal);
// returns its exit status, or -1 when it did not exit normally.
int runAs(uid_t uid, const std::function<int()>& work) {
    // The child gets a copy of the whole test process. It must end through _exit, which skips exit
    // handlers and the flushing of inherited output buffers that belong to the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Groups have to be dropped before the user, because afterwards the process lacks the
        // right to change them. Setting the saved ids too keeps the child from becoming root
        // again. Exit status 120 means that this step failed.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            ::_exit(120);
        }
        int status = 121;
        try {
            status = work();
        } catch (...) {
            // Boundary of the forked child: nothing may unwind into the test's
            // copy of the stack; the parent sees exit status 121.
        }
        ::_exit(status);
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all give -1; WEXITSTATUS has a
    // meaning only after a normal exit.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST_F(ZipperTest, ReadOnlyFoldersCopiedForTheArchiveLeaveNothingBehind) {
    // Two items, one holding a read-only folder, zipped by an ordinary user
    // whose temporary folder cannot be used: the hidden staging folder is
    // made in the destination, and must go on success and on failure.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    dir.file("a/Docs/Locked/inside.txt", "inside");
    dir.file("a/Docs/Locked/Deeper/more.txt", "more");
    auto notes = dir.file("b/notes.txt", "notes");
    auto out = dir.folder("out");
    auto unusableTmp = dir.folder("root-only");
    chownTree(dir.path(), nobody);
    // Has to follow chownTree, which has just handed this folder to nobody along with the rest.
    ASSERT_EQ(::lchown(unusableTmp.path().c_str(), 0, 0), 0);
    // Mode 0555 lacks write permission, so even the owner can't delete what is inside. A copy that
    // keeps the mode can't be removed until its folders are made writable again, and the nested
    // pair makes this necessary at two levels.
    ASSERT_EQ(::chmod((dir / "a/Docs/Locked/Deeper").path().c_str(), 0555), 0);
    ASSERT_EQ(::chmod((dir / "a/Docs/Locked").path().c_str(), 0555), 0);
    const std::vector<FileURL> items = {dir / "a/Docs", notes};

    // The variables are set in the child only, so the parent's environment stays as it was. Status
    // 0 means the zip succeeded and 1 a FileOpError; any other exception shows as 121 from runAs.
    auto zipAsNobody = [&](const Zipper::DittoRunner& runner) {
        return runAs(nobody, [&] {
            ::setenv("TMPDIR", unusableTmp.path().c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (dir / "no-cache").path().c_str(), 1);
            try {
                Zipper::zip(items, out, runner);
                return 0;
            } catch (const FileOpError&) {
                return 1;
            }
        });
    };
    // Lists hidden names too, so a staging folder left in the destination would appear beside the
    // archive.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };

    // The recorder runs in the child and adds to the child's copy of calls, so the parent can
    // judge only by the exit status and the files.
    EXPECT_EQ(zipAsNobody(recording()), 0);
    EXPECT_EQ(listing(), (std::vector<std::string>{"Archive.zip"}));
    EXPECT_EQ(names(TestSupport::readZip(out.appending("Archive.zip").path())),
              (std::vector<std::string>{"Docs/", "Docs/Locked/", "Docs/Locked/Deeper/", "Docs/Locked/Deeper/more.txt",
                                        "Docs/Locked/inside.txt", "notes.txt"}));
    // Empties the destination again, so that after the failing run anything found there must come
    // from that run.
    FileSystem::removeItem(out.appending("Archive.zip"));

    auto failing = [](const std::vector<std::string>&) { return Zipper::DittoOutcome{1, "no room"}; };
    // Status 1 shows that the zip failed with a FileOpError, the expected outcome, and not through
    // a crash or a failed change of user.
    EXPECT_EQ(zipAsNobody(failing), 1);
    EXPECT_TRUE(listing().empty());
    EXPECT_TRUE(std::filesystem::is_empty(unusableTmp.path()));
}
