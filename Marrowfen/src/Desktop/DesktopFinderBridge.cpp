/*
 * Works out which folder and selection the file manager in front shows, and which of these
 * features the desktop can offer at all. The free functions decide on plain data: window lists,
 * tab locations and view reports. The class fetches that data from the running apps and the file
 * manager's bus and feeds it to them. Folder and selection share one path, frontView(), which asks
 * the bus for the windows' locations first and for the extension's views second, then calls the
 * completion with both. Those steps run later and use the bus through this object, so it has to
 * outlive them.
 */
#include "Marrowfen/Desktop/DesktopFinderBridge.h"

#include "Marrowfen/Desktop/FocusInspector.h"
#include "Marrowfen/Desktop/KeyPoster.h"

#include <algorithm>
#include <limits>

namespace Marrowfen {

// Decides from plain flags, so that no desktop is needed to check a case. For example, outside
// Wayland with windows known, a session bus and GNOME Files without its extension, frontFolder is
// true and selection is false. Fields that a branch doesn't set keep their defaults: windows under
// Wayland, renameAction elsewhere.
BridgeAvailability bridgeAvailability(SessionKind session, bool windowsKnown, bool sessionBus, bool keysTyped,
                                      const FileManagerInstallation& installed) {
    const bool anyFileManager = installed.gnomeFiles || installed.dolphin;
    BridgeAvailability availability;
    if (session == SessionKind::wayland) {
        // Without a window list, folder, selection and renaming all come from the extension inside
        // GNOME Files, so one condition covers the four.
        const bool extension = sessionBus && installed.gnomeFiles && installed.gnomeFilesExtension;
        availability.frontFolder = extension;
        availability.selection = extension;
        availability.showFolder = sessionBus && anyFileManager;
        availability.startRename = extension;
        availability.renameAction = extension;
        return availability;
    }
    availability.windows = windowsKnown;
    // Dolphin doesn't count here: with Dolphin alone, showing a folder and renaming by keys can be
    // available, but front folder and selection are not.
    availability.frontFolder = windowsKnown && sessionBus && installed.gnomeFiles;
    availability.selection = availability.frontFolder && installed.gnomeFilesExtension;
    availability.showFolder = sessionBus && anyFileManager;
    // Renaming goes by typed keys here, which is why it needs keysTyped and a known window but no
    // session bus.
    availability.startRename = windowsKnown && keysTyped && anyFileManager;
    return availability;
}

// Prefers a focused file manager window, else takes the first one in list order at layer 0. With a
// focused editor listed before a GNOME Files window at layer 0, the second pass returns the GNOME
// Files window.
std::optional<WindowInfo> frontFileManagerWindow(const std::vector<WindowInfo>& windows) {
    for (const WindowInfo& window : windows) {
        if (window.focused && isFileManagerIdentifier(window.applicationId)) return window;
    }
    for (const WindowInfo& window : windows) {
        if (window.layer == 0 && isFileManagerIdentifier(window.applicationId)) return window;
    }
    return std::nullopt;
}

// Picks the folder of a window's active tab. With tabs A and B and views C, B, A in that order,
// the answer is B: C belongs to another window and B comes before A. The order of the views
// therefore has to be kept by whoever passes them.
std::optional<std::string> windowFolder(const FileManagerBus::WindowLocations& locations,
                                        const std::string& windowObjectPath,
                                        const std::vector<FileManagerBus::View>& views) {
    const auto found = locations.find(windowObjectPath);
    if (found == locations.end() || found->second.empty()) return std::nullopt;
    const std::vector<std::string>& tabs = found->second;
    // Only the active tab's view is rebuilt while the user works in it, and a
    // tab's view is rebuilt when it becomes active.
    for (const auto& view : views) {
        if (std::find(tabs.begin(), tabs.end(), view.folder) != tabs.end()) return view.folder;
    }
    // No view matches, for instance when the extension reported none. The first tab is a guess,
    // and it exists because an empty list returned above.
    return tabs.front();
}

// The views are the outer loop, so their order decides and the order of the windows has no effect.
// A view whose folder is in no open window is passed over, as its window or tab may have closed
// since.
std::optional<FileManagerBus::View> latestShownView(const FileManagerBus::WindowLocations& locations,
                                                    const std::vector<FileManagerBus::View>& views) {
    for (const auto& view : views) {
        for (const auto& [window, tabs] : locations) {
            if (std::find(tabs.begin(), tabs.end(), view.folder) != tabs.end()) return view;
        }
    }
    return std::nullopt;
}

// An empty result means either that nothing is selected or that no view shows the folder; callers
// can't tell the two apart.
std::vector<std::string> selectionIn(const std::vector<FileManagerBus::View>& views, const std::string& folderURI) {
    for (const auto& view : views) {
        if (view.folder == folderURI) return view.selection;
    }
    return {};
}

// URIs that don't parse as file URLs are dropped, so the result can be shorter than the input; the
// order stays.
std::vector<Platform::FileURL> localFiles(const std::vector<std::string>& uris) {
    std::vector<Platform::FileURL> files;
    for (const auto& uri : uris) {
        if (auto url = Platform::FileURL::fromURLString(uri)) files.push_back(std::move(*url));
    }
    return files;
}

// Takes the first normal window of the process with a complete frame, and turns its y from
// measured downwards into measured upwards. With a screen top of 1080, y 100 and height 600, the
// result's y is 1080 - 100 - 600 = 380.
std::optional<WindowFrame> finderFrameFromWindowList(const std::optional<std::vector<WindowInfo>>& windows,
                                                     pid_t finderPID, std::optional<double> primaryScreenTop) {
    if (!windows) return std::nullopt;
    for (const WindowInfo& window : *windows) {
        // The range check comes before the comparison, so an owner number too large for 32 bits
        // can't match a process.
        if (!window.ownerPID || *window.ownerPID < std::numeric_limits<std::int32_t>::min() ||
            *window.ownerPID > std::numeric_limits<std::int32_t>::max() || *window.ownerPID != finderPID)
            continue;
        if (!window.layer || *window.layer != 0) continue;
        if (!window.bounds) continue;
        const auto& b = *window.bounds;
        if (!b.x || !b.y || !b.width || !b.height) continue;
        // A width of exactly 200 is still too narrow.
        if (!(*b.width > 200)) continue;
        // Without a known screen top the y is simply negated: y 100 and height 600 give -700.
        const double top = primaryScreenTop.value_or(0);
        return WindowFrame{*b.x, top - *b.y - *b.height, *b.width, *b.height};
    }
    return std::nullopt;
}

// A missing role counts as not editing; the names must match exactly.
bool isTextEditingRole(const std::optional<std::string>& role) {
    if (!role) return false;
    for (const char* textRole : {"AXTextField", "AXTextArea", "AXComboBox"}) {
        if (*role == textRole) return true;
    }
    return false;
}

// --- DesktopFinderBridge ------------------------------------------------------

DesktopFinderBridge::DesktopFinderBridge(RunningApps& apps, FileManagerBus& bus, FocusInspector& focus, KeyPoster& keys,
                                         std::function<FileManagerInstallation()> installed, SessionKind session)
    : apps_(apps), bus_(bus), focus_(focus), keys_(keys), installed_(std::move(installed)), session_(session) {}

// Asked anew on each call, so a service that comes or goes shows in the next answer. Without an
// installed_ function, no file manager is taken from it beyond the struct's defaults.
BridgeAvailability DesktopFinderBridge::availability() const {
    return bridgeAvailability(session_, apps_.isAvailable(), bus_.isAvailable(), keys_.isAvailable(),
                              installed_ ? installed_() : FileManagerInstallation{});
}

// Stands in for the front window where there is no window list: the first view that an open GNOME
// Files window still shows. Here missing views end in no folder, as nothing else tells which
// window is meant.
void DesktopFinderBridge::latestView(QObject* context, FrontViewDone done) {
    const std::string busName(gnomeFilesBusName);
    bus_.windowLocations(busName, context, [this, context, busName, done = std::move(done)](auto locations) mutable {
        if (!locations) {
            done(std::nullopt, {});
            return;
        }
        bus_.extensionViews(busName, context, [locations = std::move(*locations), done = std::move(done)](auto views) {
            const auto view = views ? latestShownView(locations, *views) : std::nullopt;
            if (!view) {
                done(std::nullopt, {});
                return;
            }
            // One view is enough, as selectionIn() looks up just this folder in the list.
            done(view->folder, {*view});
        });
    });
}

void DesktopFinderBridge::frontView(QObject* context, FrontViewDone done) {
    if (session_ == SessionKind::wayland) {
        latestView(context, std::move(done));
        return;
    }
    const auto windows = apps_.windowList();
    const auto window = windows ? frontFileManagerWindow(*windows) : std::nullopt;
    // Both names are needed: busName says whom to ask, objectPath is the key of the window in the
    // locations. A null context gets no answer, as with the bus calls.
    if (!window || !window->busName || !window->objectPath) {
        if (context) done(std::nullopt, {});
        return;
    }
    const std::string busName = *window->busName;
    const std::string objectPath = *window->objectPath;
    bus_.windowLocations(
        busName, context, [this, context, busName, objectPath, done = std::move(done)](auto locations) mutable {
            if (!locations) {
                done(std::nullopt, {});
                return;
            }
            bus_.extensionViews(
                busName, context, [locations = std::move(*locations), objectPath, done = std::move(done)](auto views) {
                    // Missing views are no failure here: the folder then comes from the window's
                    // first tab and the selection stays empty.
                    std::vector<FileManagerBus::View> seen = views.value_or(std::vector<FileManagerBus::View>{});
                    auto folder = windowFolder(locations, objectPath, seen);
                    done(std::move(folder), std::move(seen));
                });
        });
}

// A folder that isn't a file URL, such as a remote place, drops out in localFiles() and is
// reported as no folder.
void DesktopFinderBridge::frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) {
    frontView(context, [done = std::move(done)](std::optional<std::string> folder, auto) {
        std::vector<Platform::FileURL> local = folder ? localFiles({*folder}) : std::vector<Platform::FileURL>{};
        done(local.empty() ? std::nullopt : std::optional<Platform::FileURL>(local.front()));
    });
}

