/*
 * Maps each action to the text that stands for it in a command URL, which FinderCommand::url
 * writes and FinderCommand::fromURL has to recognise again, so a changed spelling breaks the round
 * trip.
 */
#include "MarrowfenKit/FinderAction.h"

namespace MarrowfenKit {

std::string_view rawValue(FinderAction action) {
    switch (action) {
    case FinderAction::newFile:
        return "newFile";
    case FinderAction::myTemplates:
        return "myTemplates";
    case FinderAction::cut:
        return "cut";
    case FinderAction::pasteHere:
        return "pasteHere";
    case FinderAction::copyPath:
        return "copyPath";
    case FinderAction::openTerminal:
        return "openTerminal";
    case FinderAction::unblock:
        return "unblock";
    case FinderAction::folderSize:
        return "folderSize";
    case FinderAction::rename:
        return "rename";
    case FinderAction::goTo:
        return "goTo";
    case FinderAction::sendTo:
        return "sendTo";
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

}  // namespace MarrowfenKit
