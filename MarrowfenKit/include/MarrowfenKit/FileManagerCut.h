#pragma once
// The file manager's own cut, as the desktop's file managers mark it on the
// clipboard, and as our extension inside GNOME Files reports it to the
// application.
//
// A Wayland client sees the clipboard only while it has the focus, so the
// application cannot watch GNOME Files cut there; the extension, which runs
// inside GNOME Files, sees its clipboard and sends a Report over the command
// channel whenever GNOME Files cuts or a cut it reported ends. The report's
// text form is a URL like a command's (FinderCommand.h) with a host of its
// own:
//
//     marrowfen://fileManagerCut?state=cut{&item=<path>}
//     marrowfen://fileManagerCut?state=ended
//
// read as strictly as a command: every item an absolute path without NUL, at
// most FinderCommand::maxItems of them kept, a cut with at least one item.
//
// Nothing here throws beyond memory exhaustion: a text that is not a report
// (or a list without file URLs) gives nullopt or nothing.

#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit::FileManagerCut {

// The file URLs of "text/uri-list" text, in order: lines end in LF or CRLF,
// "#" starts a comment line, and lines that are not file URLs are skipped.
std::vector<Platform::FileURL> fileURLsOfUriList(std::string_view uriList);

// GNOME Files' "x-special/gnome-copied-files" text: "cut" or "copy" on the
// first line, then one URL per line. The file URLs of a cut (possibly none);
// nullopt when the first line is not "cut".
std::optional<std::vector<Platform::FileURL>> itemsOfGnomeCopiedFiles(std::string_view text);

// How a cut of these items is marked on the clipboard, the way the desktop's
// file managers mark their own, so that their Paste moves the items: each
// clipboard type with its bytes ("x-special/gnome-copied-files": "cut", then
// one URL per line; "text/uri-list": one URL per line, each ending in CRLF;
// "application/x-kde-cutselection": "1"). URLs are FileURL's URL text, so a
// name that is not UTF-8 survives.
struct ClipboardFormat {
    std::string type;
    std::string bytes;
    friend bool operator==(const ClipboardFormat&, const ClipboardFormat&) = default;
};
inline constexpr std::string_view gnomeCopiedFilesType = "x-special/gnome-copied-files";
inline constexpr std::string_view uriListType = "text/uri-list";
inline constexpr std::string_view kdeCutSelectionType = "application/x-kde-cutselection";
// The "text/uri-list" bytes of these URLs.
std::string uriListOf(const std::vector<Platform::FileURL>& items);
std::vector<ClipboardFormat> cutMarks(const std::vector<Platform::FileURL>& items);

struct Report {
    static constexpr std::string_view host = "fileManagerCut";

    // The items the file manager cut, in its order; empty: its cut ended.
    std::vector<Platform::FileURL> items;

    // Keeps at most FinderCommand::maxItems items.
    static Report cut(std::vector<Platform::FileURL> items);
    static Report ended() { return Report{}; }

    std::string url() const;
    static std::optional<Report> fromURL(std::string_view url);

    friend bool operator==(const Report&, const Report&) = default;
};

}  // namespace MarrowfenKit::FileManagerCut
