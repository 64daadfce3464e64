#pragma once
// Showing a folder, or items selected in their folder, in a window of the
// file manager the user already has, and a new window only where there is
// none:
//   - a command that came from Dolphin is shown in Dolphin: the instance
//     whose views show the items' folder, else the first one running, shows
//     them selected (the tab that shows the folder, else a new tab) and comes
//     to the front;
//   - otherwise GNOME Files: the window that already shows the folder, else
//     the front GNOME Files window (from the X11 window list) goes to the
//     folder through its own action, and once it shows it (within
//     `locationWait`), GNOME Files selects the items in that window;
//   - where neither can be reached (no Dolphin running, no GNOME Files
//     window known, as on Wayland), org.freedesktop.FileManager1 shows them,
//     in a new window unless one shows the folder already.
// GNOME Files selects one item this way (the last of the list); Dolphin
// selects them all.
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
#include <vector>

namespace Marrowfen {

// The front GNOME Files window that says where it is on the bus: the first
// such of the list (front to back); nothing without one.
std::optional<WindowInfo> frontGnomeFilesWindow(const std::vector<WindowInfo>& windows);
// Whether any window of `locations` shows the folder at `folderURI`.
bool showsFolder(const FileManagerBus::WindowLocations& locations, const std::string& folderURI);

class FileManagerShow {
public:
    // How long a GNOME Files window is given to show a folder it was sent
    // to, and how often it is asked meanwhile.
    static constexpr std::chrono::milliseconds locationWait{3000};
    static constexpr std::chrono::milliseconds locationPoll{100};

    FileManagerShow(RunningApps& apps, FileManagerBus& bus) : apps_(apps), bus_(bus) {}

    // The folder in the front GNOME Files window, else through
    // ShowFolders; true when a file manager took it.
    void showFolder(const Platform::FileURL& folder, QObject* context, std::function<void(bool)> done);
    // The items (all in one folder) selected in their folder's window.
    void showItems(const std::vector<Platform::FileURL>& items, MarrowfenKit::CommandOrigin origin, QObject* context,
                   std::function<void(bool)> done);

private:
    void showInGnomeFiles(const std::string& folder, const std::vector<std::string>& items, QObject* context,
                          std::function<void(bool)> done);
    void showInDolphin(const std::string& folder, const std::vector<std::string>& items, QObject* context,
                       std::function<void(bool)> done);
    // Asks the instances from `index` on whether they show the items'
    // folder; the first that does shows them, else the first instance.
    void findDolphin(std::vector<std::string> instances, std::size_t index, const std::vector<std::string>& items,
                     QObject* context, std::function<void(bool)> done);
    // The Dolphin instance shows the items; where it does not take them,
    // org.freedesktop.FileManager1 does.
    void showInInstance(const std::string& instance, const std::vector<std::string>& items, QObject* context,
                        std::function<void(bool)> done);
    // Asks until the window at `windowPath` shows `folder` or the wait is
    // over; then `done`, either way.
    void awaitLocation(const std::string& busName, const std::string& windowPath, const std::string& folder,
                       int triesLeft, QObject* context, std::function<void()> done);

    RunningApps& apps_;
    FileManagerBus& bus_;
};

}  // namespace Marrowfen
