/*
 * Converts panes to their text names and back, with "overview" as the result for an enum value
 * that matches no case.
 */
#include "Marrowfen/Pane.h"

namespace Marrowfen {

std::string_view rawValue(Pane pane) {
    switch (pane) {
    case Pane::overview: return "overview";
    case Pane::settings: return "settings";
    case Pane::history: return "history";
    case Pane::help: return "help";
    }
    return "overview";
}

std::optional<Pane> paneFromRawValue(std::string_view text) { return MarrowfenKit::fromRawValue<Pane>(text); }

}  // namespace Marrowfen
