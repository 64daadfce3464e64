/*
 * Turns one JSON request line into one JSON answer line: toolbar details, directory URLs, a menu,
 * or the outcome of running a menu item by its tag. For a menu or a run, answer() first copies the
 * Finder state from the request into controller_ and then calls finderSync_, which was built over
 * that controller. A URL opened by a run lands in workspace_, which hands it to the deliver
 * callback and keeps the result for the answer. All three objects live on between requests, so
 * each request has to replace the state it relies on.
 */
#include "MarrowfenSync/HostSession.h"

#include "Platform/Json.h"

#include <climits>
#include <stdexcept>

namespace MarrowfenSync {

namespace {

using Platform::FileURL;
using Answer = Platform::Json::OrderedValue;
namespace Json = Platform::Json;

// A bad request: its text becomes the answer's "error".
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text must start with '/', so "docs/a" is refused. A NUL is refused too, because a path
// passed on as a C string would end there.
FileURL pathValue(const Json::Value& value, std::string_view field) {
    auto text = Json::asString(value);
    if (!text || text->empty() || (*text)[0] != '/' || text->find('\0') != std::string::npos) {
        throw RequestError(std::string(field) + " must be an absolute path");
    }
    return FileURL(*text);
}

// Reads "target", "selection" and "optionKey" into the controller; a missing
// or null field gives none, an empty list or false.
void readFinderState(const Json::Value& request, StaticFinderSyncController& controller) {
    // The controller still holds the previous request's state; without this reset, a request that
    // has no "target" would act on the old one.
    controller.target.reset();
    controller.selection.reset();
    controller.optionKey = false;
    if (const auto* target = Json::member(request, "target"); target && !target->is_null()) {
        controller.target = pathValue(*target, "target");
    }
    if (const auto* selection = Json::member(request, "selection"); selection && !selection->is_null()) {
        if (!selection->is_array()) throw RequestError("selection must be a list of absolute paths");
        // Filled aside and moved in once every item has passed, so a bad path leaves no half-read
        // selection.
        std::vector<FileURL> items;
        items.reserve(selection->size());
        for (const auto& item : *selection) items.push_back(pathValue(item, "every selected item"));
        controller.selection = std::move(items);
    }
    if (const auto* option = Json::member(request, "optionKey"); option && !option->is_null()) {
        auto held = Json::asBool(*option);
        if (!held) throw RequestError("optionKey must be true or false");
        controller.optionKey = *held;
    }
}

// Calls itself for submenus, so the JSON nests as the menu does. "symbol" is null when an item has
// none, while "submenu" is left out altogether.
Answer menuJson(const Menu& menu) {
    Answer items = Answer::array();
    for (const auto& item : menu.items) {
        if (item.isSeparator) {
            items.push_back({{"separator", true}});
            continue;
        }
        Answer entry = {{"title", item.title},
                        {"tag", item.tag},
                        {"symbol", item.symbol ? Answer(*item.symbol) : Answer(nullptr)},
                        {"action", item.hasAction},
                        {"enabled", item.enabled}};
        if (item.submenu) entry["submenu"] = menuJson(*item.submenu);
        items.push_back(std::move(entry));
    }
    return {{"title", menu.title}, {"items", std::move(items)}};
}

// The indent of -1 keeps the answer on a single line.
std::string dump(const Answer& answer) {
    // Drive names may hold bytes that are not UTF-8; they must not stop the host.
    return answer.dump(-1, ' ', false, Answer::error_handler_t::replace);
}

}  // namespace

// The opened flag tells a fresh call from values left by an earlier run. Without a deliver
// callback the delivery text is empty.
void HostSession::RecordingWorkspace::open(const std::string& openedURL, bool activatesApplication) {
    opened = true;
    url = openedURL;
    activates = activatesApplication;
    delivery = deliver_ ? deliver_(openedURL, activatesApplication) : std::string();
}

HostSession::HostSession(Deliver deliver, FinderSyncEnvironment environment)
    : workspace_(std::move(deliver)), finderSync_(controller_, workspace_, std::move(environment)) {}

// Carries no "id", since it is made without a request to read one from.
std::string HostSession::tooLongAnswer() {
    return dump(Answer{{"error", "request too long"}});
}

std::string HostSession::answer(std::string_view requestLine) {
    Answer answer = Answer::object();
    try {
        auto request = Json::parse(requestLine);
        if (!request || !request->is_object()) throw RequestError("request must be one JSON object");
        // Copied before the other checks, so that an error answer can still be matched to its
        // request.
        if (const auto* id = Json::member(*request, "id")) answer["id"] = *id;
        auto name = Json::stringMember(*request, "request");
        if (!name) throw RequestError("request must name a request");

        if (*name == "toolbar") {
            auto image = finderSync_.toolbarItemImage();
            answer["name"] = finderSync_.toolbarItemName();
            answer["toolTip"] = finderSync_.toolbarItemToolTip();
            answer["image"] = {{"symbol", image.symbol}, {"accessibilityDescription", image.accessibilityDescription}};
        } else if (*name == "directories") {
            Answer urls = Answer::array();
            for (const auto& url : controller_.directoryURLs) urls.push_back(url.path());
            answer["directoryURLs"] = std::move(urls);
        } else if (*name == "menu") {
            auto kindName = Json::stringMember(*request, "kind");
            auto kind = kindName ? menuKindFromRawValue(*kindName) : std::nullopt;
            if (!kind) throw RequestError("kind must be a menu kind");
            readFinderState(*request, controller_);
            answer["menu"] = menuJson(finderSync_.menu(*kind));
        } else if (*name == "run") {
            const auto* tagValue = Json::member(*request, "tag");
            auto tag = tagValue ? Json::asInteger(*tagValue) : std::nullopt;
            if (!tag) throw RequestError("tag must be an integer");
            readFinderState(*request, controller_);
            // Cleared before the run; a tag that opens nothing would otherwise report the URL of
            // an earlier one.
            workspace_.opened = false;
            // A tag beyond the range of menu tags stands for nothing.
            if (*tag >= INT_MIN && *tag <= INT_MAX) finderSync_.run(static_cast<int>(*tag));
            if (workspace_.opened) {
                answer["sent"] = {{"url", workspace_.url}, {"activates", workspace_.activates}};
                answer["delivery"] = workspace_.delivery;
            } else {
                answer["sent"] = nullptr;
            }
        } else {
            throw RequestError("unknown request: " + *name);
        }
    } catch (const RequestError& error) {
        // RequestError is itself a std::exception, so this handler must come first; otherwise its
        // text would gain the "request failed: " prefix.
        answer["error"] = error.what();
    } catch (const std::exception& error) {
        answer["error"] = std::string("request failed: ") + error.what();
    }
    return dump(answer);
}

}  // namespace MarrowfenSync
