/*
 * Turns a command into a URL and back, and works out which folder the command concerns. url writes
 * the action first, then the optional parts, then the items; fromURL looks the parts up by name
 * and refuses the whole URL when a required part is missing or a path is bad. Both directions keep
 * to maxItems.
 */
#include "MarrowfenKit/FinderCommand.h"

#include "CommandURLText.h"

#include <utility>

namespace MarrowfenKit {

using Platform::FileURL;
using namespace CommandURLText;

namespace {
constexpr std::string_view host = "run";
}  // namespace

FinderCommand::FinderCommand(FinderAction action, std::optional<std::string> option,
                             std::optional<Platform::FileURL> target, std::vector<Platform::FileURL> items,
                             bool alternate)
    : action(action),
      option(std::move(option)),
      target(std::move(target)),
      items(std::move(items)),
      alternate(alternate) {
    // The parameter of the same name hides the member and has been moved from, so this-> is needed
    // to cut the member down.
    if (this->items.size() > maxItems) this->items.resize(maxItems);
}

std::string FinderCommand::url() const {
    std::string out = urlStart(host);
    auto add = [&out](std::string_view name, std::string_view value, bool first = false) {
        appendQueryItem(out, name, value, first ? QueryItem::first : QueryItem::following);
    };
    add("action", rawValue(action), true);
    if (option) add("option", *option);
    if (target) add("target", pathText(*target));
    // Written only when set; fromURL reads a missing "alt" as false.
    if (alternate) add("alt", "1");
    for (const auto& item : items) add("item", pathText(item));
    return out;
}

// A URL without a target is accepted, but a target whose value commandPath refuses rejects the
// command, so it can't fall back to the folder of the first item.
std::optional<FinderCommand> FinderCommand::fromURL(std::string_view url) {
    auto pairs = queryPairs(url, host);
    if (!pairs) return std::nullopt;

    const Pair* actionPair = firstNamed(*pairs, "action");
    if (actionPair == nullptr || !actionPair->value) return std::nullopt;
    auto action = finderActionFromRawValue(*actionPair->value);
    if (!action) return std::nullopt;

    std::optional<FileURL> target;
    if (const Pair* pair = firstNamed(*pairs, "target"); pair != nullptr && pair->value) {
        target = commandPath(*pair->value);
        if (!target) return std::nullopt;
    }

    auto items = itemPaths(*pairs, maxItems);
    if (!items) return std::nullopt;

    std::optional<std::string> option;
    // The pair's value is itself optional, so "option" without a value leaves the option unset.
    if (const Pair* pair = firstNamed(*pairs, "option"); pair != nullptr) option = pair->value;

    const Pair* altPair = firstNamed(*pairs, "alt");
    bool alternate = altPair != nullptr && altPair->value == "1";

    return FinderCommand(*action, std::move(option), std::move(target), std::move(*items), alternate);
}

// The target wins over the items. Without one, the parent of the first item is used, and with
// neither there is no folder.
std::optional<Platform::FileURL> FinderCommand::folder() const {
    if (target) return target;
    if (!items.empty()) return items.front().deletingLastPathComponent();
    return std::nullopt;
}

// A single selected folder is opened itself; a single file, or several items even if all are
// folders, gives the result of folder().
std::optional<Platform::FileURL> FinderCommand::terminalFolder(
    const std::function<bool(const Platform::FileURL&)>& isDirectory) const {
    if (items.size() == 1 && isDirectory(items.front())) return items.front();
    return folder();
}

}  // namespace MarrowfenKit
