/*
 * Checks the undo log in two parts: the bounded list of entries, and UndoLog::undo, which reverses
 * a FileChange on disk. The undo tests lay out by hand the files as they stand after a change,
 * pass that change with a function playing the Trash, and compare the returned messages and the
 * files left behind. An empty result means everything was put back. No entry has to be recorded
 * first, since undo works from the change alone.
 */
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UndoLog.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "TempDir.h"

using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::UndoLog;
using Platform::FileURL;
namespace fs = Platform::FileSystem;

namespace {

// A Trash that records what it was given and refuses names starting with "locked".
struct TrashRecorder {
    // Holds accepted items in the order they came; a refused one throws before it is added.
    std::vector<FileURL> trashed;
    // The returned function captures this, so the recorder has to stay alive and in place for as
    // long as the function is used.
    UndoLog::Trash function() {
        return [this](const FileURL& url) {
            // Searching backwards from position 0 can only match at the start, which makes rfind a
            // prefix test.
            if (url.lastPathComponent().rfind("locked", 0) == 0) throw std::runtime_error("The item is locked.");
            trashed.push_back(url);
        };
    }
};

// For undos that must not touch the Trash. An exception thrown by the Trash function can come back
// as a problem text, as the "locked" case shows, so callers must also check the returned messages.
UndoLog::Trash noTrash() {
    return [](const FileURL&) { throw std::logic_error("nothing should go to the Trash"); };
}

}  // namespace

TEST(UndoLog, KeepsTheNewestFifty) {
    UndoLog log;
    // On an empty log both calls return an empty optional.
    EXPECT_FALSE(log.last());
    EXPECT_FALSE(log.popLast());
    // One record more than the limit: "Change 1" drops out, leaving "Change 2" at the front and
    // "Change 51" at the back.
    for (int i = 1; i <= 51; ++i) log.record("Change " + std::to_string(i), FileChange::created({}));
    ASSERT_EQ(log.entries.size(), 50u);
    EXPECT_EQ(log.entries.front().title, "Change 2");
    EXPECT_EQ(log.last()->title, "Change 51");

    auto popped = log.popLast();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->title, "Change 51");
    EXPECT_EQ(log.entries.size(), 49u);

    // Equal titles and changes still make distinct entries.
    log.record("Same", FileChange::moved({}));
    log.record("Same", FileChange::moved({}));
    // After the pop 49 entries were left, so the two new ones sit at 48 and 49 and fill the log to
    // fifty without pushing any out. Only their ids tell them apart.
    EXPECT_NE(log.entries[49], log.entries[48]);
    EXPECT_NE(log.entries[49].id, log.entries[48].id);
    EXPECT_EQ(log.entries[49].change, log.entries[48].change);
    // Both lists are empty, so the kind of change alone must make the two unequal.
    EXPECT_FALSE(FileChange::moved({}) == FileChange::renamed({}));
}

TEST(UndoLog, UndoCreatedTrashesWhatIsStillThere) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt");
    auto gone = dir / "gone.txt";
    auto locked = dir.file("locked.txt");
    auto c = dir.file("c.txt");
    TrashRecorder trash;
    // A missing item and a refusal in the middle don't stop the rest: c, last in the list, still
    // reaches the Trash. Messages follow the order of the list.
    auto problems = UndoLog::undo(FileChange::created({a, gone, locked, c}), trash.function());
    EXPECT_EQ(problems,
              (std::vector<std::string>{"“gone.txt” isn't there any more.", "“locked.txt”: The item is locked."}));
    EXPECT_EQ(trash.trashed, (std::vector<FileURL>{a, c}));
    EXPECT_TRUE(UndoLog::undo(FileChange::created({}), noTrash()).empty());
}