void DesktopFinderBridge::finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) {
    frontView(context, [done = std::move(done)](std::optional<std::string> folder, auto views) {
        done(folder ? localFiles(selectionIn(views, *folder)) : std::vector<Platform::FileURL>{});
    });
}

// The caller has already looked at the folder and passes the result as look; the disk isn't read
// here.
void DesktopFinderBridge::showInFinder(const Platform::FileURL& folder, FolderLook look, QObject* context,
                                       Completion<bool> done) {
    // A folder that is not there is not shown (the file manager would show
    // an error of its own).
    if (look != FolderLook::folder) {
        if (context) done(false);
        return;
    }
    show_.showFolder(folder, context, std::move(done));
}

// Asks the extension, a way open just under Wayland; elsewhere the answer is false at once, so
// that the caller can use keys instead.
void DesktopFinderBridge::startRenaming(const Platform::FileURL& item, QObject* context, Completion<bool> done) {
    if (session_ != SessionKind::wayland) {
        if (context) done(false);
        return;
    }
    bus_.startRename(std::string(gnomeFilesBusName), item.urlString(), context, std::move(done));
}

std::optional<RunningApp> DesktopFinderBridge::finderApp() const {
    // The file manager in front, else the first one running.
    if (auto front = apps_.frontmost(); front && isFileManagerIdentifier(front->bundleIdentifier)) return front;
    // The order of the identifiers is the preference when several file managers run.
    for (std::string_view identifier : fileManagerIdentifiers) {
        auto found = apps_.withIdentifier(std::string(identifier));
        if (!found.empty()) return found.front();
    }
    return std::nullopt;
}

