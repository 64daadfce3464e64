#include "Marrowfen/Desktop/TerminalLauncher.h"

#include "Platform/Process.h"

#include <system_error>

namespace Marrowfen {

using MarrowfenKit::TerminalApp;

std::vector<std::string> terminalPrograms(TerminalApp app) {
    switch (app) {
        case TerminalApp::terminal:
            return {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"};
        case TerminalApp::iTerm:
            return {};
        case TerminalApp::ghostty:
            return {"ghostty"};
        case TerminalApp::warp:
            return {"warp-terminal"};
    }
    return {};
}

std::optional<std::string> PathTerminalLauncher::location(TerminalApp app) {
    for (const auto& program : terminalPrograms(app)) {
        if (auto path = Platform::Process::findInPath(program)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> PathTerminalLauncher::open(const std::string& location, const Platform::FileURL& folder) {
    try {
        Platform::Process::launchDetached(location, {}, {.workingDirectory = folder.path()});
        return std::nullopt;
    } catch (const std::system_error& e) {
        return e.code().message();
    }
}

}  // namespace Marrowfen
