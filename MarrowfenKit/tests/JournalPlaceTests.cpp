// Where journals are written and found: the state folder, beside the work
// when that cannot be written (a full or read-only home volume), and the
// settings folder where earlier versions kept them. Real file systems: a
// small tmpfs as the volume that is full or read-only.

#include "MarrowfenKit/FileCopier.h"
#include "MarrowfenKit/FileCreator.h"
#include "MarrowfenKit/Recovery.h"
#include "MarrowfenKit/TwoPhaseRename.h"
#include "MarrowfenKit/WorkJournal.h"
#include "MarrowfenKit/Zipper.h"
#include "Platform/FileSystem.h"
#include "Platform/ZipWriter.h"

#include "KilledAtStep.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using MarrowfenKit::JournalFolder;
using MarrowfenKit::WorkJournal;
using Platform::FileURL;
namespace FileSystem = Platform::FileSystem;
namespace Recovery = MarrowfenKit::Recovery;

namespace {

// The names below `folder` that begin with ".marrowfen-": our hidden items.
std::vector<std::string> hiddenItems(const FileURL& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind(".marrowfen-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

// The journal files in `folder` (none when it is not there).
std::vector<std::string> journalsIn(const FileURL& folder) {
    std::vector<std::string> found;
    if (!FileSystem::isDirectory(folder)) return found;
    for (const auto& name : TestSupport::sortedNames(folder)) {
        if (name.ends_with(WorkJournal::fileExtension)) found.push_back(name);
    }
    return found;
}

std::vector<std::string> namesIn(const FileURL& folder) {
    return FileSystem::isDirectory(folder) ? TestSupport::sortedNames(folder) : std::vector<std::string>();
}

FileURL besideWork(const FileURL& folder) {
    return folder.appending(std::string(JournalFolder::besideWorkName));
}

}  // namespace

TEST(JournalPlace, TheStandardFolderIsInTheStateFolder) {
    TestSupport::TempDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> stateHome;
        std::optional<std::string> runtime;
        FileURL folder;
        std::optional<FileURL> notes;
    };
    const std::vector<Case> cases = {
        {"XDG_STATE_HOME set", (dir / "state").path(), (dir / "run").path(), dir / "state/marrowfen/Journals",
         dir / "run/marrowfen/Journals elsewhere"},
        {"XDG_STATE_HOME unset", std::nullopt, (dir / "run").path(), dir / "home/.local/state/marrowfen/Journals",
         dir / "run/marrowfen/Journals elsewhere"},
        {"no runtime folder", (dir / "state").path(), std::nullopt, dir / "state/marrowfen/Journals", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedEnvironment environment("HOME", (dir / "home").path());
        environment.set("XDG_CONFIG_HOME", (dir / "config").path());
        environment.change("XDG_STATE_HOME", c.stateHome);
        environment.change("XDG_RUNTIME_DIR", c.runtime);
        environment.unset("XDG_CACHE_HOME");
        const JournalFolder journals = JournalFolder::standard();
        EXPECT_EQ(journals.folder(), std::optional(c.folder));
        // Where earlier versions kept them, beside the settings.
        EXPECT_EQ(journals.formerFolders(), std::vector<FileURL>{dir / "config/Marrowfen/Journals"});
        EXPECT_EQ(journals.sessionNotesFolder(), c.notes);
        // Notes that outlive a reboot: beside the settings, else in the cache.
        EXPECT_EQ(journals.lastingNotesFolders(),
                  (std::vector<FileURL>{dir / "config/Marrowfen/Journals elsewhere",
                                        dir / "home/.cache/marrowfen/Journals elsewhere"}));
    }
}

// A home volume that is full or read-only: copying, zipping and making a
// new file from a user template onto another volume all work, and leave
// nothing of ours behind there.
TEST(JournalPlace, AFullOrReadOnlyHomeStopsNoCopyZipOrNewFileOntoAnotherVolume) {
    enum class Home { full, readOnly };
    for (const Home state : {Home::full, Home::readOnly}) {
        SCOPED_TRACE(state == Home::full ? "full" : "read-only");
        HALVANE_MOUNT_TMPFS_OR_SKIP(home, 1 << 20);
        TestSupport::TempDir roomy;  // on the temporary folder's volume
        const FileURL a = home / "Docs/a.txt", b = home / "Docs/b.txt";
        const FileURL userTemplate = home / ".config/Marrowfen/Templates/Report.txt";
        for (const auto& [url, text] : {std::pair{a, "a"}, std::pair{b, "bb"}, std::pair{userTemplate, "report"}}) {
            FileSystem::createDirectories(url.deletingLastPathComponent());
            FileSystem::createFile(url, text);
        }
        FileSystem::createDirectories(home / "tmp");
        if (state == Home::full) {
            home.fill();
        } else {
            ASSERT_TRUE(home.remountReadOnly());
        }
        TestSupport::ScopedEnvironment environment("HOME", home.path());
        environment.unset("XDG_CONFIG_HOME").unset("XDG_STATE_HOME").unset("XDG_CACHE_HOME");
        environment.set("XDG_RUNTIME_DIR", roomy.folder("run").path());
        environment.set("TMPDIR", (home / "tmp").path());
        const JournalFolder journals = JournalFolder::standard();

        const auto copied = MarrowfenKit::FileCopier::copy({a, b}, roomy.folder("copies"), journals);
        EXPECT_EQ(copied.failure, std::nullopt);
        EXPECT_EQ(FileSystem::readFile(roomy / "copies/b.txt"), "bb");

        const FileURL zip = MarrowfenKit::Zipper::zip(
            {a, b}, roomy.folder("z"),
            [](const std::vector<std::string>& arguments) {
                auto r = Platform::ZipWriter::runArchiverArguments(arguments);
                return MarrowfenKit::Zipper::DittoOutcome{r.exitStatus, r.standardError};
            },
            journals);
        EXPECT_EQ(zip.deletingLastPathComponent(), roomy / "z");
        EXPECT_TRUE(FileSystem::isRegularFile(zip));

        const MarrowfenKit::FileTemplate report{"user:Report", "Report", "Report.txt", "doc.text",
                                                MarrowfenKit::FileTemplate::Source::file(userTemplate)};
        const FileURL made = MarrowfenKit::FileCreator::create(report, roomy.folder("new"), journals);
        EXPECT_EQ(FileSystem::readFile(made), "report");

        EXPECT_EQ(hiddenItems(roomy.url()), std::vector<std::string>());
        EXPECT_EQ(namesIn(roomy / "run/marrowfen/Journals elsewhere"), std::vector<std::string>());
    }
}

// With no room for the journal anywhere, the work does not start, and the
// error names the folder it was to write in, on the volume that is full.
TEST(JournalPlace, WithNoRoomBesideTheWorkEitherTheErrorNamesTheWorksFolder) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(state, 256 << 10);
    HALVANE_MOUNT_TMPFS_OR_SKIP(destination, 256 << 10);
    state.fill();
    destination.fill();
    TestSupport::TempDir dir;
    const FileURL item = dir.file("a.txt", "a");
    const JournalFolder journals(state / "Journals", {}, dir / "notes");
    const auto result = MarrowfenKit::FileCopier::copy({item}, destination.url(), journals);
    EXPECT_EQ(result.failure, "“a.txt”: Couldn't write in “" + destination.path() + "”: No space left on device");
    EXPECT_TRUE(result.copies.empty());
    EXPECT_EQ(hiddenItems(destination.url()), std::vector<std::string>());
    EXPECT_EQ(namesIn(dir / "notes"), std::vector<std::string>());
}

// A journal written beside the work is found by the next start through its
// note; one whose job still runs is left alone; once none is left the
// folder and the notes go.
TEST(JournalPlace, AJournalBesideTheWorkIsRecoveredAfterAKill) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(state, 256 << 10);
    state.fill();
    TestSupport::TempDir dir;
    const FileURL destination = dir.folder("dest");
    const JournalFolder journals(state / "Journals", {}, dir / "notes");

