#include "MarrowfenKit/FileMover.h"
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"

using MarrowfenKit::FileOpError;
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
        EXPECT_EQ(c.error.errorDescription(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    EXPECT_EQ(FileOpError::missing("/a"), FileOpError::missing("/a"));
    EXPECT_FALSE(FileOpError::missing("/a") == FileOpError::notAFolder("/a"));
}

TEST(UniqueName, NumbersBeforeTheExtension) {
    struct Case {
        const char* name;
        bool isDirectory;
        int taken;  // how many candidates are taken before the free one
        const char* expected;
    } cases[] = {
        {"report.pdf", false, 0, "report.pdf"},
        {"report.pdf", false, 1, "report 2.pdf"},
        {"report.pdf", false, 2, "report 3.pdf"},
        {"archive.tar.gz", false, 1, "archive.tar 2.gz"},
        {"Photos.2024", true, 1, "Photos.2024 2"},
        {"README", false, 1, "README 2"},
        {".profile", false, 1, ".profile 2"},
    };
    for (const auto& c : cases) {
        int asked = 0;
        auto url = UniqueName::url(c.name, FileURL("/f"), c.isDirectory,
                                   [&](const FileURL&) { return asked++ < c.taken; });
        EXPECT_EQ(url.path(), std::string("/f/") + c.expected) << c.name;
    }
}

class FileMoverTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;

    template <typename Call>
    static std::optional<FileOpError> fileOpErrorOf(Call call) {
        try {
            call();
        } catch (const FileOpError& e) {
            return e;
        }
        return std::nullopt;
    }
};

TEST_F(FileMoverTest, ChecksRunBeforeAnyMove) {
    auto dest = dir.folder("dest");
    auto a = dir.file("a.txt", "a");
    auto file = dir.file("plain", "");
    auto tree = dir.folder("tree/sub");

    EXPECT_TRUE(FileMover::move({}, dest).empty());
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({}, file); }), FileOpError::notAFolder(file.path()));
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({a}, dir / "nowhere"); }),
              FileOpError::notAFolder((dir / "nowhere").path()));
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({a, dir / "gone"}, dest); }),
              FileOpError::missing((dir / "gone").path()));
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({a, dir / "tree"}, tree); }),
              FileOpError::intoItself((dir / "tree").path()));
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
    EXPECT_EQ(fileOpErrorOf([&] { FileMover::move({dir / "dangling"}, dir / "destlink"); }),
              FileOpError::missing((dir / "dangling").path()));
    // None of the refused batches moved anything.
    EXPECT_TRUE(fs::exists(a));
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

    auto moves = FileMover::move({one, inside, two, folderA, folderB}, dir / "dest/./");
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
    std::set<std::string> targets;
    for (size_t i = 0; i < moves.size(); ++i) {
        targets.insert(moves[i].to.path());
        EXPECT_EQ(fs::readFile(moves[i].to), std::to_string(i));
    }
    EXPECT_EQ(targets.size(), items.size());
    EXPECT_EQ(moves[0].to, dest.appending("same.txt"));
    EXPECT_EQ(moves[29].to, dest.appending("same 30.txt"));
}

TEST_F(FileMoverTest, AcrossVolumesTakenNamesAreSkippedAndNothingIsLeftBehind) {
    std::string pattern = "/dev/shm/halvane-move-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no second volume";
    struct Remover {
        FileURL url;
        ~Remover() { fs::removeItem(url); }
    } other{FileURL(pattern)};
    struct stat here, there;
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat(pattern.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second volume";
    }
    const FileURL dest = other.url;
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
    EXPECT_FALSE(fs::existsNoFollow(dest.appending("a 3.txt")));
}
