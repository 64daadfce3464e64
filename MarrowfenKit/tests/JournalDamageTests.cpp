// A journal of a killed batch rename damaged in every way a disk, a person
// or another program can damage it: the start recovers every item whose
// entry can be read, keeps the journal aside, tells the user where the rest
// may be hidden, and never crashes.

#include "MarrowfenKit/Recovery.h"
#include "MarrowfenKit/TwoPhaseRename.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileSystem.h"

#include "KilledAtStep.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using MarrowfenKit::JournalFolder;
using MarrowfenKit::JournalReading;
using Platform::FileURL;
using Platform::Seams::Step;
namespace FileSystem = Platform::FileSystem;
namespace Recovery = MarrowfenKit::Recovery;

namespace {

constexpr int count = 400;
constexpr int staged = 258;  // items under their hidden names when the batch was killed

std::string oldName(int i) {
    return "old " + std::to_string(i) + ".txt";
}

// The hidden items below `folder`.
std::set<FileURL> hiddenIn(const FileURL& folder) {
    std::set<FileURL> hidden;
    for (const auto& name : TestSupport::sortedNames(folder)) {
        if (name.rfind(".marrowfen-", 0) == 0) hidden.insert(folder.appending(name));
    }
    return hidden;
}

// A batch rename of `count` items in `folder` killed with the first
// `staged` under their hidden names; returns its journal.
FileURL killedBatch(const TestSupport::TempDir& dir, const JournalFolder& journals, const FileURL& folder) {
    std::vector<MarrowfenKit::JournaledRename> records;
    MarrowfenKit::WorkJournal job(journals);
    for (int i = 0; i < count; ++i) {
        const FileURL from = dir.file("f/" + oldName(i), oldName(i));
        const auto item = FileSystem::trace(from);
        records.push_back({from, folder.appending(".marrowfen-" + job.token() + "-" + std::to_string(i)),
                           folder.appending("new " + std::to_string(i) + ".txt"), item->identity, item->type,
                           item->size});
    }
    job.beginRenames(records);
    for (int i = 0; i < staged; ++i) FileSystem::renameNoReplace(records[i].from, records[i].staging);
    job.keep();
    const auto names = TestSupport::sortedNames(*journals.folder());
    EXPECT_EQ(names.size(), 1u);
    return journals.folder()->appending(names.at(0));
}

std::string replacedLine(const std::string& text, std::size_t index, const std::string& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    return text.substr(0, start) + line + text.substr(text.find('\n', start));
}

}  // namespace

