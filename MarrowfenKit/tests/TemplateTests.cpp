/*
 * Exercises the template catalog and the file creator on real folders: the built-in list, the
 * bytes each text template writes, user templates read from a folder, lookup by id, and what
 * creation does about taken names and failures. Templates come from the catalog functions, and
 * FileCreator::create turns one into an item on disk and returns its URL. Tests that write do so
 * in a TempDir of their own, so no state passes from one test to another. Two tests read the
 * Office blanks and stop at once if Catalog::bundledFolder() has no value.
 */
#include "MarrowfenKit/FileCreator.h"
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <unistd.h>

#include "TempDir.h"
#include "ZipReading.h"

using MarrowfenKit::FileTemplate;
using Platform::FileURL;
namespace Catalog = MarrowfenKit::TemplateCatalog;
namespace FileSystem = Platform::FileSystem;

namespace {

// Keeps the list's order, so one comparison checks which templates are present, which are absent
// and where each one stands.
std::vector<std::string> ids(const std::vector<FileTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
}

// Looks only among templates that need neither a user folder nor an Office folder. The optional is
// dereferenced unchecked, so the id must be one that exists without them: "txt" works, "docx"
// would be undefined behaviour.
FileTemplate builtIn(std::string_view id) {
    return *Catalog::template_(id, std::nullopt, std::nullopt);
}

}  // namespace

TEST(TemplateCatalog, BuiltInListWithAllBlanks) {
    auto office = Catalog::bundledFolder();
    // Has to be an ASSERT, because office is dereferenced at the end of the test.
    ASSERT_TRUE(office.has_value());
    struct Row {
        const char* id;
        const char* title;
        const char* fileName;
        const char* symbol;
    };
    // Row i is compared with list element i, so the table fixes the order as well as the contents.
    // A template added in the middle needs its row at the same place.
    const Row rows[] = {
        {"folder", "Folder", "untitled folder", "folder"},
        {"txt", "Text Document", "Untitled.txt", "doc.plaintext"},
        {"md", "Markdown", "Untitled.md", "text.document"},
        {"rtf", "Rich Text", "Untitled.rtf", "doc.richtext"},
        {"docx", "Word Document", "Untitled.docx", "doc.text"},
        {"xlsx", "Excel Workbook", "Untitled.xlsx", "tablecells"},
        {"pptx", "PowerPoint Presentation", "Untitled.pptx", "rectangle.on.rectangle"},
        {"csv", "CSV Table", "Untitled.csv", "tablecells.badge.ellipsis"},
        {"html", "Web Page (HTML)", "index.html", "chevron.left.forwardslash.chevron.right"},
        {"py", "Python Script", "untitled.py", "terminal"},
        {"sh", "Shell Script", "untitled.sh", "apple.terminal"},
    };
    auto list = Catalog::builtIn(office);
    // Stops on a mismatch because the loop runs to list.size() and indexes rows with the same i; a
    // longer list would read past the array.
    ASSERT_EQ(list.size(), std::size(rows));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(list[i].id, rows[i].id);
        EXPECT_EQ(list[i].title, rows[i].title);
        EXPECT_EQ(list[i].fileName, rows[i].fileName);
        EXPECT_EQ(list[i].symbol, rows[i].symbol);
    }
    // Index 0 is the folder entry and index 5 is xlsx (folder, txt, md, rtf, docx, xlsx). The
    // latter points at the blank file in the Office folder instead of holding text.
    EXPECT_EQ(list[0].source, FileTemplate::Source::folder());
    EXPECT_EQ(list[5].source, FileTemplate::Source::file(office->appending("Blank.xlsx")));
}

TEST(TemplateCatalog, OfficeTemplatesOnlyForBlanksPresent) {
    const std::vector<std::string> eight = {"folder", "txt", "md", "rtf", "csv", "html", "py", "sh"};
    TestSupport::TempDir office;
    EXPECT_EQ(ids(Catalog::builtIn(std::nullopt)), eight);
    // An existing but empty folder gives the same list as no folder at all: each blank file
    // decides for its own template.
    EXPECT_EQ(ids(Catalog::builtIn(office.url())), eight);
    // One byte is no real workbook, but the file's presence is enough. The xlsx entry then lands
    // between rtf and csv, its place in the full list, not at the end.
    office.file("Blank.xlsx", "x");
    EXPECT_EQ(ids(Catalog::builtIn(office.url())),
              (std::vector<std::string>{"folder", "txt", "md", "rtf", "xlsx", "csv", "html", "py", "sh"}));
}

