#pragma once
// What the extension inside GNOME Files tells the application about GNOME
// Files' own cut: it looks at GNOME Files' clipboard after each change and
// hands what it read to a CutWatch, which says which report
// (MarrowfenKit/FileManagerCut.h) to send, if any:
//   - a cut (GNOME Files' "x-special/gnome-copied-files" text starting with
//     "cut", with at least one local file) other than the one reported last:
//     that cut;
//   - anything else (a copy, other contents, an empty clipboard, a text too
//     long to read whole) after a reported cut: the end of the cut, once;
//   - otherwise nothing.
// `latest()` is the cut reported last and not ended, which the extension
// sends again ahead of a Paste Cut Items Here chosen in its menu, so the
// paste never depends on the application having seen the clipboard.
//
// isCutOf() is the test before the extension empties GNOME Files' cut once
// the application moved its items: the clipboard must still hold that very
// cut, not a newer one.
//
// Plain data, no I/O; nothing throws beyond memory exhaustion.

#include "MarrowfenKit/FileManagerCut.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace MarrowfenSync {

class CutWatch {
public:
    // The most of GNOME Files' clipboard text that is read; a longer text is
    // no cut this watch reports.
    static constexpr std::size_t maxTextBytes = 8 * 1024 * 1024;

    // The clipboard changed; `gnomeCopiedFiles` is its
    // "x-special/gnome-copied-files" text (nothing when it offers none or it
    // could not be read). The report to send, if any.
    std::optional<MarrowfenKit::FileManagerCut::Report> changed(std::optional<std::string_view> gnomeCopiedFiles);

    const std::optional<MarrowfenKit::FileManagerCut::Report>& latest() const { return latest_; }

private:
    std::optional<MarrowfenKit::FileManagerCut::Report> latest_;
};

// Whether GNOME Files' "x-special/gnome-copied-files" text is its cut of
// exactly `items`, in the same order (a text longer than
// CutWatch::maxTextBytes is no cut).
bool isCutOf(std::string_view gnomeCopiedFiles, const std::vector<Platform::FileURL>& items);

}  // namespace MarrowfenSync
