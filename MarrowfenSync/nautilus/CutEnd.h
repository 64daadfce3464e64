#pragma once
// Emptying GNOME Files' cut once the application moved its items.
//
// After GNOME Files pastes its own cut it empties its clipboard, so that cut
// is never pasted twice. When the application moves the items of GNOME
// Files' cut instead (Paste Cut Items Here), it asks the extension to do the
// same (ViewReport's EndCut): the clipboard is emptied only while GNOME Files
// itself still holds it with its cut of exactly those items, so a newer cut
// or copy, or another program's contents, stay. GNOME Files' own Paste then
// no longer offers to move items that are gone.
//
// Runs on GNOME Files' main thread; the answer comes later on that thread.
// Nothing here throws beyond memory exhaustion.

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenNautilus {

// What the cut's end needs of GNOME Files' clipboard; the extension fills it
// from GTK.
struct OwnClipboard {
    using MarkedText = std::function<void(std::optional<std::string_view>)>;

    // The contents GNOME Files put on its clipboard, while it holds it; null
    // when another program holds the clipboard or it is empty.
    std::function<GObject*()> contents;
    // Reads those contents as GNOME Files' "x-special/gnome-copied-files"
    // text and hands it on later (nothing when it could not be read).
    std::function<void(GObject* contents, MarkedText done)> readMarked;
    // Empties the clipboard.
    std::function<void()> empty;
};

// Empties the clipboard when GNOME Files holds its cut of exactly these items
// (URIs, in order) and still does once their text was read; `done` says
// whether it did.
void endCut(const OwnClipboard& clipboard, const std::vector<std::string>& itemURIs, std::function<void(bool)> done);

}  // namespace MarrowfenNautilus
