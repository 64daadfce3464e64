#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/RenameEngine.h"
#include "Platform/FileSystem.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "MarrowfenKit/UndoLog.h"
#include "OtherUser.h"
#include "TempDir.h"

#include <sys/stat.h>

using MarrowfenKit::FileOpError;
using MarrowfenKit::ItemKind;
using MarrowfenKit::Move;
using MarrowfenKit::RenamePreview;
using MarrowfenKit::RenameRow;
using MarrowfenKit::RenameRule;
using Platform::FileURL;
namespace RenameEngine = MarrowfenKit::RenameEngine;
namespace fs = Platform::FileSystem;
using Scope = RenameRule::Scope;
using CaseChange = RenameRule::CaseChange;
using Numbering = RenameRule::Numbering;
using Status = RenameRow::Status;

namespace {

struct RuleBuilder {
    RenameRule rule;
    RuleBuilder& find(std::string f, std::string r) {
        rule.find = std::move(f);
        rule.replace = std::move(r);
        return *this;
    }
    RuleBuilder& regex() {
        rule.useRegex = true;
        return *this;
    }
    RuleBuilder& matchCase() {
        rule.matchCase = true;
        return *this;
    }
    RuleBuilder& firstOnly() {
        rule.replaceAll = false;
        return *this;
    }
    RuleBuilder& scope(Scope s) {
        rule.scope = s;
        return *this;
    }
    RuleBuilder& change(CaseChange c) {
        rule.caseChange = c;
        return *this;
    }
    RuleBuilder& number(Numbering n, std::int64_t start, std::int64_t step, std::int64_t digits, std::string sep) {
        rule.numbering = n;
        rule.start = start;
        rule.step = step;
        rule.digits = digits;
        rule.separator = std::move(sep);
        return *this;
    }
    operator RenameRule() const { return rule; }
};
RuleBuilder rule() {
    return {};
}

// Everything in a folder, by name, sorted.
std::vector<std::string> listing(const FileURL& folder) {
    return TestSupport::sortedNames(folder);
}

RenamePreview previewOnDisk(const std::vector<FileURL>& urls, const RenameRule& r) {
    return RenameEngine::preview(urls, r, fs::exists, fs::isDirectory);
}

}  // namespace

