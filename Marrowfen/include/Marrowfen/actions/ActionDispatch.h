#pragma once
// Which operation a command from the file manager asks for, and with what:
// the pure half of Actions::perform, decided before anything is touched.
//
//   newFile       the option and the folder, both needed
//   myTemplates   the folder
//   cut           the items, at least one
//   pasteHere     the terminal folder
//   copyPath      items or target, in the option's style when it is exactly
//                 a style's raw value, else in the configured one
//   openTerminal  the terminal folder
//   unblock       the items, also none
//   folderSize    items or target, also none
//   rename        the items, also none
//   goTo          the target only, also none
//   sendTo        a target parsed from the option, and at least one item
//
// A command that lacks what its action needs asks for nothing.

#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/SendTo.h"
#include "Platform/FileURL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

struct ActionDispatch {
    enum class Operation {
        none,
        newFile,            // templateId, folder
        showTemplatesMenu,  // folder
        cut,                // urls
        pasteHere,          // folder
        copyPaths,          // urls, style
        openTerminal,       // folder
        unblock,            // urls
        folderSize,         // urls
        showRenameWindow,   // urls
        goTo,               // folder (the target, may be none)
        sendTo,             // sendTarget, urls, alternate
    };

    Operation operation = Operation::none;
    std::vector<Platform::FileURL> urls;
    std::optional<Platform::FileURL> folder;
    std::string templateId;
    MarrowfenKit::PathStyle style = MarrowfenKit::PathStyle::posix;
    std::optional<MarrowfenKit::SendTarget> sendTarget;
    bool alternate = false;

    // `configuredStyle` is the settings' path style; `isDirectory` tells
    // whether an existing folder is at a URL (asked at most once, for the
    // terminal folder of a one-item command).
    static ActionDispatch of(const MarrowfenKit::FinderCommand& command, MarrowfenKit::PathStyle configuredStyle,
                             const std::function<bool(const Platform::FileURL&)>& isDirectory);

    friend bool operator==(const ActionDispatch&, const ActionDispatch&) = default;
};

// The items when there are any, else the target alone, else nothing.
std::vector<Platform::FileURL> itemsOrTarget(const MarrowfenKit::FinderCommand& command);

}  // namespace Marrowfen
