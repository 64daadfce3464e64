#include "Marrowfen/actions/ActionDispatch.h"

namespace Marrowfen {

using MarrowfenKit::FinderAction;
using Operation = ActionDispatch::Operation;

std::vector<Platform::FileURL> itemsOrTarget(const MarrowfenKit::FinderCommand& command) {
    if (!command.items.empty()) return command.items;
    if (command.target) return {*command.target};
    return {};
}

ActionDispatch ActionDispatch::of(const MarrowfenKit::FinderCommand& command, MarrowfenKit::PathStyle configuredStyle,
                                  const std::function<bool(const Platform::FileURL&)>& isDirectory) {
    ActionDispatch d;
    auto use = [&d](Operation operation) {
        d.operation = operation;
        return d;
    };
    switch (command.action) {
    case FinderAction::newFile:
        if (!command.option || !command.folder()) return d;
        d.templateId = *command.option;
        d.folder = command.folder();
        return use(Operation::newFile);
    case FinderAction::myTemplates:
        if (!command.folder()) return d;
        d.folder = command.folder();
        return use(Operation::showTemplatesMenu);
    case FinderAction::cut:
        if (command.items.empty()) return d;
        d.urls = command.items;
        return use(Operation::cut);
    case FinderAction::pasteHere:
    case FinderAction::openTerminal:
        d.folder = command.terminalFolder(isDirectory);
        if (!d.folder) return d;
        return use(command.action == FinderAction::pasteHere ? Operation::pasteHere : Operation::openTerminal);
    case FinderAction::copyPath: {
        auto style = command.option ? MarrowfenKit::pathStyleFromRawValue(*command.option) : std::nullopt;
        d.style = style.value_or(configuredStyle);
        d.urls = itemsOrTarget(command);
        return use(Operation::copyPaths);
    }
    case FinderAction::unblock:
        d.urls = command.items;
        return use(Operation::unblock);
    case FinderAction::folderSize:
        d.urls = itemsOrTarget(command);
        return use(Operation::folderSize);
    case FinderAction::rename:
        d.urls = command.items;
        return use(Operation::showRenameWindow);
    case FinderAction::goTo:
        d.folder = command.target;
        return use(Operation::goTo);
    case FinderAction::sendTo: {
        if (!command.option || command.items.empty()) return d;
        d.sendTarget = MarrowfenKit::SendTarget::fromOption(*command.option);
        if (!d.sendTarget) return d;
        d.urls = command.items;
        d.alternate = command.alternate;
        return use(Operation::sendTo);
    }
    }
    return d;
}

}  // namespace Marrowfen
