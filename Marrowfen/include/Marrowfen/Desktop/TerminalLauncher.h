#pragma once
// Opening a folder in a terminal application.
//
// A terminal is found as an executable on $PATH: the system terminal is
// x-terminal-emulator (the system's choice of terminal), else the running
// desktop's own terminal, else the first of gnome-terminal, konsole,
// xfce4-terminal and xterm; Ghostty is "ghostty" and Warp "warp-terminal";
// iTerm has no Linux program, so it is never installed here. The folder
// becomes the terminal's working directory: it is never part of an argument
// or a command line. A terminal that did not start throws TerminalError.

#include "MarrowfenKit/TerminalApp.h"
#include "Platform/FileURL.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowfen {

// Why a terminal did not start; what() is the reason for the user ("No such
// file or directory").
class TerminalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TerminalLauncher {
public:
    virtual ~TerminalLauncher() = default;

    // Where the terminal's program is; nullopt when it is not installed.
    virtual std::optional<std::string> location(MarrowfenKit::TerminalApp app) = 0;
    bool isInstalled(MarrowfenKit::TerminalApp app) { return location(app).has_value(); }

    // Starts the program at `location` with `folder` as its working
    // directory, not waited for. Throws TerminalError when it did not start.
    virtual void open(const std::string& location, const Platform::FileURL& folder) = 0;
};

// The program names that stand for a terminal application, in the order
// they are tried, on the desktops named in `desktops` (the form of
// XDG_CURRENT_DESKTOP: names separated by colons, "ubuntu:GNOME").
std::vector<std::string> terminalPrograms(MarrowfenKit::TerminalApp app, std::string_view desktops);
// The same on the running desktop.
std::vector<std::string> terminalPrograms(MarrowfenKit::TerminalApp app);

// Looks the programs up on $PATH at every call and starts them detached.
class PathTerminalLauncher final : public TerminalLauncher {
public:
    std::optional<std::string> location(MarrowfenKit::TerminalApp app) override;
    void open(const std::string& location, const Platform::FileURL& folder) override;
};

}  // namespace Marrowfen