TEST(RenameEngine, NewNames) {
    const std::string decomposedElan = "e\xCC\x81lan vital";  // e + combining acute
    struct Case {
        std::string name;
        RenameRule rule;
        std::string expected;
        std::int64_t index = 0;
        ItemKind kind = ItemKind::file;
    } cases[] = {
        {"report.pdf", rule().find("report", "Summary"), "Summary.pdf"},
        {"report.pdf", rule().find("Report", "Summary").matchCase(), "report.pdf"},
        {"a-b-c.txt", rule().find("-", "_").firstOnly(), "a_b-c.txt"},
        {"a-b-c.txt", rule().find("-", "_"), "a_b_c.txt"},
        {"IMG 123.jpg", rule().find("(\\d+)", "#$1").regex(), "IMG #123.jpg"},
        {"IMG 123.jpg", rule().find("(\\d+)", "#$1"), "IMG 123.jpg"},
        {"cost.txt", rule().find("cost", "$1 \\n \\$"), "$1 \\n \\$.txt"},  // literal replace as typed
        {"a.b.c", rule().find(".", "!"), "a!b.c"},                          // literal find: "." is a dot
        {"Photo.JPG", rule().change(CaseChange::lower), "photo.JPG"},
        {"Photo.JPG", rule().change(CaseChange::lower).scope(Scope::whole), "photo.jpg"},
        {"Photo.JPG", rule().change(CaseChange::lower).scope(Scope::ext), "photo.jpg"},
        {"straße.txt", rule().change(CaseChange::upper), "STRASSE.txt"},
        {"hello world-foo_bar.baz.txt", rule().change(CaseChange::title), "Hello World-Foo_Bar.Baz.txt"},
        {"123abc ß.txt", rule().change(CaseChange::title), "123abc SS.txt"},
        {decomposedElan + ".txt", rule().change(CaseChange::title), "E\xCC\x81lan Vital.txt"},
        {"hELLO wORLD.TXT", rule().change(CaseChange::sentence), "Hello world.TXT"},
        // Alpha with a combining ypogegrammeni is one character; in upper case the mark becomes a capital iota.
        {"\u03B1\u0345\u03B2\u0393.txt", rule().change(CaseChange::sentence), "\u0391\u0399\u03B2\u03B3.txt"},
        {"\u03B1\u0345\u0392 \u03B1\u0345.txt", rule().change(CaseChange::title),
         "\u0391\u0399\u03B2 \u0391\u0399.txt"},
        // Bytes that are not UTF-8 come through a change of letter case as they were.
        {"Caf\xE9 BAR.TXT", rule().change(CaseChange::lower).scope(Scope::whole), "caf\xE9 bar.txt"},
        {"caf\xE9 bar.txt", rule().change(CaseChange::upper), "CAF\xE9 BAR.txt"},
        {"caf\xE9 bar.txt", rule().change(CaseChange::title), "Caf\xE9 Bar.txt"},
        {"\xE9"
         "CAF BAR.txt",
         rule().change(CaseChange::sentence),
         "\xE9"
         "caf bar.txt"},
        {"archive.tar.gz", rule().find(".tar.gz", ".zip").scope(Scope::whole), "archive.zip"},
        {"archive.tar.gz", rule().find(".tar.gz", ".ZIP").scope(Scope::whole).change(CaseChange::lower), "archive.zip"},
        {"notes.md", rule().find("^$", "txt").regex().scope(Scope::ext), "notes.md"},
        {"notes", rule().find("^$", "txt").regex().scope(Scope::ext), "notes.txt"},
        {"a.txt", rule().number(Numbering::suffix, 1, 1, 2, " "), "a 01.txt"},
        {"c.txt", rule().number(Numbering::suffix, 1, 1, 2, " "), "c 03.txt", 2},
        {"c.txt", rule().number(Numbering::prefix, 10, 5, 3, "-"), "020-c.txt", 2},
        {"a.txt", rule().number(Numbering::suffix, 7, 1, 0, ""), "a7.txt"},
        {"a.txt", rule().number(Numbering::suffix, 7, 1, 12, ""), "a000000007.txt"},
        {"a.txt", rule().number(Numbering::suffix, -3, 1, 2, " "), "a -03.txt"},
        {"a.txt", rule().number(Numbering::prefix, -7, 1, 3, "_"), "-007_a.txt"},
        {"a.txt", rule().number(Numbering::suffix, 123456, 1, 2, " "), "a 123456.txt"},
        {"Photos.2024", rule().number(Numbering::suffix, 1, 1, 2, " "), "Photos.2024 01", 0, ItemKind::folder},
        {".bashrc", rule().number(Numbering::suffix, 1, 1, 2, " "), ".bashrc 01"},
        {".config.json", rule().change(CaseChange::upper), ".CONFIG.json"},
        {"end.", rule().change(CaseChange::upper), "END."},
        // Templates: groups that did not take part, unknown groups and bare dollars are not errors.
        {"ab.txt", rule().find("(a)|(z)", "[$2]").regex(), "[]b.txt"},
        {"ab.txt", rule().find("(a)", "$9$").regex(), "$b.txt"},
        {"ab.txt", rule().find("(a)", "$12\\$1").regex(), "a2$1b.txt"},
        {"ab.txt", rule().find("a", "\\").regex(), "\\b.txt"},
        {"aaa.txt", rule().find("a*", "-").regex(), "--.txt"},
        {"x\xff"
         "y.txt",
         rule().find("y", "z"),
         "x\xff"
         "z.txt"},  // bytes outside the match stay as they were
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " -> " + c.expected);
        EXPECT_EQ(RenameEngine::newName(c.name, c.index, c.rule, c.kind), c.expected);
    }
}

