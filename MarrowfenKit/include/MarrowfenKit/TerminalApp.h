#pragma once
// The terminal applications that Open Terminal Here can use, identified by
// their bundle identifiers (their raw value and id).
//
// Nothing here throws: a text that names no terminal gives nullopt.

#include "MarrowfenKit/CaseNames.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace MarrowfenKit {

enum class TerminalApp : std::uint8_t {
    terminal,  // "com.apple.Terminal"
    iTerm,     // "com.googlecode.iterm2"
    ghostty,   // "com.mitchellh.ghostty"
    warp,      // "dev.warp.Warp-Stable"
};

// Every terminal, in the order the settings list them.
inline constexpr std::array<TerminalApp, 4> allTerminalApps = {
    TerminalApp::terminal,
    TerminalApp::iTerm,
    TerminalApp::ghostty,
    TerminalApp::warp,
};
template <>
constexpr auto allCases<TerminalApp>() {
    return allTerminalApps;
}

// The bundle identifier; also the id and the text in the settings file.
std::string_view rawValue(TerminalApp app);
inline std::string_view id(TerminalApp app) {
    return rawValue(app);
}
// The name shown to the user: "Terminal", "Ghostty", "Warp"; the choice
// "com.googlecode.iterm2", which has no program here, is shown as the
// "Terminal" that stands in for it.
std::string_view title(TerminalApp app);
// The terminal whose bundle identifier equals `text` exactly.
inline std::optional<TerminalApp> terminalAppFromRawValue(std::string_view text) {
    return fromRawValue<TerminalApp>(text);
}

}  // namespace MarrowfenKit