TEST(TemplateCatalog, TextTemplatesHoldExactBytes) {
    struct Case {
        const char* id;
        std::string text;
        // The length is written out beside the text, so an accidental edit of the literal shows:
        // "# Untitled" is 10 bytes and two newlines make 12.
        size_t size;
    };
    const Case cases[] = {
        {"txt", "", 0},
        {"csv", "", 0},
        {"md", "# Untitled\n\n", 12},
        {"rtf",
         "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n\\f0\\fs24 \\\n}\n",
         92},
        {"html",
         "<!doctype html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n  <title>Untitled</title>\n"
         "</head>\n<body>\n\n</body>\n</html>\n",
         123},
        {"py", "#!/usr/bin/env python3\n\n\ndef main():\n    pass\n\n\nif __name__ == \"__main__\":\n    main()\n", 86},
        {"sh", "#!/bin/zsh\nset -euo pipefail\n\n", 30},
    };
    // One folder can serve all the cases because the seven file names differ, so no case forces a
    // numbered name on another.
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto t = builtIn(c.id);
        ASSERT_EQ(t.source.sourceCase(), FileTemplate::Source::Case::text);
        EXPECT_EQ(t.source.contents(), c.text);
        EXPECT_EQ(c.text.size(), c.size);
        // What lands on disk is exactly those bytes.
        EXPECT_EQ(FileSystem::readFile(MarrowfenKit::FileCreator::create(t, dir.url())), c.text);
    }
}

// Expected order ignores case and compares digit runs as numbers, so "A 2" comes before "A 10" and
// "b" before "Project". Plain byte order would give "A 10.txt", "A 2.txt", "Project.template",
// "b.txt".
TEST(TemplateCatalog, UserTemplatesInNameOrder) {
    TestSupport::TempDir dir;
    dir.file(".DS_Store");
    dir.file("b.txt");
    dir.file("A 10.txt");
    dir.file("A 2.txt");
    dir.folder("Project.template");
    auto list = Catalog::user(dir.url());
    // Five items were made but four are listed: the hidden .DS_Store is left out, while the folder
    // counts as a template like any file.
    ASSERT_EQ(list.size(), 4u);
    const std::string names[] = {"A 2.txt", "A 10.txt", "b.txt", "Project.template"};
    const std::string titles[] = {"A 2", "A 10", "b", "Project"};
    for (size_t i = 0; i < 4; ++i) {
        // Compares whole templates. The id and fileName keep the extension, the title drops it,
        // and the source is the item itself, also for a folder.
        EXPECT_EQ(list[i], (FileTemplate{"user:" + names[i], titles[i], names[i], "doc.badge.plus",
                                         FileTemplate::Source::file(dir / names[i])}));
    }
    // A folder that doesn't exist and a path that is a plain file both give an empty list, not an
    // exception.
    EXPECT_TRUE(Catalog::user(dir / "missing").empty());
    EXPECT_TRUE(Catalog::user(dir / "b.txt").empty());
}

TEST(TemplateCatalog, Lookup) {
    TestSupport::TempDir dir;
    auto templates = dir.folder("Templates");
    // Makes "a/b" and ".hidden" real, so the lookups below must refuse them because of their form
    // and not because nothing is there.
    dir.file("Templates/a/b");
    dir.file("Templates/.hidden");
    dir.file("Templates/Note.txt");
    struct Case {
        std::string id;
        bool withUserFolder;
        std::optional<std::string> found;  // the file name of the template found
    };
    // After "user:" only the exact name of a visible item directly in the folder is accepted. Case
    // counts, so "note.txt" and "MD" find nothing. Built-in ids need no user folder, but "docx"
    // fails here because no Office folder is passed.
    const Case cases[] = {
        {"user:", true, std::nullopt},         {"user:a/b", true, std::nullopt},
        {"user:.", true, std::nullopt},        {"user:..", true, std::nullopt},
        {"user:.hidden", true, std::nullopt},  {"user:Note.txt", true, "Note.txt"},
        {"user:note.txt", true, std::nullopt}, {"user:Note.txt", false, std::nullopt},
        {"docx", true, std::nullopt},          {"md", false, "Untitled.md"},
        {"MD", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto found = Catalog::template_(c.id, c.withUserFolder ? std::optional(templates) : std::nullopt, std::nullopt);
        // Guards the dereference of c.found below: past this line both optionals hold a value or
        // neither does.
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->fileName, *c.found);
        }
    }
}

