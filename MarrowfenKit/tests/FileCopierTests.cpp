/*
 * Checks copying a list of items into a folder, on real files in a temporary directory. Bad input
 * is thrown as a FileOpError before anything is copied, while a copy that fails midway is reported
 * in the result beside the copies already made. The tests also cover how a free name is chosen
 * when the item's own name is taken.
 */
#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "Thrown.h"

using MarrowfenKit::FileOpError;
using MarrowfenKit::Move;
using Platform::FileURL;
namespace FileCopier = MarrowfenKit::FileCopier;
namespace FileSystem = Platform::FileSystem;

namespace {

// Turns the thrown error into a value, so the table below can compare it with the expected one.
std::optional<FileOpError> errorOf(const std::vector<FileURL>& items, const FileURL& folder) {
    return TestSupport::thrownBy<FileOpError>([&] { FileCopier::copy(items, folder); });
}

}  // namespace

TEST(FileCopier, BadInputIsRefusedBeforeAnyCopy) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt", "a");
    auto folder = dir.folder("Folder");
    auto sub = dir.folder("Folder/Sub");
    auto out = dir.folder("Out");
    // The link's own path does not lie under Folder, so comparing path text would miss this case;
    // the link has to be resolved to see that the target is inside the item.
    ASSERT_EQ(::symlink(sub.path().c_str(), (dir / "LinkToSub").path().c_str()), 0);
    struct Case {
        const char* what;
        std::vector<FileURL> items;
        FileURL folder;
        FileOpError error;
    };
    // The rows without items show that the folder is checked even when there is nothing to copy.
    // Some rows put a good item first, so copying while still checking would leave a.txt behind.
    const Case cases[] = {
        {"folder is a file, no items", {}, a, FileOpError::notAFolder(a.path())},
        {"folder missing, no items", {}, dir / "nowhere", FileOpError::notAFolder((dir / "nowhere").path())},
        {"second item missing", {a, dir / "gone.txt"}, out, FileOpError::missing((dir / "gone.txt").path())},
        {"folder into itself", {a, folder}, folder, FileOpError::intoItself(folder.path())},
        {"folder into its subfolder", {folder}, sub, FileOpError::intoItself(folder.path())},
        {"through a link to the subfolder", {folder}, dir / "LinkToSub", FileOpError::intoItself(folder.path())},
        {"missing comes first", {dir / "gone", folder}, sub, FileOpError::missing((dir / "gone").path())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.items, c.folder), c.error);
    }
    EXPECT_FALSE(FileSystem::existsNoFollow(out.appending("a.txt")));
    EXPECT_FALSE(FileSystem::existsNoFollow(sub.appending("Folder")));
    EXPECT_EQ(FileCopier::copy({}, out), FileCopier::Result{});
}

TEST(FileCopier, CopiesUnderFreeNames) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt", "alpha");
    ::chmod(a.path().c_str(), 0640);
    auto readme = dir.file("README", "r");
    auto version = dir.file("v1.2/inner.txt", "i").deletingLastPathComponent();

    // Copying into the folder the items already lie in makes each name taken. The number goes
    // before a file's extension, but a folder name such as v1.2 is not split at its dot.
    auto first = FileCopier::copy({a, readme, version}, dir.url());
    EXPECT_FALSE(first.failure.has_value());
    EXPECT_EQ(first.copies,
              (std::vector<Move>{{a, dir / "a 2.txt"}, {readme, dir / "README 2"}, {version, dir / "v1.2 2"}}));
    // The same file and folder, spelled with an extra "/./" and a trailing slash. The recorded
    // move must still equal the plain paths, and since "a 2.txt" now exists the next free name is
    // "a 3.txt".
    auto second = FileCopier::copy({FileURL(dir.path() + "/./a.txt")}, FileURL(dir.path() + "/"));
    EXPECT_EQ(second.copies, (std::vector<Move>{{a, dir / "a 3.txt"}}));

    EXPECT_EQ(FileSystem::readFile(dir / "a 3.txt"), "alpha");
    EXPECT_EQ(FileSystem::readFile(dir / "v1.2 2/inner.txt"), "i");
    struct stat st;
    ASSERT_EQ(::stat((dir / "a 2.txt").path().c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permission bits to compare
    // with 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileCopier, FailureStopsTheRunAndKeepsEarlierCopies) {
    TestSupport::TempDir dir;
    auto out = dir.folder("Out");
    // The third item's name is taken in the folder, and its free name
    // "<name> 2" is longer than a file name may be: its copy fails.
    std::string longName(254, 'n');
    // The 254-character name still fits the usual limit of 255, so both files with it can be
    // created; adding " 2" makes 256, which does not fit.
    std::vector<FileURL> items = {dir.file("one", "1"), dir.file("two", "2"), dir.file("src/" + longName, "3"),
                                  dir.file("four", "4"), dir.file("five", "5")};
    dir.file("Out/" + longName, "taken");

    auto result = FileCopier::copy(items, out);
    EXPECT_EQ(result.copies, (std::vector<Move>{{items[0], out.appending("one")}, {items[1], out.appending("two")}}));
    ASSERT_TRUE(result.failure.has_value());
    // The message opens with the name of the item that failed, followed by the system's reason and
    // the path that could not be made.
    EXPECT_TRUE(result.failure->starts_with("“" + longName + "”: ")) << *result.failure;
    EXPECT_NE(result.failure->find("File name too long"), std::string::npos) << *result.failure;
    // The name that could not be made is the over-long free name, not the source.
    EXPECT_NE(result.failure->find("“" + out.appending(longName + " 2").path() + "”"), std::string::npos)
        << *result.failure;
    EXPECT_FALSE(FileSystem::existsNoFollow(out.appending("four")));
    EXPECT_FALSE(FileSystem::existsNoFollow(out.appending("five")));
    // The file that already held the name must keep its content, so a failed copy never falls back
    // to overwriting it.
    EXPECT_EQ(FileSystem::readFile(out.appending(longName)), "taken");
}
