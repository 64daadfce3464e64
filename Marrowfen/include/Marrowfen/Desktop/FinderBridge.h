#pragma once
// The application's own line to the file manager ("Finder"), apart from its
// extension: the folder of the file manager's front window, its selection,
// showing a folder in it, the running file manager and its front window,
// whether it is editing a name, and keystrokes posted to it.
//
// On this desktop the bridge speaks to the real file managers:
//   - the running file manager, whether it is frontmost and its front
//     window's frame come from the X11 window manager (RunningApps);
//   - the front window's folder is the location GNOME Files publishes for
//     that window (OpenWindowsWithLocations, reached through the window's
//     unique bus name and object path); with several tabs, the one whose view
//     changed last;
//   - the selection is what our extension inside GNOME Files saw last in
//     that folder (MarrowfenSync's ViewReport);
//   - a folder is shown in the front GNOME Files window (its own
//     "open-location" action), else through
//     org.freedesktop.FileManager1.ShowFolders, which GNOME Files and
//     Dolphin implement;
//   - keys are typed with XTest into the focused window while it is the
//     file manager's (the rename key, F2, after New File).
// In a Wayland session, where no program sees another's windows, the file
// manager's front window is the GNOME Files view the user worked in last:
// the most recent view in our extension's log whose folder GNOME Files still
// shows, with its selection; and a rename after New File is GNOME Files' own
// rename action, started through our extension (no keys are typed).
// availability() says which of these can answer on the running desktop; the
// menus offer only what can. Dolphin's windows publish no folder or
// selection: with Dolphin in front the front folder and the selection are no
// answer.
//
// The bridge never throws and never reports to the user: every failure comes
// back as no answer (nothing, an empty list or false). The asynchronous
// calls ask the session bus without waiting on the UI thread and call back on
// the UI thread, while `context` exists (a null context drops the answer).
//
// This is the interface the layers bundle (Layers.h), the model and the
// actions work with; its form for this desktop is DesktopFinderBridge
// (DesktopFinderBridge.h). The tests' FakeFinderBridge
// (Marrowfen/doubles/FakeFinderBridge.h) scripts answers and logs calls.

#include "Marrowfen/Desktop/KeyEvent.h"
#include "Marrowfen/Desktop/RunningApps.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowfen {

// Written into the source user-data field of every keystroke the bridge
// posts, so that the key tap lets the application's own keys pass.
inline constexpr std::uint32_t syntheticEventMarker = 0x48614C76;

// The file managers' application identifiers, as their windows publish
// them: GNOME Files, then Dolphin (its desktop name under KDE Plasma, its
// window class elsewhere).
inline constexpr std::string_view gnomeFilesIdentifier = "org.gnome.Nautilus";
inline constexpr std::string_view dolphinIdentifier = "org.kde.dolphin";
inline constexpr std::string_view dolphinClassIdentifier = "dolphin";
inline constexpr std::array<std::string_view, 3> fileManagerIdentifiers = {gnomeFilesIdentifier, dolphinIdentifier,
                                                                           dolphinClassIdentifier};
bool isFileManagerIdentifier(const std::optional<std::string>& identifier);

// A keystroke the application posts to the file manager.
struct Keystroke {
    std::uint16_t keyCode;
    std::uint64_t flags;
};
inline constexpr Keystroke finderCopyKeystroke{KeyCode::c, KeyFlags::command};  // Copy
inline constexpr Keystroke finderMoveItemHereKeystroke{KeyCode::v,
                                                       KeyFlags::command | KeyFlags::option};  // Move Item Here
// The key that starts renaming the selected item: F2 in GNOME Files and
// Dolphin.
inline constexpr Keystroke startRenameKeystroke{KeyCode::f2, 0};

// A window frame in bottom-left screen coordinates (y upwards).
struct WindowFrame {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// What the bridge can answer on the running desktop.
struct BridgeAvailability {
    bool windows = false;       // finderApp, isFinderFrontmost, finderWindowFrame
    bool frontFolder = false;   // frontFinderFolder
    bool selection = false;     // finderSelection
    bool showFolder = false;    // showInFinder
    bool startRename = false;   // a rename started after New File: the key, or the action below
    bool renameAction = false;  // startRenaming (the file manager's own rename action) instead of the key
    friend bool operator==(const BridgeAvailability&, const BridgeAvailability&) = default;
};

// What the caller's look at a folder's path found, made off the UI thread
// just before it asks for the folder to be shown: the bridge goes by it and
// does not look again.
enum class FolderLook { folder, notFolder };

class FinderBridge {
public:
    template <class T>
    using Completion = std::function<void(T)>;

    virtual ~FinderBridge() = default;

    // What answers on the running desktop. Reads files and the session's
    // facts; makes no bus call and starts no process.
    virtual BridgeAvailability availability() const = 0;

    virtual void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) = 0;
    virtual void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) = 0;
    // true when the file manager took the folder; false without asking it
    // for a path the caller found no folder at (`look`).
    virtual void showInFinder(const Platform::FileURL& folder, FolderLook look, QObject* context,
                              Completion<bool> done) = 0;
    // Starts the file manager's own rename of `item`, only while the view
    // the user worked in last selected exactly that item; true when a rename
    // started. Where availability().renameAction is false: false.
    virtual void startRenaming(const Platform::FileURL& item, QObject* context, Completion<bool> done) = 0;

    virtual std::optional<RunningApp> finderApp() const = 0;
    virtual bool isFinderFrontmost() const = 0;
    virtual std::optional<WindowFrame> finderWindowFrame() const = 0;
    // Whether the file manager's focused element takes text; each request
    // waits at most 0.15 s.
    virtual bool isFinderEditingText(pid_t pid) = 0;
    // Key down, then key up, both with exactly `flags` and the marker.
    // Returns whether the key-down was posted.
    virtual bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) = 0;
    bool postKey(Keystroke keystroke, pid_t pid) { return postKey(keystroke.keyCode, keystroke.flags, pid); }
};

}  // namespace Marrowfen
