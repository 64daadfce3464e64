#pragma once
// What the extension inside GNOME Files tells the application about the
// file manager's views: each folder shown, with the items selected in it,
// most recent first.
//
// GNOME Files rebuilds the extension's menus of its active view whenever
// that view's selection, folder or files change (and when a tab becomes
// active): it asks for the items of the selection, then for the folder's
// background items. ViewLog pairs each such selection with the folder that
// follows it. The module answers the method below on GNOME Files' own
// session-bus connection, so the application asks the process that owns a
// window (the window's unique bus name) for the views of that process.
//
// Locations are URI text (names percent-encoded), as GNOME Files gives them.
// Errors: nothing here throws beyond memory exhaustion.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync::ViewReport {

// The object, interface and methods the module exports: Views() returns
// a(sas), one (folder, selected items) per view, most recent first;
// StartRename(s item) starts GNOME Files' own rename (its window action
// "view.rename") of the item, when it is exactly what the latest view
// selected, in GNOME Files' active window, and says whether it did;
// EndCut(as items) empties GNOME Files' clipboard, as GNOME Files does after
// it pasted its own cut, when that clipboard holds GNOME Files' cut of
// exactly these items (URIs, in order), and says whether it did.
inline constexpr std::string_view objectPath = "/org/halvane/FileManagerViews";
inline constexpr std::string_view interfaceName = "org.halvane.FileManagerViews1";
inline constexpr std::string_view viewsMethod = "Views";
inline constexpr std::string_view viewsSignature = "a(sas)";
inline constexpr std::string_view startRenameMethod = "StartRename";
inline constexpr std::string_view endCutMethod = "EndCut";
// The interface as D-Bus introspection data.
inline constexpr std::string_view introspection =
    "<node><interface name='org.halvane.FileManagerViews1'>"
    "<method name='Views'><arg type='a(sas)' name='views' direction='out'/></method>"
    "<method name='StartRename'><arg type='s' name='item' direction='in'/>"
    "<arg type='b' name='started' direction='out'/></method>"
    "<method name='EndCut'><arg type='as' name='items' direction='in'/>"
    "<arg type='b' name='ended' direction='out'/></method>"
    "</interface></node>";

struct View {
    std::string folder;                  // the folder's URI
    std::vector<std::string> selection;  // the selected items' URIs, in the view's order
    friend bool operator==(const View&, const View&) = default;
};

// The views seen, one per folder, most recent first, at most `limit`.
class ViewLog {
public:
    static constexpr std::size_t defaultLimit = 16;

    explicit ViewLog(std::size_t limit = defaultLimit) : limit_(limit) {}

    // The selection a view is about to show menus for.
    void noteSelection(std::vector<std::string> uris);
    // The folder of that view: the latest noted selection becomes this
    // folder's view (an empty selection when none was noted since the last
    // folder), which moves to the front.
    void noteFolder(std::string folderURI);

    const std::deque<View>& views() const { return views_; }
    // Whether the latest view selected exactly this one item (its URI).
    bool latestSelectionIs(std::string_view itemURI) const;

private:
    std::size_t limit_;
    std::vector<std::string> pending_;
    std::deque<View> views_;
};

}  // namespace MarrowfenSync::ViewReport
