#pragma once
// One command from the file-manager extension to the application: an action
// with its option, the folder the menu was opened on, the selected items and
// whether the Option key was held; and its text form, the command URL.
//
// The command URL:
//   marrowfen://run?action=<action>[&option=<text>][&target=<path>][&alt=1]{&item=<path>}
// Names and values are percent-encoded as URL query items (UTF-8 bytes; "/",
// "+", ":" and the other characters a URL query allows stay as they are;
// "&", "=", "#", "%", space, controls and non-ASCII bytes become "%XX").
// The reader is strict: the scheme in any letter case, the host exactly "run",
// an "action" of the eleven, and every target and item an absolute path
// without NUL; anything else is not a command.
//
// Nothing here throws: a text that is not a command gives nullopt.

#include "MarrowfenKit/FinderAction.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

struct FinderCommand {
    // The URL scheme of commands.
    static constexpr std::string_view scheme = "marrowfen";
    // The most items one command carries.
    static constexpr std::size_t maxItems = 2000;

    FinderAction action;
    // The action's argument: a template identifier (newFile), a path-style
    // raw value (copyPath), a Send To target's option text (sendTo).
    std::optional<std::string> option;
    // The folder the menu was opened on.
    std::optional<Platform::FileURL> target;
    // The selected items, in the file manager's order.
    std::vector<Platform::FileURL> items;
    // The Option key was held when the item was chosen.
    bool alternate = false;

    // Keeps only the first maxItems items.
    explicit FinderCommand(FinderAction action, std::optional<std::string> option = std::nullopt,
                           std::optional<Platform::FileURL> target = std::nullopt,
                           std::vector<Platform::FileURL> items = {}, bool alternate = false);

    // The command read from a command URL; nullopt when the text is not a
    // valid command URL. Targets and items come back standardized; at most
    // maxItems items are kept, though every item is checked.
    static std::optional<FinderCommand> fromURL(std::string_view url);

    // The command URL. Every item is written, also beyond maxItems.
    std::string url() const;

    // The target; else the folder holding the first item; else nothing.
    std::optional<Platform::FileURL> folder() const;

    // With exactly one item that `isDirectory` calls a folder, that item;
    // otherwise folder(). `isDirectory` is called at most once, and only
    // when there is exactly one item.
    std::optional<Platform::FileURL> terminalFolder(
        const std::function<bool(const Platform::FileURL&)>& isDirectory) const;

    friend bool operator==(const FinderCommand&, const FinderCommand&) = default;
};

}  // namespace MarrowfenKit