TEST(RenameEngine, PadAndNameProblems) {
    EXPECT_EQ(RenameEngine::pad(7, 3), "007");
    EXPECT_EQ(RenameEngine::pad(1234, 2), "1234");
    EXPECT_EQ(RenameEngine::pad(0, 0), "0");
    EXPECT_EQ(RenameEngine::pad(-7, 3), "-007");
    EXPECT_EQ(RenameEngine::pad(INT64_MIN, 1), "-9223372036854775808");

    // Without any groups, not even the whole match, a group number inserts nothing.
    EXPECT_EQ(RenameEngine::expandTemplate("<$0$1\\$>", {}), "<$>");

    struct Case {
        std::string name;
        std::optional<std::string> problem;
    } cases[] = {
        {std::string(251, 'x') + ".txt", std::nullopt},
        {std::string(252, 'x') + ".txt", "The name is too long"},
        {"", "The name is empty"},
        {" \t\u3000 ", "The name is empty"},
        {" a", std::nullopt},
        {"a:b", "Names can't contain / or :"},
        {"a/b", "Names can't contain / or :"},
        {std::string("a\0b", 3), "Names can't contain / or :"},
        {"..", "That name is reserved"},
        {".", "That name is reserved"},
        {".x", "A name starting with a dot hides the file"},
        {"  :", "Names can't contain / or :"},  // order: empty, / or :, reserved, dot, length
        {"." + std::string(300, 'x'), "A name starting with a dot hides the file"},
        {"/" + std::string(300, 'x'), "Names can't contain / or :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        EXPECT_EQ(RenameEngine::nameProblem(c.name), c.problem);
    }
}

TEST(RenameEngine, PreviewStatuses) {
    TestSupport::TempDir dir;
    auto nothing = [](const FileURL&) { return false; };
    auto everything = [](const FileURL&) { return true; };
    auto statuses = [](const RenamePreview& p) {
        std::vector<Status> out;
        for (const auto& row : p.rows) out.push_back(row.status);
        return out;
    };
    const FileURL folder("/data");
    auto at = [&](std::string name) { return folder.appending(name); };

    // Targets that collide only in letter case.
    auto p = RenameEngine::preview({at("a1.txt"), at("A2.txt")}, rule().find("\\d", "").regex(), nothing, nothing);
    EXPECT_EQ(statuses(p), (std::vector{Status::problem("Two files would be called this"),
                                        Status::problem("Two files would be called this")}));
    EXPECT_EQ(p.problemCount(), 2);
    EXPECT_FALSE(p.canApply());

    // A case-only change is fine even though the file system reports the target.
    p = RenameEngine::preview({at("readme.md")}, rule().change(CaseChange::upper), everything, nothing);
    EXPECT_EQ(p.rows[0].newName, "README.md");
    EXPECT_EQ(p.rows[0].status, Status::ok());
    EXPECT_EQ(p.changes(), std::vector<Move>{Move(at("readme.md"), at("README.md"))});
    EXPECT_TRUE(p.canApply());

    // A listed item that keeps its name blocks the target; one that moves away frees it.
    p = RenameEngine::preview({at("a.txt"), at("b.txt")}, rule().find("a", "b"), nothing, nothing);
    EXPECT_EQ(statuses(p),
              (std::vector{Status::problem("Another file in the list keeps this name"), Status::unchanged()}));
    p = RenameEngine::preview(
        {at("a.txt")}, rule().find("a", "b"), [&](const FileURL& u) { return u == at("b.txt"); }, nothing);
    EXPECT_EQ(statuses(p), std::vector{Status::problem("A file with this name is already there")});

    // Name problems come before collisions; unchanged rows are never problems.
    p = RenameEngine::preview({at(".bashrc"), at("x.txt")}, rule().number(Numbering::suffix, 1, 1, 2, " "), nothing,
                              nothing);
    EXPECT_EQ(statuses(p), (std::vector{Status::problem("A name starting with a dot hides the file"), Status::ok()}));
    p = RenameEngine::preview({at(".bashrc")}, rule(), nothing, nothing);
    EXPECT_EQ(statuses(p), std::vector{Status::unchanged()});
    EXPECT_FALSE(p.canApply());

    // Precomposed and decomposed forms of one name are the same name.
    p = RenameEngine::preview({at("caf\xC3\xA9.txt")}, rule().find("caf\xC3\xA9", "cafe\xCC\x81"), nothing, nothing);
    EXPECT_EQ(statuses(p), std::vector{Status::unchanged()});

    // Row fields.
    EXPECT_EQ(p.rows[0].id, 0);
    EXPECT_EQ(p.rows[0].oldName(), "caf\xC3\xA9.txt");
    EXPECT_EQ(p.rows[0].target(), at(p.rows[0].newName));
}

// Locations compare without regard to case, but on a file system that tells
// "a.txt" from "A.txt" a change of case can meet another item.
TEST(RenameEngine, CaseOnlyChangesJudgedOnTheExactTarget) {
    TestSupport::TempDir dir;
    auto lower = dir.file("a.txt", "lower");
    auto upper = dir.file("A.txt", "upper");
    auto readme = dir.file("readme.md");
    auto upperCase = rule().change(CaseChange::upper);
    auto withSameItem = [](const std::vector<FileURL>& urls, const RenameRule& r) {
        return RenameEngine::preview(urls, r, fs::exists, fs::isDirectory, fs::isSameItem);
    };
    auto statuses = [](const RenamePreview& p) {
        std::vector<Status> out;
        for (const auto& row : p.rows) out.push_back(row.status);
        return out;
    };

    // Nothing at the exact target: the case change is ok.
    EXPECT_EQ(statuses(withSameItem({readme}, upperCase)), std::vector{Status::ok()});
    // An unlisted item there blocks it; without the test the row stays ok.
    EXPECT_EQ(statuses(withSameItem({lower}, upperCase)),
              std::vector{Status::problem("A file with this name is already there")});
    EXPECT_EQ(statuses(previewOnDisk({lower}, upperCase)), std::vector{Status::ok()});
    // A listed item there that keeps its name blocks it too.
    EXPECT_EQ(statuses(withSameItem({lower, upper}, upperCase)),
              (std::vector{Status::problem("Another file in the list keeps this name"), Status::unchanged()}));
    // The same item under another case (a case-ignoring file system) is ok.
    auto oneItem = [](const FileURL&, const FileURL&) { return true; };
    EXPECT_EQ(statuses(RenameEngine::preview({lower}, upperCase, fs::exists, fs::isDirectory, oneItem)),
              std::vector{Status::ok()});

    // A listed item there that moves away frees it, and the rename goes through.
    auto p = withSameItem({lower, upper}, rule().find("^A$", "B").regex().matchCase().change(CaseChange::upper));
    ASSERT_EQ(p.rows[0].newName, "A.txt");
    ASSERT_EQ(p.rows[1].newName, "B.txt");
    EXPECT_EQ(statuses(p), (std::vector{Status::ok(), Status::ok()}));
    RenameEngine::apply(p);
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"A.txt", "B.txt", "readme.md"}));
    EXPECT_EQ(fs::readFile(dir / "A.txt"), "lower");
    EXPECT_EQ(fs::readFile(dir / "B.txt"), "upper");
}

