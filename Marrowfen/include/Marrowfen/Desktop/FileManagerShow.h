#pragma once
// Showing a folder, or items selected in their folder, in a window of the
// file manager the user already has, and a new window only where there is
// none:
//   - a command that came from Dolphin is shown in Dolphin: the instance
//     whose views show the folder, else the first one running, shows the
//     folder (the view that shows it, else a new tab) or the items selected
//     in it, and comes to the front;
//   - otherwise GNOME Files: for items, the window that already shows their
//     folder; else the GNOME Files window the user is in goes to the folder
//     through its own action, and once it shows it (within `locationWait`),
//     GNOME Files selects the items in that window. The window the user is
//     in is the front one of the X11 window list; where the window system
//     lists no windows (Wayland), the one our extension inside GNOME Files
//     names (workedInWindow);
//   - where neither can be reached (no Dolphin running, no GNOME Files
//     window, GNOME Files without our extension on Wayland),
//     org.freedesktop.FileManager1 shows them, in a new window unless one
//     shows the folder already.
// GNOME Files selects one item this way, and is handed only that one (the
// last of the list): given several, it changes the window's location once
// per item and GNOME Files 43 uses freed memory doing so. Dolphin selects
// them all.
//
// Answers come on the UI thread while `context` exists. Nothing throws: done
// gets false when no file manager took the call.

#include "Marrowfen/Desktop/FileManagerBus.h"
#include "Marrowfen/Desktop/RunningApps.h"
#include "MarrowfenKit/CommandOrigin.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

// The front GNOME Files window that says where it is on the bus: the first
// such of the list (front to back); nothing without one.
std::optional<WindowInfo> frontGnomeFilesWindow(const std::vector<WindowInfo>& windows);
// The GNOME Files window the user worked in last, where no window list can
// tell: among `windowsByFocus` (object paths, most recently focused first)
// those `locations` lists, the first that shows the folder of the latest of
// `views` (most recent first) that one of them shows; with no such view, the
// most recently focused. Nothing without a listed window.
std::optional<std::string> workedInWindow(const std::vector<std::string>& windowsByFocus,
                                          const FileManagerBus::WindowLocations& locations,
                                          const std::vector<FileManagerBus::View>& views);
// Whether two location URIs name the same place: as local paths when both
// are file URLs (file managers escape different characters), else as text.
bool sameLocation(const std::string& a, const std::string& b);
// Whether any window of `locations` shows the folder at `folderURI`.
bool showsFolder(const FileManagerBus::WindowLocations& locations, const std::string& folderURI);
// A location as Dolphin compares it: the file URL's text with the
// delimiters a path may hold unescaped, as Qt writes them (a folder named
// "a (1)" escaped as "a%20%281%29" is no view's folder to Dolphin).
std::string dolphinURI(const Platform::FileURL& url);

class FileManagerShow {
public:
    // How long a GNOME Files window is given to show a folder it was sent
    // to, and how often it is asked meanwhile.
    static constexpr std::chrono::milliseconds locationWait{3000};
    static constexpr std::chrono::milliseconds locationPoll{100};

    FileManagerShow(RunningApps& apps, FileManagerBus& bus) : apps_(apps), bus_(bus) {}

    // The folder in the file manager's window the user is in (for a
    // command from Dolphin, in Dolphin), else through ShowFolders; true when
    // a file manager took it.
    void showFolder(const Platform::FileURL& folder, MarrowfenKit::CommandOrigin origin, QObject* context,
                    std::function<void(bool)> done);
    // The items (all in one folder) selected in their folder's window.
    void showItems(const std::vector<Platform::FileURL>& items, MarrowfenKit::CommandOrigin origin, QObject* context,
                   std::function<void(bool)> done);

private:
    // A GNOME Files window on the bus.
    struct Window {
        std::string busName;
        std::string objectPath;
    };
    // Asks one Dolphin instance a yes-or-no question.
    using DolphinQuestion = std::function<void(const std::string& instance, std::function<void(bool)> answer)>;

    // The GNOME Files window the user is in (nothing without one).
    void findWindow(QObject* context, std::function<void(std::optional<Window>)> done);
    void showFolderInGnomeFiles(const std::string& folder, QObject* context, std::function<void(bool)> done);
    void showItemsInGnomeFiles(const std::string& folder, const std::vector<std::string>& items, QObject* context,
                               std::function<void(bool)> done);
    // The Dolphin to show in: the first instance from `index` on for which
    // `shows` is true, else the first instance; nothing when none runs.
    void pickDolphin(std::vector<std::string> instances, std::size_t index, DolphinQuestion shows, QObject* context,
                     std::function<void(std::optional<std::string>)> done);
    // Asks until the window shows `folder` or the wait is over; then
    // `done`, either way.
    void awaitLocation(const Window& window, const std::string& folder, int triesLeft, QObject* context,
                       std::function<void()> done);

    RunningApps& apps_;
    FileManagerBus& bus_;
};

}  // namespace Marrowfen
