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
