/*
 * Gives each window pane its raw text, title and symbol name, and turns raw text back into a pane.
 */
#include "Marrowfen/model/Pane.h"

namespace Marrowfen {

std::string_view rawValue(Pane pane) {
    switch (pane) {
    case Pane::overview:
        return "overview";
    case Pane::settings:
        return "settings";
    case Pane::history:
        return "history";
    case Pane::help:
        return "help";
    }
    // Reached only by a value that no case names, which then reads as the overview pane.
    return "overview";
}

std::optional<Pane> paneFromRawValue(std::string_view text) {
    return MarrowfenKit::fromRawValue<Pane>(text);
}

QString paneTitle(Pane pane) {
    switch (pane) {
    case Pane::overview:
        // The title can't be derived from the raw value: the pane whose raw text is "overview" is
        // titled "Setup".
        return QStringLiteral("Setup");
    case Pane::settings:
        return QStringLiteral("Settings");
    case Pane::history:
        return QStringLiteral("Undo History");
    case Pane::help:
        return QStringLiteral("How to Use");
    }
    // A value outside the cases gets a null string here, not the overview title.
    return {};
}

QString paneSymbol(Pane pane) {
    switch (pane) {
    case Pane::overview:
        return QStringLiteral("checklist");
    case Pane::settings:
        return QStringLiteral("gearshape");
    case Pane::history:
        return QStringLiteral("arrow.uturn.backward.circle");
    case Pane::help:
        return QStringLiteral("questionmark.circle");
    }
    return {};
}

}  // namespace Marrowfen
