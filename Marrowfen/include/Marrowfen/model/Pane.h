#pragma once
// The panes of the main window; AppModel::pane holds the one it shows.
// Stored and matched by case name, exactly.

#include "MarrowfenKit/CaseNames.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Marrowfen {

enum class Pane : std::uint8_t {
    overview,  // Setup: the permissions checklist
    settings,  // Settings
    history,   // Undo History
    help,      // How to Use
};

inline constexpr std::array<Pane, 4> allPanes = {Pane::overview, Pane::settings, Pane::history, Pane::help};

// The case name: "overview", "settings", "history", "help".
std::string_view rawValue(Pane pane);
// The pane whose raw value is exactly `text`; nothing for any other text.
std::optional<Pane> paneFromRawValue(std::string_view text);

// The pane's title in the sidebar and the Go menu: "Setup", "Settings",
// "Undo History", "How to Use".
QString paneTitle(Pane pane);
// The name of the pane's symbol in the sidebar.
QString paneSymbol(Pane pane);

}  // namespace Marrowfen

template <>
constexpr auto MarrowfenKit::allCases<Marrowfen::Pane>() {
    return Marrowfen::allPanes;
}
