#pragma once
// Opening URLs and showing items in the file manager.
//
// URLs are passed on as their text, never as a path through QString or
// QUrl: a file URL's text carries the name's bytes percent-encoded. Nothing
// here throws: a failed open is the answer false, a failed reveal falls back
// to opening the folders.

#include "MarrowfenKit/CommandOrigin.h"
#include "Platform/FileURL.h"

#include <string>
#include <vector>

namespace Marrowfen {

class FileManagerShow;

class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the URL with the desktop's handler for it (a folder shows in the
    // file manager). False when no opener could be started; whether the
    // handler succeeded is not known.
    virtual bool open(const std::string& urlText) = 0;
    bool open(const Platform::FileURL& url) { return open(url.urlString()); }

    // Shows the items selected in the file manager; where that cannot be
    // done, opens their folders. A command from Dolphin (`origin`) is shown
    // in Dolphin. Returns at once.
    virtual void reveal(const std::vector<Platform::FileURL>& urls, MarrowfenKit::CommandOrigin origin) = 0;
    void reveal(const std::vector<Platform::FileURL>& urls) { reveal(urls, MarrowfenKit::CommandOrigin::unknown); }
};

// xdg-open (found on PATH, started detached with the URL as its one
// argument; text that starts with "-" is refused); reveal shows the items
// through `show` (FileManagerShow.h: in the window the user has) for each
// folder, else asks org.freedesktop.FileManager1.ShowItems on the session
// bus, asynchronously with a time-out, and opens each distinct parent folder
// with xdg-open when nothing took them.
class SystemWorkspace final : public Workspace {
public:
    // Without `show`, ShowItems on the bus.
    explicit SystemWorkspace(FileManagerShow* show = nullptr) : show_(show) {}

    using Workspace::open;
    using Workspace::reveal;
    bool open(const std::string& urlText) override;
    void reveal(const std::vector<Platform::FileURL>& urls, MarrowfenKit::CommandOrigin origin) override;

    // Time-out of the ShowItems call.
    int revealTimeoutMs = 2000;
    // The bus to call; empty: the session bus.
    std::string busAddress;

private:
    // ShowItems on the bus, else xdg-open of the folders.
    void revealThroughBus(const std::vector<Platform::FileURL>& urls);

    FileManagerShow* show_;
};

}  // namespace Marrowfen