    FileURL killedStaging;
    {
        WorkJournal killed(journals);
        killedStaging = killed.stagingFor(destination.appending("big.bin"));
        FileSystem::createFile(killedStaging, "part");
        killed.keep();  // as a kill leaves it: there, held by nobody
    }
    auto living = std::make_unique<WorkJournal>(journals);
    const FileURL livingStaging = living->stagingFor(destination.appending("other.bin"));
    FileSystem::createFile(livingStaging, "part");
    EXPECT_EQ(journalsIn(besideWork(destination)).size(), 2u);
    EXPECT_EQ(namesIn(dir / "notes").size(), 2u);

    Recovery::run(journals);
    EXPECT_FALSE(FileSystem::existsNoFollow(killedStaging));
    EXPECT_TRUE(FileSystem::existsNoFollow(livingStaging));
    EXPECT_EQ(journalsIn(besideWork(destination)).size(), 1u);

    FileSystem::removeItem(livingStaging);
    living.reset();
    Recovery::run(journals);
    EXPECT_EQ(TestSupport::sortedNames(destination), std::vector<std::string>());
    EXPECT_EQ(namesIn(dir / "notes"), std::vector<std::string>());
}

// A batch rename killed with its journal beside the work, then a reboot,
// which empties the runtime folder and the session's notes with it: the
// lasting note leads the next start to the journal, and every item gets
// its name back.
TEST(JournalPlace, AJournalBesideTheWorkIsFoundAfterAReboot) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(state, 256 << 10);
    state.fill();
    struct Case {
        const char* name;
        bool settingsWritable;
    } cases[] = {
        {"a note beside the settings", true},
        {"the settings folder cannot be written: a note in the cache", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const FileURL settingsNotes = dir / "config/Marrowfen/Journals elsewhere";
        const FileURL cacheNotes = dir / "cache/marrowfen/Journals elsewhere";
        // A file where the settings folder goes: nothing can be made below it.
        if (!c.settingsWritable) dir.file("config/Marrowfen", "not a folder");
        const JournalFolder journals(state / "Journals", {}, dir / "run/marrowfen/Journals elsewhere",
                                     {settingsNotes, cacheNotes});
        std::vector<MarrowfenKit::Move> moves;
        for (int i = 0; i < 20; ++i) {
            const std::string name = std::to_string(i) + ".txt";
            moves.emplace_back(dir.file("work/" + name, name), dir / ("work/renamed " + name));
        }
        const auto before = TestSupport::sortedNames(dir / "work");
        const auto killed = TestSupport::runKilledAt(Platform::Seams::Step::renamed, 9,
                                                     [&] { MarrowfenKit::RenameEngine::perform(moves, journals); });
        ASSERT_TRUE(killed.count);
        ASSERT_EQ(journalsIn(besideWork(dir / "work")).size(), 1u);
        EXPECT_EQ(namesIn(dir / "run/marrowfen/Journals elsewhere").size(), 1u);
        EXPECT_EQ(namesIn(settingsNotes).size(), c.settingsWritable ? 1u : 0u);
        EXPECT_EQ(namesIn(cacheNotes).size(), c.settingsWritable ? 0u : 1u);

        FileSystem::removeItem(dir / "run");  // the reboot

        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.renames.size(), 1u);
        EXPECT_EQ(report.renames[0].end, Recovery::Report::End::undone);
        EXPECT_EQ(TestSupport::sortedNames(dir / "work"), before);
        EXPECT_EQ(namesIn(settingsNotes), std::vector<std::string>());
        EXPECT_EQ(namesIn(cacheNotes), std::vector<std::string>());
    }
}