TEST(UndoLog, UndoCreatedFollowsAnItemRenamedInItsFolder) {
    TestSupport::TempDir dir;
    auto named = dir.file("Untitled.txt", "made");
    auto moved = dir.file("Untitled 2.txt", "made");
    auto replaced = dir.file("Untitled 3.txt", "made");
    auto plain = dir.file("Untitled 4.txt", "made");
    // The identities must be taken now, while all four files still have their first names, and in
    // the same order as the URLs.
    auto change =
        FileChange::created({named, moved, replaced, plain}, FileChange::identitiesOf({named, moved, replaced, plain}));
    EXPECT_EQ(change, FileChange::created({named, moved, replaced, plain}));  // identities are not compared

    // The user names the first (as right after New File), moves the second
    // out of the folder and replaces the third with another file of that name.
    fs::renameNoReplace(named, dir / "Notes.txt");
    dir.folder("elsewhere");
    fs::renameNoReplace(moved, dir / "elsewhere/Untitled 2.txt");
    auto other = dir.file("other.txt", "someone else's");  // made while the original still holds its inode
    fs::removeItem(replaced);
    // Now the old path exists again but leads to a different file, so the name matches and the
    // identity doesn't.
    fs::renameNoReplace(other, replaced);
    TrashRecorder trash;
    auto problems = UndoLog::undo(change, trash.function());
    // The renamed file is found by its identity in the same folder. The one moved to "elsewhere"
    // is not followed, and the replacement stays untouched although it has the recorded name.
    EXPECT_EQ(trash.trashed, (std::vector<FileURL>{dir / "Notes.txt", plain}));
    EXPECT_EQ(problems, (std::vector<std::string>{"“Untitled 2.txt” isn't there any more.",
                                                  "“Untitled 3.txt” isn't there any more."}));
    // Two problems for four items: the other two were undone.
    EXPECT_FALSE(UndoLog::nothingUndone(change, problems));

    // Nothing put back at all is told apart from a partial undo.
    const FileChange lone = FileChange::created({dir / "gone.txt"}, {std::nullopt});
    const auto none = UndoLog::undo(lone, noTrash());
    EXPECT_EQ(none, (std::vector<std::string>{"“gone.txt” isn't there any more."}));
    EXPECT_TRUE(UndoLog::nothingUndone(lone, none));
    // A change without items and without problems doesn't count as a failed undo.
    EXPECT_FALSE(UndoLog::nothingUndone(FileChange::created({}), {}));
    // Renames are undone as one batch, so a single message stands for both moves and means that
    // neither was undone.
    EXPECT_TRUE(UndoLog::nothingUndone(FileChange::renamed({{named, dir / "x"}, {moved, dir / "y"}}), {"failed"}));
}

TEST(UndoLog, UndoMovedGoesNewestFirstAndNeverReplaces) {
    TestSupport::TempDir dir;
    auto dest = dir.folder("dest");
    dir.folder("src");
    // Three items were moved into dest; since then one vanished and a new
    // item took the old name of another.
    auto a = dir.file("dest/a.txt", "a");
    auto b = dir.file("dest/b.txt", "b");
    // A Move names the old place first and the present place second.
    Move moveA(dir / "src/a.txt", a), moveB(dir / "src/b.txt", b),
        moveGone(dir / "src/gone.txt", dest.appending("gone.txt"));
    // Occupies the old place of b, so moving b back would have to replace this file.
    dir.file("src/b.txt", "new b");

    // The change lists a, gone, b, but the message about b comes before the one about gone: the
    // undo works from the back of the list.
    auto problems = UndoLog::undo(FileChange::moved({moveA, moveGone, moveB}), noTrash());
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Something new is called “b.txt” in its old folder; left it where it is.",
                            "“gone.txt” isn't there any more.",
                        }));
    EXPECT_EQ(fs::readFile(dir / "src/a.txt"), "a");
    // Both files called b.txt keep their contents, each where it was.
    EXPECT_EQ(fs::readFile(dir / "src/b.txt"), "new b");
    EXPECT_EQ(fs::readFile(b), "b");
    EXPECT_TRUE(UndoLog::undo(FileChange::moved({}), noTrash()).empty());

    // A failing move reports the platform's text alone.
    auto c = dir.file("dest/c.txt");
    // The first undo put src/a.txt back as a plain file, so nothing can be moved to a path below
    // it.
    problems = UndoLog::undo(FileChange::moved({Move(dir / "src/a.txt/c.txt", c)}), noTrash());
    ASSERT_EQ(problems.size(), 1u);
    // Repeats the same move directly to get the platform's wording, so the expected text isn't
    // tied to one system.
    try {
        fs::moveItem(c, dir / "src/a.txt/c.txt");
    } catch (const std::system_error& error) {
        EXPECT_EQ(problems[0], error.what());
    }
    EXPECT_TRUE(fs::exists(c));
}