TEST(RenameEngine, PatternErrors) {
    const FileURL a("/data/a.txt"), b("/data/b.txt");
    auto never = [](const FileURL&) { return false; };
    auto p = RenameEngine::preview({a, b}, rule().find("(unclosed", "x").regex(), never, never);
    ASSERT_TRUE(p.patternError);
    EXPECT_EQ(p.patternError->rfind("The pattern doesn't work: ", 0), 0u) << *p.patternError;
    EXPECT_EQ(p.rows[0].status, Status::unchanged());
    EXPECT_EQ(p.rows[1].newName, "b.txt");
    EXPECT_FALSE(p.canApply());
    try {
        RenameEngine::apply(p);
        FAIL();
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::failed(*p.patternError));
    }
    EXPECT_THROW(RenameEngine::newName("a", 0, rule().find("[", "").regex(), ItemKind::file),
                 RenameEngine::PatternError);
    EXPECT_FALSE(RenameEngine::preview({}, rule().find("(", "").regex(), never, never).patternError);

    // Catastrophic backtracking is cut off and reported as the pattern's fault.
    p = RenameEngine::preview({FileURL("/data/" + std::string(60, 'a') + "!")}, rule().find("(a+)+$", "").regex(),
                              never, never);
    ASSERT_TRUE(p.patternError);
    EXPECT_EQ(*p.patternError, "The pattern doesn't work: The pattern takes too long to match");

    // So is a pattern that is merely slow on each of many names.
    std::vector<FileURL> many(200, FileURL("/data/" + std::string(16, 'a') + "!"));
    p = RenameEngine::preview(many, rule().find("(a+)+$", "").regex(), never, never);
    ASSERT_TRUE(p.patternError);
    EXPECT_EQ(*p.patternError, "The pattern doesn't work: The pattern takes too long to match");
}

