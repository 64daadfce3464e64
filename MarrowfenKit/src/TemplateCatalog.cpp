/*
 * Lists the templates that new files can be made from, built in or taken from a user's folder, and
 * finds one by its id. Built-in ids are short words such as "txt", while user ids are "user:"
 * followed by the file name, and template_ uses that prefix to choose which list to search. Each
 * call builds its list afresh, so a change in a folder shows up at the next call.
 */
#include "MarrowfenKit/TemplateCatalog.h"

#include "Platform/Bundle.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <system_error>

namespace MarrowfenKit::TemplateCatalog {

using Platform::FileURL;

namespace {

constexpr std::string_view bundleName = "MarrowfenKit_MarrowfenKit";
constexpr std::string_view userPrefix = "user:";

const char* const markdownText = "# Untitled\n\n";

const char* const richText =
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
    "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
    "\\f0\\fs24 \\\n"
    "}\n";

const char* const htmlText =
    "<!doctype html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "  <meta charset=\"utf-8\">\n"
    "  <title>Untitled</title>\n"
    "</head>\n"
    "<body>\n"
    "\n"
    "</body>\n"
    "</html>\n";

const char* const pythonText =
    "#!/usr/bin/env python3\n"
    "\n"
    "\n"
    "def main():\n"
    "    pass\n"
    "\n"
    "\n"
    "if __name__ == \"__main__\":\n"
    "    main()\n";

const char* const shellText =
    "#!/bin/zsh\n"
    "set -euo pipefail\n"
    "\n";

FileTemplate textTemplate(std::string id, std::string title, std::string fileName, std::string symbol,
                          std::string text) {
    return FileTemplate{std::move(id), std::move(title), std::move(fileName), std::move(symbol),
                        FileTemplate::Source::text(std::move(text))};
}

}  // namespace

// Gives nullopt when the bundle has no Templates folder, so a caller does not receive a URL that
// leads nowhere.
std::optional<FileURL> bundledFolder() {
    FileURL folder = FileURL(Platform::Bundle::locate(bundleName).string()).appending("Templates");
    if (!Platform::FileSystem::exists(folder)) return std::nullopt;
    return folder;
}

// The order here is the order of the list: the office documents go between Rich Text and CSV,
// which is why the later entries are appended one by one. There are eight entries without an
// office folder and up to eleven with one.
std::vector<FileTemplate> builtIn(const std::optional<FileURL>& officeFolder) {
    std::vector<FileTemplate> list = {
        {"folder", "Folder", "untitled folder", "folder", FileTemplate::Source::folder()},
        textTemplate("txt", "Text Document", "Untitled.txt", "doc.plaintext", ""),
        textTemplate("md", "Markdown", "Untitled.md", "text.document", markdownText),
        textTemplate("rtf", "Rich Text", "Untitled.rtf", "doc.richtext", richText),
    };
    if (officeFolder) {
        struct Office {
            const char* id;
            const char* title;
            const char* symbol;
        };
        const Office office[] = {
            {"docx", "Word Document", "doc.text"},
            {"xlsx", "Excel Workbook", "tablecells"},
            {"pptx", "PowerPoint Presentation", "rectangle.on.rectangle"},
        };
        for (const auto& o : office) {
            // The id doubles as the file extension: "docx" looks for "Blank.docx" and offers
            // "Untitled.docx". An id that is not the extension would break both names.
            FileURL blank = officeFolder->appending(std::string("Blank.") + o.id);
            // A missing blank leaves out only its own format.
            if (!Platform::FileSystem::exists(blank)) continue;
            list.push_back(
                {o.id, o.title, std::string("Untitled.") + o.id, o.symbol, FileTemplate::Source::file(blank)});
        }
    }
    list.push_back(textTemplate("csv", "CSV Table", "Untitled.csv", "tablecells.badge.ellipsis", ""));
    list.push_back(
        textTemplate("html", "Web Page (HTML)", "index.html", "chevron.left.forwardslash.chevron.right", htmlText));
    list.push_back(textTemplate("py", "Python Script", "untitled.py", "terminal", pythonText));
    list.push_back(textTemplate("sh", "Shell Script", "untitled.sh", "apple.terminal", shellText));
    return list;
}

std::vector<FileTemplate> user(const FileURL& folder) {
    std::vector<std::string> names;
    try {
        for (Platform::FolderEntry& entry : Platform::listFolder(folder.path())) {
            if (entry.name[0] == '.') continue;  // hidden entries
            names.push_back(std::move(entry.name));
        }
    } catch (const std::system_error&) {
        // an unreadable folder holds no templates
    }
    // Compare sort keys rather than names: one key per name instead of one
    // collation per comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // The key is computed before the name is emptied: std::move is only a cast, and the string is
    // moved when the pair is constructed, after both arguments have been evaluated.
    for (auto& name : names) keyed.emplace_back(Platform::Unicode::standardSortKey(name), std::move(name));
    // Only the keys are compared, so names with equal keys keep the order of the folder listing.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<FileTemplate> list;
    list.reserve(keyed.size());
    for (auto& [key, name] : keyed) {
        // For "Letter.txt" the id is "user:Letter.txt", the title "Letter" and the file name
        // "Letter.txt".
        list.push_back({std::string(userPrefix) + name, Platform::splitName(name).base, name, "doc.badge.plus",
                        FileTemplate::Source::file(folder.appending(name))});
    }
    return list;
}

// A "user:" id without a user folder falls through to the built-in list, where no id starts with
// that prefix, and so ends as nullopt.
std::optional<FileTemplate> template_(std::string_view id, const std::optional<FileURL>& userFolder,
                                      const std::optional<FileURL>& officeFolder) {
    if (id.substr(0, userPrefix.size()) == userPrefix && userFolder) {
        std::string_view name = id.substr(userPrefix.size());
        // The name has to be a single entry of the folder, so "user:../a.txt" is refused before
        // anything is listed.
        if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
            return std::nullopt;
        }
        for (auto& t : user(*userFolder)) {
            // The name is compared byte for byte with what user lists, so a hidden file such as
            // "user:.draft" is not found even if it exists.
            if (t.fileName == name) return std::move(t);
        }
        return std::nullopt;
    }
    for (auto& t : builtIn(officeFolder)) {
        if (t.id == id) return std::move(t);
    }
    return std::nullopt;
}

}  // namespace MarrowfenKit::TemplateCatalog
