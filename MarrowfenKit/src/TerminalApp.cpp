#include "MarrowfenKit/TerminalApp.h"

namespace MarrowfenKit {

std::string_view rawValue(TerminalApp app) {
    switch (app) {
    case TerminalApp::terminal:
        return "com.apple.Terminal";
    case TerminalApp::iTerm:
        return "com.googlecode.iterm2";
    case TerminalApp::ghostty:
        return "com.mitchellh.ghostty";
    case TerminalApp::warp:
        return "dev.warp.Warp-Stable";
    }
    return {};
}

std::string_view title(TerminalApp app) {
    switch (app) {
    case TerminalApp::terminal:
        return "Terminal";
    // This desktop has no such program: a stored choice of it runs,
    // and is shown as, the system's terminal.
    case TerminalApp::iTerm:
        return "Terminal";
    case TerminalApp::ghostty:
        return "Ghostty";
    case TerminalApp::warp:
        return "Warp";
    }
    return {};
}

}  // namespace MarrowfenKit