TEST(UndoLog, UndoRenamedIsOneBatch) {
    TestSupport::TempDir dir;
    // Two items swapped names; undoing swaps them back.
    auto one = dir.file("1.txt", "was 2");
    auto two = dir.file("2.txt", "was 1");
    // Whichever file went back first would find its old name taken by the other, so the swap only
    // works when the batch handles its names together.
    EXPECT_TRUE(UndoLog::undo(FileChange::renamed({Move(two, one), Move(one, two)}), noTrash()).empty());
    EXPECT_EQ(fs::readFile(one), "was 1");
    EXPECT_EQ(fs::readFile(two), "was 2");

    // The old name is taken by something new: one problem, nothing changes.
    auto renamed = dir.file("new.txt", "x");
    dir.file("old.txt", "intruder");
    // The first pair names 1b.txt, which doesn't exist, and the second wants old.txt, which is
    // taken. Only the first obstacle is reported, because it already stops the whole batch.
    auto problems =
        UndoLog::undo(FileChange::renamed({Move(one, dir / "1b.txt"), Move(dir / "old.txt", renamed)}), noTrash());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "“1b.txt” isn't there any more.");
    // On its own the second pair gets as far as the taken name and reports that instead.
    problems = UndoLog::undo(FileChange::renamed({Move(dir / "old.txt", renamed)}), noTrash());
    EXPECT_EQ(problems, std::vector<std::string>{"“old.txt” is already there."});
    EXPECT_EQ(fs::readFile(renamed), "x");
    EXPECT_EQ(fs::readFile(dir / "old.txt"), "intruder");
}

TEST(UndoLog, UndoUnquarantinedWritesTheAttributesBack) {
    TestSupport::TempDir dir;
    auto file = dir.file("app.dmg");
    const auto& xattrs = Platform::ExtendedAttributes::system();
    // Not every file system takes user attributes, so a trial write decides whether the test can
    // run here.
    if (xattrs.set(file.path(), "probe", "x") != 0) GTEST_SKIP() << "no user extended attributes here";
    namespace Quarantine = MarrowfenKit::Quarantine;
    const std::vector<MarrowfenKit::RemovedAttribute> removed{
        {std::string(Quarantine::originAttribute), "https://example.com/app.dmg"},
        {std::string(Quarantine::quarantineAttribute), "0083;65a1b2c3;Safari;"}};
    // The missing file comes first on purpose: its failure must not keep the second file from
    // getting its attributes back. It yields one message, although two attributes were to be
    // written.
    auto problems = UndoLog::undo(
        FileChange::unquarantined({{(dir / "gone.dmg").path(), removed}, {file.path(), removed}}), noTrash());
    EXPECT_EQ(problems, std::vector<std::string>{"Couldn't block “gone.dmg” again: No such file or directory."});
    EXPECT_EQ(xattrs.get(file.path(), Quarantine::originAttribute), "https://example.com/app.dmg");
    EXPECT_EQ(xattrs.get(file.path(), Quarantine::quarantineAttribute), "0083;65a1b2c3;Safari;");
}