TEST(JournalDamage, RecoversEveryReadableEntryAndTellsWhereTheRestIs) {
    enum class Readable { none, some, all };
    struct Case {
        const char* name;
        // Damages the journal's text (nullopt: something else is put at the
        // journal's name by `replace`).
        std::function<std::optional<std::string>(const std::string&)> damage;
        Readable readable;
        std::function<void(const FileURL&)> replace = {};
    } cases[] = {
        {"0 bytes", [](const std::string&) { return std::string(); }, Readable::none},
        {"1 byte", [](const std::string& t) { return t.substr(0, 1); }, Readable::none},
        {"10 bytes", [](const std::string& t) { return t.substr(0, 10); }, Readable::none},
        {"a quarter", [](const std::string& t) { return t.substr(0, t.size() / 4); }, Readable::some},
        {"a half", [](const std::string& t) { return t.substr(0, t.size() / 2); }, Readable::some},
        {"one byte short", [](const std::string& t) { return t.substr(0, t.size() - 1); }, Readable::all},
        {"the count line lost", [](const std::string& t) { return t.substr(0, t.rfind('{')); }, Readable::all},
        {"the last entry lost",
         [](const std::string& t) {
             const std::size_t countLine = t.rfind('{');
             return t.substr(0, t.rfind('{', countLine - 2)) + t.substr(countLine);
         },
         Readable::all},
        {"random bytes",
         [](const std::string& t) {
             std::mt19937 random(40);
             std::string bytes(t.size(), '\0');
             for (auto& byte : bytes) byte = static_cast<char>(random());
             return bytes;
         },
         Readable::none},
        {"NULs", [](const std::string& t) { return std::string(t.size(), '\0'); }, Readable::none},
        {"another format",
         [](const std::string& t) { return replacedLine(t, 0, R"({"format":99,"rollingBack":false})"); },
         Readable::all},
        {"null", [](const std::string&) { return std::string("null"); }, Readable::none},
        {"{}", [](const std::string&) { return std::string("{}"); }, Readable::none},
        {"an entry of the wrong type",
         [](const std::string& t) { return replacedLine(t, 5, R"({"entry":"rename","from":17})"); }, Readable::all},
        {"nested 300,000 deep", [](const std::string&) { return std::string(300000, '[') + std::string(300000, ']'); },
         Readable::none},
        {"over 64 MiB", nullptr, Readable::none,
         [](const FileURL& url) {
             // A hole: it takes no room on the disk.
             FileSystem::createFile(url, "{", 0600);
             ASSERT_EQ(::truncate(url.path().c_str(), (off_t(64) << 20) + 1), 0);
         }},
        {"a folder", nullptr, Readable::none, [](const FileURL& url) { FileSystem::createDirectory(url); }},
        {"a FIFO", nullptr, Readable::none,
         [](const FileURL& url) { ASSERT_EQ(::mkfifo(url.path().c_str(), 0600), 0); }},
        {"a link", nullptr, Readable::none,
         [](const FileURL& url) { ASSERT_EQ(::symlink("/dev/zero", url.path().c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        const FileURL folder = dir / "f";
        const FileURL journal = killedBatch(dir, journals, folder);
        const std::string text = FileSystem::readFile(journal);
        const std::string token = journal.lastPathComponent().substr(0, 8);
        FileSystem::removeItem(journal);
        if (c.replace) {
            c.replace(journal);
        } else {
            FileSystem::createFile(journal, *c.damage(text), 0600);
        }

        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.setAside.size(), 1u);
        const auto& setAside = report.setAside[0];
        // Kept aside, out of the way of the next start.
        ASSERT_TRUE(setAside.keptAs);
        EXPECT_EQ(setAside.keptAs->lastPathComponent(), journal.lastPathComponent() + ".unreadable");
        EXPECT_TRUE(FileSystem::existsNoFollow(*setAside.keptAs));
        EXPECT_FALSE(FileSystem::existsNoFollow(journal));
        EXPECT_EQ(setAside.hiddenPrefix, ".marrowfen-" + token + "-");

        // Every item whose entry could be read is under its old name (the
        // batch was cut off in its first phase); every item still hidden is
        // named when the readable entries lead to its folder.
        const auto hidden = hiddenIn(folder);
        switch (c.readable) {
        case Readable::none:
            EXPECT_EQ(hidden.size(), std::size_t(staged));
            EXPECT_TRUE(report.renames.empty());
            break;
        case Readable::some:
            EXPECT_GT(hidden.size(), 0u);
            EXPECT_LT(hidden.size(), std::size_t(staged));
            EXPECT_EQ(report.renames.size(), 1u);
            break;
        case Readable::all:
            EXPECT_LE(hidden.size(), 1u);
            EXPECT_EQ(report.renames.size(), 1u);
            break;
        }
        for (const auto& batch : report.renames) {
            EXPECT_EQ(std::set<FileURL>(batch.hidden.begin(), batch.hidden.end()), hidden);
            EXPECT_EQ(batch.undone + batch.unrecorded, batch.items);
            EXPECT_EQ(batch.finished, 0u);
            // Undone only when that is known of every item of the batch.
            const bool allKnown = batch.countKnown && batch.unrecorded == 0;
            EXPECT_EQ(batch.end, allKnown ? Recovery::Report::End::undone : Recovery::Report::End::partly);
            if (batch.countKnown) {
                EXPECT_EQ(batch.items, std::size_t(count));
            }
        }
        // Nothing lost: every item is in the folder, hidden or not.
        EXPECT_EQ(TestSupport::sortedNames(folder).size(), std::size_t(count));

        // The user is told: where the journal went and which names to look for.
        const auto notices = Recovery::takeNotices(journals);
        ASSERT_FALSE(notices.empty());
        const std::string& told = notices.back().text;
        EXPECT_NE(told.find("“" + setAside.keptAs->lastPathComponent() + "”"), std::string::npos) << told;
        EXPECT_NE(told.find("“.marrowfen-" + token + "-”"), std::string::npos) << told;
        EXPECT_EQ(told, Recovery::noticeText(setAside));

        // Told once: the next start finds nothing more to do.
        const auto again = Recovery::run(journals);
        EXPECT_TRUE(again.setAside.empty());
        EXPECT_TRUE(again.renames.empty());
        EXPECT_TRUE(Recovery::takeNotices(journals).empty());
    }
}

// A batch rename of 2,000 items killed with 1,209 of them hidden, its
// journal then damaged: the notice counts the batch from the journal's
// first line, never says the rename was undone while anything of it is
// unaccounted for, and names what is still hidden and where.
TEST(JournalDamage, TheNoticeCountsTheWholeBatchAndNamesWhatIsStillHidden) {
    constexpr int items = 2000;
    constexpr std::uint64_t hiddenWhenKilled = 1209;
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        const char* counted;  // how the notice counts the batch
    } cases[] = {
        {"cut to a quarter", [](const std::string& t) { return t.substr(0, t.size() / 4); }, "renaming 2000 items."},
        {"cut in half", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "renaming 2000 items."},
        // The entry of a hidden item, overwritten in place.
        {"one line damaged",
         [](const std::string& t) {
             std::size_t start = 0;
             for (int line = 0; line < 701; ++line) start = t.find('\n', start) + 1;
             std::string damaged = t;
             damaged.replace(start, t.find('\n', start) - start, t.find('\n', start) - start, '#');
             return damaged;
         },
         "renaming 2000 items."},
        // The count is then only as many as are known.
        {"the first line damaged", [](const std::string& t) { return "#" + t.substr(1); },
         "renaming at least 2000 items."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const JournalFolder journals(dir / "Journals");
        const FileURL folder = dir / "f";
        std::vector<MarrowfenKit::Move> moves;
        for (int i = 0; i < items; ++i) {
            moves.emplace_back(dir.file("f/" + oldName(i), oldName(i)), folder.appending("new " + std::to_string(i)));
        }
        const auto killed = TestSupport::runKilledAt(Step::renamed, hiddenWhenKilled - 1,
                                                     [&] { MarrowfenKit::RenameEngine::perform(moves, journals); });
        ASSERT_EQ(killed.count, hiddenWhenKilled - 1);
        ASSERT_EQ(hiddenIn(folder).size(), hiddenWhenKilled);
        const auto names = TestSupport::sortedNames(*journals.folder());
        ASSERT_EQ(names.size(), 1u);
        const FileURL journal = journals.folder()->appending(names[0]);
        const std::string prefix = ".marrowfen-" + names[0].substr(0, 8) + "-";
        const std::string damaged = c.damage(FileSystem::readFile(journal));
        FileSystem::removeItem(journal);
        FileSystem::createFile(journal, damaged, 0600);

        const auto report = Recovery::run(journals);
        ASSERT_EQ(report.renames.size(), 1u);
        const auto& batch = report.renames[0];
        const auto hidden = hiddenIn(folder);
        EXPECT_EQ(batch.items, std::size_t(items));
        EXPECT_EQ(batch.end, Recovery::Report::End::partly);
        EXPECT_EQ(std::set<FileURL>(batch.hidden.begin(), batch.hidden.end()), hidden);
        // Nothing lost: every item is in the folder, hidden or not.
        EXPECT_EQ(TestSupport::sortedNames(folder).size(), std::size_t(items));

        const auto notices = Recovery::takeNotices(journals);
        ASSERT_EQ(notices.size(), 2u);  // the batch, then the journal kept aside
        const std::string& told = notices[0].text;
        EXPECT_EQ(told, Recovery::noticeText(batch));
        // Something is left, and the journal could not be read whole.
        EXPECT_EQ(notices[0].tells, Recovery::Notice::Tells::somethingLeft);
        EXPECT_EQ(notices[1].tells, Recovery::Notice::Tells::somethingLeft);
        EXPECT_NE(told.find(c.counted), std::string::npos) << told;
        EXPECT_EQ(told.find("undone"), std::string::npos) << told;
        EXPECT_EQ(told.find("the rename was"), std::string::npos) << told;
        if (hidden.empty()) {
            EXPECT_NE(told.find("none of its items is still hidden in “" + folder.path() + "”."), std::string::npos)
                << told;
            continue;
        }
        if (hidden.size() == 1) {
            EXPECT_EQ(hidden, std::set<FileURL>{folder.appending(prefix + "700")});
            EXPECT_NE(told.find("1999 have their old names. Its record of 1 of them couldn't be read; it is still "
                                "hidden in “" +
                                folder.path() + "” as “" + prefix + "700”."),
                      std::string::npos)
                << told;
        } else {
            // Named in the batch's order (a journal cut short lost the
            // entries of the items after those it holds), where they are.
            const std::string first = prefix + std::to_string(batch.undone);
            EXPECT_EQ(batch.hidden.front().lastPathComponent(), first);
            EXPECT_NE(told.find(" of those are still hidden in “" + folder.path() + "” under names that begin with “" +
                                prefix + "”: “" + first + "”, "),
                      std::string::npos)
                << told;
            EXPECT_NE(told.find(" and " + std::to_string(hidden.size() - 10) + " more."), std::string::npos) << told;
        }
    }
}

// An earlier copy kept aside is never replaced.
TEST(JournalDamage, KeepsEachDamagedJournalBesideTheEarlierOnes) {
    TestSupport::TempDir dir;
    const JournalFolder journals(dir / "Journals");
    const FileURL journal = dir.file("Journals/0123ABCD-0000-0000-0000-000000000000.journal", "first");
    dir.file("Journals/0123ABCD-0000-0000-0000-000000000000.journal.unreadable", "earlier");
    const auto report = Recovery::run(journals);
    ASSERT_EQ(report.setAside.size(), 1u);
    ASSERT_TRUE(report.setAside[0].keptAs);
    EXPECT_NE(report.setAside[0].keptAs->lastPathComponent(), journal.lastPathComponent() + ".unreadable");
    EXPECT_EQ(FileSystem::readFile(*report.setAside[0].keptAs), "first");
    EXPECT_EQ(FileSystem::readFile(dir / "Journals/0123ABCD-0000-0000-0000-000000000000.journal.unreadable"),
              "earlier");
}

// A journal is outside input: paths of any other kind are not followed.
TEST(JournalDamage, TakesOnlyPathsOfTheJournalsOwnKind) {
    const std::string good =
        R"({"entry":"rename","from":"file:///f/a","staging":"file:///f/.marrowfen-0123ABCD-0","to":"file:///f/b","device":1,"inode":2,"type":"file","size":1})";
    struct Case {
        const char* name;
        std::string from, to;
    } cases[] = {
        {"a staging name of another form", ".marrowfen-0123ABCD-0", ".marrowfen-anything"},
        {"a staging name in another folder", "file:///f/.marrowfen", "file:///g/.marrowfen"},
        {"a new name in another folder", "file:///f/b", "file:///elsewhere/b"},
        {"a path with ..", "file:///f/a", "file:///f/../etc/a"},
        {"a relative path", "file:///f/a", "f/a"},
        {"a staging prefix that is not ours", R"("entry":"rename")",
         R"("entry":"staging","folder":"file:///f","prefix":".marrowfen-")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = good;
        line.replace(line.find(c.from), c.from.size(), c.to);
        const auto reading = MarrowfenKit::decodeJournal(R"({"format":2,"rollingBack":false})"
                                                         "\n" +
                                                         line + "\n{\"entries\":1}\n");
        EXPECT_EQ(reading.completeness, JournalReading::Completeness::damaged);
        EXPECT_TRUE(reading.contents.empty());
    }
    const auto reading = MarrowfenKit::decodeJournal(R"({"format":2,"rollingBack":false})"
                                                     "\n" +
                                                     good + "\n{\"entries\":1}\n");
    EXPECT_EQ(reading.completeness, JournalReading::Completeness::whole);
    EXPECT_EQ(reading.contents.renames.size(), 1u);
}

// Journals written before the line form are still read, whole or damaged.
TEST(JournalDamage, ReadsJournalsOfTheEarlierForm) {
    const std::string document =
        R"({"format":1,"renames":[{"device":1,"from":"file:///f/a","inode":2,"staging":"file:///f/.marrowfen-0123ABCD-0","to":"file:///f/b"},)"
        R"({"device":1,"from":"file:///f/c","inode":3,"staging":"file:///f/.marrowfen-0123ABCD-1","to":"file:///f/d"}],"rollingBack":true,"staging":[]})";
    auto reading = MarrowfenKit::decodeJournal(document);
    EXPECT_EQ(reading.completeness, JournalReading::Completeness::whole);
    EXPECT_EQ(reading.contents.renames.size(), 2u);
    EXPECT_TRUE(reading.contents.rollingBack);
    EXPECT_FALSE(reading.contents.renames[0].type);

    reading = MarrowfenKit::decodeJournal(document.substr(0, document.find("\"rollingBack\"")));
    EXPECT_EQ(reading.completeness, JournalReading::Completeness::damaged);
    EXPECT_EQ(reading.contents.renames.size(), 2u);
}