// Unlike finderApp(), a file manager that merely runs in the background doesn't count.
bool DesktopFinderBridge::isFinderFrontmost() const {
    const auto front = apps_.frontmost();
    return front && isFileManagerIdentifier(front->bundleIdentifier);
}

// The window is matched by the process of finderApp(), so it may belong to a file manager that
// isn't in front.
std::optional<WindowFrame> DesktopFinderBridge::finderWindowFrame() const {
    const auto finder = finderApp();
    if (!finder) return std::nullopt;
    const auto windows = apps_.windowList();
    if (!windows) return std::nullopt;
    return finderFrameFromWindowList(windows, finder->pid, apps_.primaryScreenTop());
}

bool DesktopFinderBridge::isFinderEditingText(pid_t pid) {
    return isTextEditingRole(focus_.focusedRole(pid, focusTimeout));
}

// The result is that of the down event alone. Both events carry the marker that tells them from
// typed ones.
bool DesktopFinderBridge::postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) {
    // A failed event is skipped; the other one still goes.
    const bool down = keys_.post({keyCode, SyntheticKeyEvent::Phase::down, flags, syntheticEventMarker}, pid);
    keys_.post({keyCode, SyntheticKeyEvent::Phase::up, flags, syntheticEventMarker}, pid);
    return down;
}

}  // namespace Marrowfen
