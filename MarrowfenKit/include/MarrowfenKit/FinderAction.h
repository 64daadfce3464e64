#pragma once
// The eleven actions of the file manager's context menus. Each is sent in a
// command by its raw value, which is the case name.
//
// Nothing here throws: a text that names no action gives nullopt.

#include "MarrowfenKit/CaseNames.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace MarrowfenKit {

enum class FinderAction : std::uint8_t {
    newFile,       // a new file from a built-in template in the folder
    myTemplates,   // offer the user's own templates for a new file
    cut,           // make the selected items the pending cut
    pasteHere,     // move the pending cut into the folder
    copyPath,      // copy the selected items' paths in a path style
    openTerminal,  // open a terminal window in the folder
    unblock,       // remove the quarantine attribute from the items
    folderSize,    // measure the selected items (or the folder)
    rename,        // open the batch-rename window with the items
    goTo,          // open the go-to-path panel
    sendTo,        // send the selected items to a destination
};

// Every action, in declaration order.
inline constexpr std::array<FinderAction, 11> allFinderActions = {
    FinderAction::newFile,  FinderAction::myTemplates,  FinderAction::cut,     FinderAction::pasteHere,
    FinderAction::copyPath, FinderAction::openTerminal, FinderAction::unblock, FinderAction::folderSize,
    FinderAction::rename,   FinderAction::goTo,         FinderAction::sendTo,
};
template <>
constexpr auto allCases<FinderAction>() {
    return allFinderActions;
}

// The case name, e.g. "pasteHere".
std::string_view rawValue(FinderAction action);
// The action whose case name equals `text` exactly (letter case matters).
inline std::optional<FinderAction> finderActionFromRawValue(std::string_view text) {
    return fromRawValue<FinderAction>(text);
}

}  // namespace MarrowfenKit
