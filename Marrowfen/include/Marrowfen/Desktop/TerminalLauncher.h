#pragma once
// Opening a folder in a terminal application.
//
// A terminal is found as an executable on $PATH: the system terminal is
// x-terminal-emulator (the system's choice of terminal), else the running
// desktop's own terminal, else the first of gnome-terminal, konsole,
// xfce4-terminal and xterm; Ghostty is "ghostty" and Warp "warp-terminal";
// iTerm has no Linux program, so it is never installed here. The folder
// becomes the terminal's working directory: it is never part of an argument
// or a command line. A terminal that did not start throws TerminalError; one
// that started and ended at once is told by its end (startFailure).

#include "MarrowfenKit/TerminalApp.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QObject;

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
    // Once the program has ended, `ended` runs with its exit status (-1 when
    // a signal ended it) on the UI thread, while `context` exists.
    virtual void open(const std::string& location, const Platform::FileURL& folder, QObject* context,
                      std::function<void(int exitStatus)> ended) = 0;
};

// How long after its start a terminal program's end still tells that it
// could not start. A terminal that cannot show a window (no display, a
// library missing, a broken installation) ends well within it; later, its
// end is the user closing it. Generous, so a slow start on a busy computer
// still counts.
inline constexpr std::chrono::milliseconds terminalStartWindow{10000};

// Why the terminal program at `location` did not start, when it ended with
// `exitStatus` (-1: a signal) `ranFor` after it was started; none when its
// end tells nothing went wrong: status 0 (a program that hands its window to
// a server already running, as gnome-terminal does, ends at once with 0), or
// an end after terminalStartWindow. "“xterm” quit right after it started
// (exit status 1)."
std::optional<std::string> startFailure(const std::string& location, int exitStatus, std::chrono::milliseconds ranFor);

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
    void open(const std::string& location, const Platform::FileURL& folder, QObject* context,
              std::function<void(int exitStatus)> ended) override;
};

}  // namespace Marrowfen