TEST(RenameEngine, ApplySwapsNamesWithoutLeftovers) {
    TestSupport::TempDir dir;
    auto two = dir.file("2.txt", "two");
    auto one = dir.file("1.txt", "one");
    auto p = previewOnDisk({two, one}, rule().find("^\\d+$", "").regex().number(Numbering::prefix, 1, 1, 1, ""));
    ASSERT_EQ(p.rows[0].newName, "1.txt");
    ASSERT_EQ(p.rows[1].newName, "2.txt");
    EXPECT_TRUE(p.canApply());
    auto moves = RenameEngine::apply(p);
    EXPECT_EQ(moves, (std::vector{Move(two, one), Move(one, two)}));
    EXPECT_EQ(fs::readFile(one), "two");
    EXPECT_EQ(fs::readFile(two), "one");
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"1.txt", "2.txt"}));

    // Case-only change.
    auto readme = dir.file("readme.md", "r");
    RenameEngine::apply(previewOnDisk({readme}, rule().change(CaseChange::upper)));
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"1.txt", "2.txt", "README.md"}));

    // Nothing to do.
    EXPECT_TRUE(RenameEngine::apply(previewOnDisk({readme}, rule())).empty());
    EXPECT_NO_THROW(RenameEngine::perform({}));
}

TEST(RenameEngine, RefusalsTouchNothing) {
    TestSupport::TempDir dir;
    auto a = dir.file("a1.txt");
    auto b = dir.file("A2.txt");
    try {
        RenameEngine::apply(previewOnDisk({a, b}, rule().find("\\d", "").regex()));
        FAIL();
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::conflicts(2));
    }
    // The second source vanished after the preview.
    auto c = dir.file("c.txt");
    try {
        RenameEngine::perform({Move(a, dir / "x.txt"), Move(dir / "gone.txt", dir / "y.txt"), Move(c, dir / "z.txt")});
        FAIL();
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::missing((dir / "gone.txt").path()));
    }
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"A2.txt", "a1.txt", "c.txt"}));
}

TEST(RenameEngine, PerformRollsBackWhenATargetAppears) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt", "a");
    auto b = dir.file("b.txt", "b");
    auto c = dir.file("c.txt", "c");
    auto p = previewOnDisk({a, b, c}, rule().number(Numbering::suffix, 1, 1, 2, " "));
    ASSERT_TRUE(p.canApply());
    dir.file("c 03.txt", "intruder");  // appears after the preview
    try {
        RenameEngine::apply(p);
        FAIL();
    } catch (const FileOpError& error) {
        EXPECT_EQ(error, FileOpError::failed("“c 03.txt” is already there."));
    }
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"a.txt", "b.txt", "c 03.txt", "c.txt"}));
    EXPECT_EQ(fs::readFile(dir / "c 03.txt"), "intruder");
    EXPECT_EQ(fs::readFile(a), "a");

    // A dangling link at a target is something too, and is never replaced.
    Platform::FileSystem::removeItem(dir / "c 03.txt");
    ASSERT_EQ(::symlink("nowhere", (dir / "b 02.txt").path().c_str()), 0);
    EXPECT_THROW(RenameEngine::apply(p), FileOpError);
    EXPECT_TRUE(fs::isSymbolicLink(dir / "b 02.txt"));
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"a.txt", "b 02.txt", "b.txt", "c.txt"}));
}

