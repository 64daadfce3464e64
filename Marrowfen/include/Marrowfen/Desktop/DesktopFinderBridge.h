#pragma once
// The file-manager bridge on this desktop (FinderBridge.h says what it
// answers and how): the running file manager and its windows from the X11
// window manager, the front folder from GNOME Files over the session bus, the
// selection from our extension's reports, folders shown in the front GNOME
// Files window or through org.freedesktop.FileManager1 (FileManagerShow.h),
// keys typed with XTest; in a Wayland session the front view from our
// extension's log and GNOME Files' own rename through our extension. The
// choices it makes (which window, which folder, which view, the frame
// formula, the role test) are the pure functions below.

#include "Marrowfen/Desktop/FileManagerBus.h"
#include "Marrowfen/Desktop/FileManagerShow.h"
#include "Marrowfen/Desktop/FinderBridge.h"
#include "Marrowfen/Desktop/RunningApps.h"
#include "Marrowfen/Desktop/SessionKind.h"
#include "Platform/FileURL.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

class FocusInspector;
class KeyPoster;

// The file managers installed here, as far as the bridge cares.
struct FileManagerInstallation {
    bool gnomeFiles = false;           // GNOME Files' program
    bool gnomeFilesExtension = false;  // our module where GNOME Files loads it
    bool dolphin = false;              // Dolphin's program
    friend bool operator==(const FileManagerInstallation&, const FileManagerInstallation&) = default;
};

// What answers from these facts. In an X11 session: the windows need the
// window manager; the front folder also GNOME Files and a session bus; the
// selection also our extension in GNOME Files; showing a folder a session bus
// and a file manager; the rename key the windows, typed keys and a file
// manager. In a Wayland session: no windows and no keys; the front folder,
// the selection and the rename action need GNOME Files with our extension
// and a session bus; showing a folder as on X11.
BridgeAvailability bridgeAvailability(SessionKind session, bool windowsKnown, bool sessionBus, bool keysTyped,
                                      const FileManagerInstallation& installed);

// The file manager's front window: the focused window when it is a file
// manager's, else the frontmost file-manager window of the list (front to
// back); nothing without one.
std::optional<WindowInfo> frontFileManagerWindow(const std::vector<WindowInfo>& windows);
// The folder a window shows: its one location; with several (tabs), the one
// whose view was seen last (`views`, most recent first), else the first.
// Nothing when the window is not listed or has no location.
std::optional<std::string> windowFolder(const FileManagerBus::WindowLocations& locations,
                                        const std::string& windowObjectPath,
                                        const std::vector<FileManagerBus::View>& views);
// The view the user worked in last among those GNOME Files still shows
// (Wayland's front window): the first of `views` (most recent first) whose
// folder is a location of any window; nothing when none is.
std::optional<FileManagerBus::View> latestShownView(const FileManagerBus::WindowLocations& locations,
                                                    const std::vector<FileManagerBus::View>& views);
// The items selected in that folder's latest view (none seen: empty).
std::vector<std::string> selectionIn(const std::vector<FileManagerBus::View>& views, const std::string& folderURI);
// The local files among these URIs, in order (other locations are left out).
std::vector<Platform::FileURL> localFiles(const std::vector<std::string>& uris);
// The frame of the first window of `finderPID` at layer 0 with all four
// bounds and wider than 200, turned from the window list's top-left origin
// to the bottom-left one with the primary screen's top (0 without a screen).
std::optional<WindowFrame> finderFrameFromWindowList(const std::optional<std::vector<WindowInfo>>& windows,
                                                     pid_t finderPID, std::optional<double> primaryScreenTop);
// Whether a focused element with this role takes text: "AXTextField",
// "AXTextArea" or "AXComboBox", exactly.
bool isTextEditingRole(const std::optional<std::string>& role);

class DesktopFinderBridge final : public FinderBridge {
public:
    // Time-out of each focused-element request.
    static constexpr std::chrono::milliseconds focusTimeout{150};

    // GNOME Files' name on the session bus, asked in a Wayland session.
    static constexpr std::string_view gnomeFilesBusName = "org.gnome.Nautilus";

    // `installed` is asked each time availability() is.
    DesktopFinderBridge(RunningApps& apps, FileManagerBus& bus, FocusInspector& focus, KeyPoster& keys,
                        std::function<FileManagerInstallation()> installed, SessionKind session = SessionKind::x11);

    BridgeAvailability availability() const override;
    void frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) override;
    void finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) override;
    void showInFinder(const Platform::FileURL& folder, FolderLook look, QObject* context,
                      Completion<bool> done) override;
    void startRenaming(const Platform::FileURL& item, QObject* context, Completion<bool> done) override;
    std::optional<RunningApp> finderApp() const override;
    bool isFinderFrontmost() const override;
    std::optional<WindowFrame> finderWindowFrame() const override;
    bool isFinderEditingText(pid_t pid) override;
    bool postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) override;
    using FinderBridge::postKey;

private:
    using FrontViewDone = std::function<void(std::optional<std::string>, std::vector<FileManagerBus::View>)>;
    // The front window's folder URI and the views of its file manager
    // (nothing when it does not answer), on the UI thread.
    void frontView(QObject* context, FrontViewDone done);
    // The same in a Wayland session: the latest view GNOME Files still shows.
    void latestView(QObject* context, FrontViewDone done);

    RunningApps& apps_;
    FileManagerBus& bus_;
    FileManagerShow show_{apps_, bus_};
    FocusInspector& focus_;
    KeyPoster& keys_;
    std::function<FileManagerInstallation()> installed_;
    SessionKind session_;
};

}  // namespace Marrowfen
