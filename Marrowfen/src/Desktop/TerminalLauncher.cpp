/*
 * Finds a terminal program, starts it in a folder and words the message for one that ends too
 * soon. terminalPrograms() gives the candidates in order of preference and location() takes the
 * first one found on the path. open() then starts the program at such a location and reports its
 * exit status, which startFailure() can turn into text.
 */
#include "Marrowfen/Desktop/TerminalLauncher.h"

#include "Platform/Process.h"
#include "Plinthwork/GuardedPoster.h"

#include <QtGlobal>

#include <algorithm>
#include <system_error>

namespace Marrowfen {

using MarrowfenKit::TerminalApp;

namespace {

// Each desktop's own terminal, by the name XDG_CURRENT_DESKTOP gives the
// desktop.
struct DesktopTerminal {
    std::string_view desktop;
    std::string_view program;
};
constexpr DesktopTerminal desktopTerminals[] = {
    {"GNOME", "gnome-terminal"},      {"KDE", "konsole"},
    {"XFCE", "xfce4-terminal"},       {"LXQt", "qterminal"},
    {"LXDE", "lxterminal"},           {"MATE", "mate-terminal"},
    {"X-Cinnamon", "gnome-terminal"}, {"Budgie", "gnome-terminal"},
};

}  // namespace

// The generic x-terminal-emulator leads, then the terminals of the desktops named in the
// colon-separated list, then common ones. "ubuntu:GNOME" gives x-terminal-emulator,
// gnome-terminal, konsole, xfce4-terminal, xterm: "ubuntu" matches nothing and gnome-terminal is
// not added twice.
std::vector<std::string> terminalPrograms(TerminalApp app, std::string_view desktops) {
    switch (app) {
    case TerminalApp::terminal: {
        std::vector<std::string> programs{"x-terminal-emulator"};
        const auto add = [&programs](std::string_view program) {
            if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
                programs.emplace_back(program);
            }
        };
        while (!desktops.empty()) {
            const std::size_t colon = desktops.find(':');
            const std::string_view name = desktops.substr(0, colon);
            for (const auto& entry : desktopTerminals) {
                if (entry.desktop == name) add(entry.program);
            }
            // After the last name the rest is set empty, which ends the loop; npos + 1 would wrap
            // to 0 and start over.
            desktops = colon == std::string_view::npos ? std::string_view() : desktops.substr(colon + 1);
        }
        for (std::string_view program : {"gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) add(program);
        return programs;
    }
    case TerminalApp::iTerm:
        // No candidates, so location() finds nothing for this one.
        return {};
    case TerminalApp::ghostty:
        return {"ghostty"};
    case TerminalApp::warp:
        return {"warp-terminal"};
    }
    return {};
}

std::vector<std::string> terminalPrograms(TerminalApp app) {
    return terminalPrograms(app, qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString());
}

std::optional<std::string> PathTerminalLauncher::location(TerminalApp app) {
    for (const auto& program : terminalPrograms(app)) {
        if (auto path = Platform::Process::findInPath(program)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> startFailure(const std::string& location, int exitStatus, std::chrono::milliseconds ranFor) {
    // Only a nonzero end within terminalStartWindow counts as a failed start; a run of exactly
    // that length still does.
    if (exitStatus == 0 || ranFor > terminalStartWindow) return std::nullopt;
    const std::string name = "\u201C" + Platform::FileURL(location).lastPathComponent() + "\u201D";
    // A negative status is no exit code, so the message leaves the number out.
    if (exitStatus < 0) return name + " was stopped right after it started.";
    return name + " quit right after it started (exit status " + std::to_string(exitStatus) + ").";
}

void PathTerminalLauncher::open(const std::string& location, const Platform::FileURL& folder, QObject* context,
                                std::function<void(int exitStatus)> ended) {
    // The end is told on the UI thread, from the thread that reaps the child.
    auto told = [poster = Plinthwork::GuardedPoster(context), ended = std::move(ended)](int status) {
        // Without a callback nothing is posted.
        if (ended) poster.post([ended, status] { ended(status); });
    };
    try {
        // The program gets no arguments: the folder reaches it only as its working directory.
        Platform::Process::launchDetached(location, {}, {.workingDirectory = folder.path()}, std::move(told));
    } catch (const std::system_error& e) {
        // A program that can't be started at all is reported here, by exception; ended is for one
        // that did start.
        throw TerminalError(e.code().message());
    }
}

}  // namespace Marrowfen