TEST(FileCreator, FreeNamesAndNothingReplaced) {
    TestSupport::TempDir dir;
    // Every call writes into the same folder, so the order of the calls decides the results: the
    // second "txt" becomes "Untitled 2.txt" because the first is still there.
    auto create = [&](const FileTemplate& t) {
        return MarrowfenKit::FileCreator::create(t, dir.url()).lastPathComponent();
    };
    EXPECT_EQ(create(builtIn("txt")), "Untitled.txt");
    EXPECT_EQ(create(builtIn("txt")), "Untitled 2.txt");
    EXPECT_EQ(create(builtIn("folder")), "untitled folder");
    EXPECT_EQ(create(builtIn("folder")), "untitled folder 2");
    EXPECT_TRUE(FileSystem::isDirectory(dir / "untitled folder 2"));
    dir.file("index.html", "mine");
    // The number goes before a file's extension but after a folder's whole name.
    EXPECT_EQ(create(builtIn("html")), "index 2.html");
    EXPECT_EQ(FileSystem::readFile(dir / "index.html"), "mine");
    // A dangling link takes its name too: it is left alone.
    ASSERT_EQ(::symlink("/nonexistent", (dir / "untitled.py").path().c_str()), 0);
    // A check that followed the link would find no target and take the name for free.
    EXPECT_EQ(create(builtIn("py")), "untitled 2.py");
    EXPECT_TRUE(FileSystem::isSymbolicLink(dir / "untitled.py"));

    // A folder template is copied whole; its name is never split at a dot.
    TestSupport::TempDir templates;
    templates.file("Project.template/src/main.c", "int main;");
    auto project = Catalog::template_("user:Project.template", templates.url(), std::nullopt);
    ASSERT_TRUE(project);
    // Occupies the plain name, so the copy needs a number, which must come out as
    // "Project.template 2" and not "Project 2.template".
    dir.folder("Project.template");
    EXPECT_EQ(create(*project), "Project.template 2");
    EXPECT_EQ(FileSystem::readFile(dir / "Project.template 2/src/main.c"), "int main;");
}

TEST(FileCreator, Failures) {
    TestSupport::TempDir dir;
    auto file = dir.file("plain.txt");
    // Caught by hand instead of with EXPECT_THROW, because the error's value matters too: it must
    // name the path that isn't a folder.
    try {
        MarrowfenKit::FileCreator::create(builtIn("txt"), file);
        FAIL() << "no error";
    } catch (const MarrowfenKit::FileOpError& e) {
        EXPECT_EQ(e, MarrowfenKit::FileOpError::notAFolder(file.path()));
    }
    EXPECT_THROW(MarrowfenKit::FileCreator::create(builtIn("txt"), dir / "missing"), MarrowfenKit::FileOpError);
    // A user template removed after the list was read fails with the system's error.
    FileTemplate gone{"user:gone", "gone", "gone", "doc.badge.plus", FileTemplate::Source::file(dir / "gone")};
    EXPECT_THROW(MarrowfenKit::FileCreator::create(gone, dir.url()), std::system_error);
    EXPECT_FALSE(FileSystem::existsNoFollow(dir / "plain.txt/Untitled.txt"));
    // A folder template is never copied into itself.
    auto project = dir.folder("Templates/Project/Sub");
    // The template is Templates/Project and the destination is its own subfolder Sub, so a
    // recursive copy could keep meeting what it had just written.
    auto inside = Catalog::template_("user:Project", dir / "Templates", std::nullopt);
    ASSERT_TRUE(inside);
    EXPECT_THROW(MarrowfenKit::FileCreator::create(*inside, project), std::system_error);
    // The refusal leaves no partly made copy in the destination.
    EXPECT_FALSE(FileSystem::existsNoFollow(project.appending("Project")));
}

TEST(TemplateCatalog, BlankOfficeDocumentsAreCompletePackages) {
    auto office = Catalog::bundledFolder();
    ASSERT_TRUE(office.has_value());
    for (const char* kind : {"docx", "xlsx", "pptx"}) {
        SCOPED_TRACE(kind);
        bool ok = false;
        auto entries = TestSupport::readZip(office->appending(std::string("Blank.") + kind).path(), &ok);
        ASSERT_TRUE(ok);
        // The lines below read entries[0], so an empty archive must end the test here.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].name, "[Content_Types].xml");
        std::set<std::string> names;
        for (const auto& e : entries) names.insert(e.name);
        // Every part the content types name and every relationship target is there.
        std::regex partName("PartName=\"/([^\"]+)\"");
        // The capture group starts after the slash because zip entry names have none:
        // "/word/document.xml" is looked up as "word/document.xml". The iterator refers to both
        // the regex and the searched string, so both must outlive the loop.
        for (std::sregex_iterator it(entries[0].contents.begin(), entries[0].contents.end(), partName), end; it != end;
             ++it) {
            EXPECT_TRUE(names.contains((*it)[1].str())) << (*it)[1].str();
        }
        std::regex target("Target=\"([^\"]+)\"");
        for (const auto& e : entries) {
            if (!e.name.ends_with(".rels")) continue;
            // Targets are relative to the folder above "_rels".
            std::string base = e.name.substr(0, e.name.find("_rels/"));
            for (std::sregex_iterator it(e.contents.begin(), e.contents.end(), target), end; it != end; ++it) {
                // For "word/_rels/document.xml.rels" the base is "word/", so the target
                // "styles.xml" becomes "word/styles.xml". The slash put in front makes the path
                // absolute while it is standardized, and substr(1) takes it off again to match the
                // entry names.
                std::string path = FileURL("/" + base + (*it)[1].str()).standardized().path().substr(1);
                EXPECT_TRUE(names.contains(path)) << e.name << " -> " << path;
            }
        }
    }
}