// A note is outside input: only a note of ours, naming a private folder of
// ours beside the work by a path without links, leads a start anywhere.
TEST(JournalPlace, TakesOnlyNotesOfOursThatNameAFolderOfOurs) {
    struct Case {
        const char* name;
        // Writes the note into `notes` (a private folder), given the test's
        // folder and a private folder beside the work.
        std::function<void(const TestSupport::TempDir&, const FileURL& notes, const FileURL& beside)> write;
        bool taken;
    } cases[] = {
        {"a note of its own form",
         [](const auto&, const FileURL& notes, const FileURL& beside) {
             FileSystem::createFile(notes.appending("A.journal.place"), beside.urlString());
         },
         true},
        {"a link to such a note",
         [](const auto& dir, const FileURL& notes, const FileURL& beside) {
             const FileURL real = dir.file("elsewhere.place", beside.urlString());
             ASSERT_EQ(::symlink(real.path().c_str(), notes.appending("A.journal.place").path().c_str()), 0);
         },
         false},
        {"a path through a link",
         [](const auto& dir, const FileURL& notes, const FileURL&) {
             ASSERT_EQ(::symlink((dir / "work").path().c_str(), (dir / "linked").path().c_str()), 0);
             FileSystem::createFile(notes.appending("A.journal.place"),
                                    (dir / "linked/.marrowfen-journals").urlString());
         },
         false},
        {"a path with ..",
         [](const auto& dir, const FileURL& notes, const FileURL&) {
             dir.folder("other");
             FileSystem::createFile(notes.appending("A.journal.place"),
                                    "file://" + (dir / "other").path() + "/../work/.marrowfen-journals");
         },
         false},
        {"a plain path",
         [](const auto&, const FileURL& notes, const FileURL& beside) {
             FileSystem::createFile(notes.appending("A.journal.place"), beside.path());
         },
         false},
        {"a folder of another name",
         [](const auto& dir, const FileURL& notes, const FileURL&) {
             FileSystem::createPrivateDirectory(dir / "work/private");
             FileSystem::createFile(notes.appending("A.journal.place"), (dir / "work/private").urlString());
         },
         false},
        {"a folder anybody can enter",
         [](const auto&, const FileURL& notes, const FileURL& beside) {
             ASSERT_EQ(::chmod(beside.path().c_str(), 0755), 0);
             FileSystem::createFile(notes.appending("A.journal.place"), beside.urlString());
         },
         false},
        {"in a notes folder anybody can write in",
         [](const auto&, const FileURL& notes, const FileURL& beside) {
             ASSERT_EQ(::chmod(notes.path().c_str(), 0777), 0);
             FileSystem::createFile(notes.appending("A.journal.place"), beside.urlString());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const FileURL beside = besideWork(dir.folder("work"));
        FileSystem::createPrivateDirectory(beside);
        const FileURL notes = dir / "notes";
        FileSystem::createPrivateDirectory(notes);
        c.write(dir, notes, beside);
        const JournalFolder journals(dir / "Journals", {}, std::nullopt, {notes});
        std::vector<FileURL> expected = {dir / "Journals"};
        if (c.taken) expected.push_back(beside);
        EXPECT_EQ(journals.searched(), expected);
    }
}

// The journal folder's volume filling up during a job moves the journal
// beside the work, whole, and the old one goes.
TEST(JournalPlace, AJournalMovesBesideTheWorkWhenItsVolumeFillsDuringTheJob) {
    HALVANE_MOUNT_TMPFS_OR_SKIP(state, 256 << 10);
    TestSupport::TempDir dir;
    const JournalFolder journals(state / "Journals", {}, dir / "notes");
    WorkJournal job(journals);
    const std::string prefix = job.temporaryPrefix(dir.folder("first"), "zip");
    EXPECT_EQ(journalsIn(state / "Journals").size(), 1u);

    state.fill();
    job.stagingFor(dir.folder("second").appending("x"));
    EXPECT_EQ(journalsIn(state / "Journals"), std::vector<std::string>());
    const auto moved = journalsIn(besideWork(dir / "second"));
    ASSERT_EQ(moved.size(), 1u);
    const auto reading =
        MarrowfenKit::decodeJournal(FileSystem::readFile(besideWork(dir / "second").appending(moved.front())));
    ASSERT_EQ(reading.completeness, MarrowfenKit::JournalReading::Completeness::whole);
    ASSERT_EQ(reading.contents.staging.size(), 2u);
    EXPECT_EQ(reading.contents.staging[0].prefix, prefix);
    EXPECT_EQ(reading.contents.staging[1].folder, dir / "second");
}

// Journals an earlier version left beside the settings are recovered at
// start, and their folder goes once empty.
TEST(JournalPlace, JournalsLeftBesideTheSettingsAreRecovered) {
    TestSupport::TempDir dir;
    const FileURL former = dir / "config/Marrowfen/Journals";
    FileURL staging;
    {
        WorkJournal killed(JournalFolder{former});
        staging = killed.stagingFor(dir.folder("dest").appending("big.bin"));
        FileSystem::createFile(staging, "part");
        killed.keep();
    }
    Recovery::run(JournalFolder(dir / "state/marrowfen/Journals", {former}));
    EXPECT_FALSE(FileSystem::existsNoFollow(staging));
    EXPECT_FALSE(FileSystem::existsNoFollow(former));
}
