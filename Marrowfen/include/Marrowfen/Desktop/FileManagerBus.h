#pragma once
// What the desktop's file managers answer on the session bus:
//   - org.freedesktop.FileManager1.ShowFolders, which GNOME Files and
//     Dolphin both implement (a folder opens in a window of the file
//     manager that owns the name, started on demand);
//   - the folders of each window, which GNOME Files publishes as the property
//     OpenWindowsWithLocations of its org.freedesktop.FileManager1 object
//     (window object path → the locations of its tabs);
//   - the views our extension saw inside GNOME Files (MarrowfenSync's
//     ViewReport: each folder with its selected items, most recent first),
//     GNOME Files' own rename of an item, started by our extension, and the
//     end of GNOME Files' cut, whose clipboard our extension empties;
//   - org.freedesktop.FileManager1.ShowItems (the items selected in their
//     folder's window);
//   - a GNOME Files window's own action "open-location" (org.gtk.Actions on
//     the window's object path), which makes that window go to a location;
//   - Dolphin's instances (org.kde.dolphin-<pid>) and the interface of
//     their window, /dolphin/Dolphin_1 org.kde.dolphin.MainWindow
//     (isItemVisibleInAnyView, openFiles, activateWindow);
//   - our extension inside GNOME Files putting the application's text or cut
//     on GNOME Files' clipboard (MarrowfenSync's FileManagerClipboard).
// Locations travel as URI text, names percent-encoded, as the file managers
// give them.
//
// Every call is asynchronous with a time-out; the answer comes on the UI
// thread while `context` exists (a null context drops it). Errors: nothing
// throws; no bus, no such peer, a refusal, a time-out or a malformed reply is
// the answer false or nothing.

#include "MarrowfenSync/ViewReport.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

class FileManagerBus {
public:
    // Window object path → the URIs of its tabs' locations.
    using WindowLocations = std::map<std::string, std::vector<std::string>>;
    // One view of a folder: its URI and the URIs selected in it.
    using View = MarrowfenSync::ViewReport::View;

    virtual ~FileManagerBus() = default;

    // Whether there is a session bus to ask at all (its address is known;
    // nothing is asked).
    virtual bool isAvailable() const = 0;
    // ShowFolders with these URIs; true when the file manager took the call.
    virtual void showFolders(const std::vector<std::string>& uris, QObject* context,
                             std::function<void(bool)> done) = 0;
    // OpenWindowsWithLocations of the file manager connected as `busName`.
    virtual void windowLocations(const std::string& busName, QObject* context,
                                 std::function<void(std::optional<WindowLocations>)> done) = 0;
    // The views our extension inside the file manager at `busName` saw,
    // most recent first.
    virtual void extensionViews(const std::string& busName, QObject* context,
                                std::function<void(std::optional<std::vector<View>>)> done) = 0;
    // Asks our extension inside the file manager at `busName` to start the
    // file manager's own rename of the item at `itemURI`; true when it did.
    virtual void startRename(const std::string& busName, const std::string& itemURI, QObject* context,
                             std::function<void(bool)> done) = 0;
    // Asks our extension inside the file manager at `busName` to empty its
    // clipboard while it holds the file manager's own cut of exactly these
    // items (URIs, in order); true when it did. A file manager that does not
    // run is not started for it.
    virtual void endCut(const std::string& busName, const std::vector<std::string>& itemURIs, QObject* context,
                        std::function<void(bool)> done) = 0;
    // ShowItems with these URIs, sent to the connection `busName` (empty:
    // whoever owns org.freedesktop.FileManager1); true when it took the call.
    virtual void showItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                           std::function<void(bool)> done) = 0;
    // Makes the GNOME Files window at `windowPath` of the connection
    // `busName` go to `uri`; true when the window took the call (it goes
    // there a moment later).
    virtual void openLocation(const std::string& busName, const std::string& windowPath, const std::string& uri,
                              QObject* context, std::function<void(bool)> done) = 0;
    // The bus names of the running Dolphin instances, in the bus's order.
    virtual void dolphinInstances(QObject* context, std::function<void(std::vector<std::string>)> done) = 0;
    // Whether the Dolphin at `busName` shows the folder of the item at `uri`
    // in one of its views; false also when it does not answer.
    virtual void dolphinShowsItem(const std::string& busName, const std::string& uri, QObject* context,
                                  std::function<void(bool)> done) = 0;
    // The Dolphin at `busName` shows the items selected (in the view that
    // shows their folder, else in a new tab) and brings its window to the
    // front; true when it took the call.
    virtual void dolphinShowItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                                  std::function<void(bool)> done) = 0;
    // Asks our extension inside the file manager at `busName` to put `text`
    // (its bytes as they are) on that file manager's clipboard, which it may
    // set while one of its windows has the focus; true once the clipboard
    // holds exactly that. The file manager is never started for it.
    virtual void setClipboardText(const std::string& busName, const std::string& text, QObject* context,
                                  std::function<void(bool)> done) = 0;
    // The same for a cut of these items, marked as the file managers mark
    // their own.
    virtual void setClipboardCut(const std::string& busName, const std::vector<Platform::FileURL>& items,
                                 QObject* context, std::function<void(bool)> done) = 0;
};

// Qt's session-bus connection (or the bus at `busAddress`).
class SessionFileManagerBus final : public FileManagerBus {
public:
    // Time-out of ShowFolders, which may have to start the file manager.
    static constexpr int showTimeoutMs = 10000;
    // Time-out of the questions to a running file manager.
    static constexpr int queryTimeoutMs = 2000;

    // Empty: the session bus.
    explicit SessionFileManagerBus(std::string busAddress = {});

    bool isAvailable() const override;
    void showFolders(const std::vector<std::string>& uris, QObject* context, std::function<void(bool)> done) override;
    void windowLocations(const std::string& busName, QObject* context,
                         std::function<void(std::optional<WindowLocations>)> done) override;
    void extensionViews(const std::string& busName, QObject* context,
                        std::function<void(std::optional<std::vector<View>>)> done) override;
    void startRename(const std::string& busName, const std::string& itemURI, QObject* context,
                     std::function<void(bool)> done) override;
    void endCut(const std::string& busName, const std::vector<std::string>& itemURIs, QObject* context,
                std::function<void(bool)> done) override;
    void showItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                   std::function<void(bool)> done) override;
    void openLocation(const std::string& busName, const std::string& windowPath, const std::string& uri,
                      QObject* context, std::function<void(bool)> done) override;
    void dolphinInstances(QObject* context, std::function<void(std::vector<std::string>)> done) override;
    void dolphinShowsItem(const std::string& busName, const std::string& uri, QObject* context,
                          std::function<void(bool)> done) override;
    void dolphinShowItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                          std::function<void(bool)> done) override;
    void setClipboardText(const std::string& busName, const std::string& text, QObject* context,
                          std::function<void(bool)> done) override;
    void setClipboardCut(const std::string& busName, const std::vector<Platform::FileURL>& items, QObject* context,
                         std::function<void(bool)> done) override;

private:
    std::string busAddress_;
};

}  // namespace Marrowfen
