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
//     and GNOME Files' own rename of an item, started by our extension.
// Locations travel as URI text, names percent-encoded, as the file managers
// give them.
//
// Every call is asynchronous with a time-out; the answer comes on the UI
// thread while `context` exists (a null context drops it). Errors: nothing
// throws; no bus, no such peer, a refusal, a time-out or a malformed reply is
// the answer false or nothing.

#include "MarrowfenSync/ViewReport.h"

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

private:
    std::string busAddress_;
};

}  // namespace Marrowfen
