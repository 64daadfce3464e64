#pragma once
// The host's one-shot form: one menu item chosen in a file manager that runs
// a program per item (Dolphin's service menus).
//
//   marrowfen-sync-host [--socket <path>] [--application <path>]
//                       --run <kind> <tag> [--from <file manager>]
//                       [--option <text>] -- <path>...
//
// <kind> is a menu kind's case name. For the menus on items the paths are
// the selection and the folder of the first is the target, except that one
// folder alone is its own target: Dolphin gives a folder's background as
// that folder, the same as one selected folder, and what is made or pasted
// "here" then goes into it. For the menus on a folder's background exactly
// one path, the folder, is the target. With --from (a CommandOrigin raw
// value, "dolphin") the command says which file manager it came from. The
// host builds that menu as it does for a "menu" request (the Send To rows
// read afresh) and runs the tag. With --option, the command is sent only
// when it carries exactly that option: the menu file was written earlier,
// and a Send To row that moved since (a drive was removed) must not send
// the files to another row's folder.

#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/FinderSync.h"
#include "Platform/CommandChannel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenSync::OneShot {

struct Request {
    MenuRequest menu;
    int tag = 0;
    std::optional<std::string> expectedOption;
    MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown;
};

// The request in the arguments that follow "--run"; nullopt with a reason in
// `error` when they are malformed.
std::optional<Request> parse(const std::vector<std::string>& arguments, std::string& error);

// The arguments (from "--run" up to and including "--") that choose the item
// with `tag` of the menu of `kind` in the file manager `origin`; the paths
// follow them.
std::vector<std::string> arguments(MenuKind kind, int tag, const std::optional<std::string>& option,
                                   MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);

enum class Outcome {
    sent,           // the command was handed to `deliver`
    nothingToSend,  // the tag stands for nothing in that menu
    menuChanged,    // the item now sends another option; nothing was sent
};

struct Result {
    Outcome outcome = Outcome::nothingToSend;
    std::string url;  // with the request's origin
    bool activates = false;
    Platform::CommandChannel::SendResult delivery = Platform::CommandChannel::SendResult::failed;
};

using Deliver = std::function<Platform::CommandChannel::SendResult(const std::string& url, bool activates)>;

// Builds the menu the request names and runs its tag, handing the command to
// `deliver`.
Result run(const Request& request, const Deliver& deliver,
           FinderSyncEnvironment environment = FinderSyncEnvironment::standard());

}  // namespace MarrowfenSync::OneShot