TEST(RenameEngine, PerformRollsBackWhenAMoveFails) {
    TestSupport::TempDir dir;
    auto a = dir.file("a.txt", "a");
    auto b = dir.file("b.txt", "b");
    // The second target lies below a regular file, so moving there fails.
    EXPECT_THROW(RenameEngine::perform({Move(a, dir / "x.txt"), Move(b, dir / "a.txt/b.txt")}), std::system_error);
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(fs::readFile(b), "b");
}

TEST(RenameEngine, RollbackUndoesSwapsAndCycles) {
    // The batch swaps p and q, then finds d.txt taken: both names must be
    // back as they were. Undoing a rename that fails the same way too.
    struct Case {
        const char* name;
        bool throughUndo;
    } cases[] = {{"perform", false}, {"undo of a rename", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        auto p = dir.file("p.txt", "p"), q = dir.file("q.txt", "q"), r = dir.file("r.txt", "r");
        auto cFile = dir.file("c.txt", "c");
        dir.file("d.txt", "taken");
        // A three-name cycle as well: r takes p's name through the others.
        std::vector<Move> batch = {Move(p, q), Move(q, r), Move(r, p), Move(cFile, dir / "d.txt")};
        std::string message;
        if (c.throughUndo) {
            std::vector<Move> recorded;
            for (const auto& move : batch) recorded.push_back(move.reversed());
            auto problems =
                MarrowfenKit::UndoLog::undo(MarrowfenKit::FileChange::renamed(recorded), [](const FileURL&) {});
            ASSERT_EQ(problems.size(), 1u);
            message = problems[0];
        } else {
            try {
                RenameEngine::perform(batch);
                ADD_FAILURE() << "the batch should fail";
            } catch (const FileOpError& e) {
                message = e.what();
            }
        }
        EXPECT_EQ(message, "“d.txt” is already there.");
        EXPECT_EQ(fs::readFile(p), "p");
        EXPECT_EQ(fs::readFile(q), "q");
        EXPECT_EQ(fs::readFile(r), "r");
        EXPECT_EQ(fs::readFile(cFile), "c");
        EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"c.txt", "d.txt", "p.txt", "q.txt", "r.txt"}));
    }
}

TEST(RenameEngine, ErrorsNameTheUsersItemsAndWhatWasLeftBehind) {
    TestSupport::TempDir dir;
    // An item that vanished during the batch (inside a folder renamed before
    // it): "isn't there any more", and the folder gets its name back.
    auto box = dir.folder("Box");
    auto inner = dir.file("Box/x.txt", "x");
    try {
        RenameEngine::perform({Move(box, dir / "Crate"), Move(inner, dir / "Box/y.txt")});
        ADD_FAILURE() << "the batch should fail";
    } catch (const FileOpError& e) {
        EXPECT_STREQ(e.what(), "“x.txt” isn't there any more.");
    }
    EXPECT_EQ(listing(dir.url()), (std::vector<std::string>{"Box"}));
    EXPECT_EQ(fs::readFile(inner), "x");

    // A rollback that cannot put an item back (its folder is elsewhere at
    // that moment) names the hidden name it was left under.
    auto folder = dir.folder("Folder");
    auto f = dir.file("Folder/f.txt", "f");
    try {
        RenameEngine::perform({Move(f, dir / "Folder/g.txt"), Move(folder, dir / "Renamed")});
        ADD_FAILURE() << "the batch should fail";
    } catch (const FileOpError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("“f.txt” was left as “.marrowfen-"), std::string::npos) << text;
        EXPECT_NE(text.find("” in “" + folder.path() + "”."), std::string::npos) << text;
    }
    auto left = listing(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".marrowfen-")) << left[0];

    // A rename refused by a read-only folder names the user's item, not the
    // temporary name. Run as another user: root is refused nothing.
    ::chmod(dir.path().c_str(), 0755);
    auto locked = dir.file("Locked/a.txt", "a");
    int status = TestSupport::runAsOtherUser([&] {
        try {
            RenameEngine::perform({Move(locked, dir / "Locked/b.txt")});
        } catch (const std::system_error& e) {
            const std::string text = e.what();
            bool good = e.code().value() == EACCES && text.find(".marrowfen-") == std::string::npos &&
                        text.find("“" + locked.path() + "”") != std::string::npos;
            return good ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fs::readFile(locked), "a");
}
