/*
 * Runs a single menu command given as command-line words. arguments() writes such words, led by
 * "--run"; parse() reads them from the menu kind onward, with the paths added after "--", into a
 * Request. run() then replays that request on a fresh FinderSync, captures the URL it opens, and
 * delivers it only if the command still matches the expected option.
 */
#include "MarrowfenSync/OneShot.h"

#include "MarrowfenKit/FinderCommand.h"
#include "Platform/FileSystem.h"

#include <charconv>

namespace MarrowfenSync::OneShot {

namespace {

// Holds back the opened URL instead of sending it, so run() can check the command first. url stays
// empty until something is opened.
class CapturingWorkspace : public Workspace {
public:
    void open(const std::string& openedURL, bool activatesApplication) override {
        url = openedURL;
        activates = activatesApplication;
    }
    std::optional<std::string> url;
    bool activates = false;
};

// These kinds act on one folder, so parse() wants exactly one path for them; the others take a
// list of items.
bool isContainerKind(MenuKind kind) {
    return kind == MenuKind::contextualMenuForContainer || kind == MenuKind::toolbarItemMenu;
}

}  // namespace

// Reads the words in a fixed order: kind, tag, "--from", "--option", "--", paths. The two options
// may be left out but not swapped: after "--option x", a "--from" fails the check for "--". A
// failure returns nullopt with error set; success leaves error as it was.
std::optional<Request> parse(const std::vector<std::string>& arguments, std::string& error) {
    std::size_t i = 0;
    // Gives null once the words run out, and again on further calls, so a missing word needs no
    // separate bounds check.
    auto next = [&]() -> const std::string* { return i < arguments.size() ? &arguments[i++] : nullptr; };

    const std::string* kindText = next();
    auto kind = kindText ? menuKindFromRawValue(*kindText) : std::nullopt;
    if (!kind) {
        error =
            "the menu kind must be one of contextualMenuForItems, contextualMenuForContainer, "
            "contextualMenuForSidebar, toolbarItemMenu";
        return std::nullopt;
    }
    const std::string* tagText = next();
    int tag = 0;
    if (!tagText || tagText->empty() ||
        std::from_chars(tagText->data(), tagText->data() + tagText->size(), tag).ptr !=
            tagText->data() + tagText->size()) {
        error = "the tag must be an integer";
        return std::nullopt;
    }

    Request request;
    request.tag = tag;
    const std::string* word = next();
    if (word && *word == "--from") {
        const std::string* name = next();
        auto origin = name ? MarrowfenKit::commandOriginFromRawValue(*name) : std::nullopt;
        if (!origin) {
            error = "--from takes a file manager: dolphin";
            return std::nullopt;
        }
        request.origin = *origin;
        word = next();
    }
    if (word && *word == "--option") {
        const std::string* option = next();
        if (!option) {
            error = "--option needs a value";
            return std::nullopt;
        }
        request.expectedOption = *option;
        word = next();
    }
    if (!word || *word != "--") {
        error = "the paths must follow \"--\"";
        return std::nullopt;
    }

    std::vector<Platform::FileURL> paths;
    while (const std::string* path = next()) {
        if (path->empty() || (*path)[0] != '/') {
            error = "every path must be absolute";
            return std::nullopt;
        }
        paths.emplace_back(*path);
    }
    if (isContainerKind(*kind)) {
        if (paths.size() != 1) {
            error = "the menu on a folder's background takes exactly one folder";
            return std::nullopt;
        }
        request.menu = containerRequest(std::move(paths.front()));
    } else {
        auto items = itemsRequest(std::move(paths));
        if (!items) {
            error = "the menu on items needs at least one path";
            return std::nullopt;
        }
        // A folder's background comes as that folder alone.
        if (items->selection.size() == 1 && Platform::FileSystem::isDirectory(items->selection.front())) {
            items->target = items->selection.front();
        }
        request.menu = std::move(*items);
    }
    // Set last, because both branches above replace request.menu as a whole and would overwrite an
    // earlier value.
    request.menu.kind = *kind;
    return request;
}

// Tag 3 with origin dolphin and option "x" on items gives: --run contextualMenuForItems 3 --from
// dolphin --option x --. The order must stay the one parse() expects, and the caller appends the
// paths.
std::vector<std::string> arguments(MenuKind kind, int tag, const std::optional<std::string>& option,
                                   MarrowfenKit::CommandOrigin origin) {
    std::vector<std::string> out = {"--run", std::string(rawValue(kind)), std::to_string(tag)};
    if (origin != MarrowfenKit::CommandOrigin::unknown) {
        out.emplace_back("--from");
        out.emplace_back(MarrowfenKit::rawValue(origin));
    }
    if (option) {
        out.emplace_back("--option");
        out.push_back(*option);
    }
    out.emplace_back("--");
    return out;
}

Result run(const Request& request, const Deliver& deliver, FinderSyncEnvironment environment) {
    StaticFinderSyncController controller;
    CapturingWorkspace workspace;
    FinderSync finderSync(controller, workspace, std::move(environment));
    // The controller must be filled before the menu is built and the tag run, as both work from
    // its state.
    present(request.menu, controller);
    // The menu is built first, as the file manager would have shown it, so
    // that the Send To rows the tag indexes are those of this moment.
    finderSync.menu(request.menu.kind);
    finderSync.run(request.tag);

    Result result;
    if (!workspace.url) return result;
    // The tag may stand for another row by now. If "x" was expected and the command carries "y",
    // or no option, the outcome is menuChanged and nothing is delivered. A request without an
    // expected option skips this check.
    if (request.expectedOption) {
        auto command = MarrowfenKit::FinderCommand::fromURL(*workspace.url);
        if (!command || command->option != request.expectedOption) {
            result.outcome = Outcome::menuChanged;
            return result;
        }
    }
    result.outcome = Outcome::sent;
    result.url = MarrowfenKit::withOrigin(*workspace.url, request.origin);
    result.activates = workspace.activates;
    result.delivery = deliver(result.url, result.activates);
    return result;
}

}  // namespace MarrowfenSync::OneShot
