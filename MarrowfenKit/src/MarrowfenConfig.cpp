/*
 * Converts the settings to JSON and back, with two degrees of strictness. Decoding starts from a
 * default MarrowfenConfig and overwrites the fields whose keys hold usable values. A Boolean of
 * the wrong type fails the whole document, while another key that can't be understood keeps its
 * default and marks the result as partly read. A key added to toJson needs its reader in
 * decodeMarrowfenConfig, or its value is lost on the next load.
 */
#include "MarrowfenKit/MarrowfenConfig.h"

namespace MarrowfenKit {

namespace {

using Platform::Json::Value;

// A Boolean key: absent or null keeps the default; any other non-Boolean
// value makes the whole document undecodable.
bool readBool(const Value& json, const char* key, bool& field) {
    // False means the value had the wrong type, not that the key was missing; the field is left
    // alone in both cases.
    const Value* value = Platform::Json::member(json, key);
    if (value == nullptr || value->is_null()) return true;
    auto flag = Platform::Json::asBool(*value);
    if (!flag) return false;
    field = *flag;
    return true;
}

// The other keys: a value of the wrong form keeps the default. `read`
// answers whether it understood the value.
template <class Read>
void readTolerantly(const Value& json, const char* key, Completeness& completeness, Read read) {
    // An absent or null key leaves completeness as it was, so a document that lacks newer keys
    // still counts as whole.
    const Value* value = Platform::Json::member(json, key);
    if (value == nullptr || value->is_null()) return;
    if (!read(*value)) completeness = Completeness::partly;
}

}  // namespace

Platform::Json::Value toJson(const MarrowfenConfig& config) {
    Value json = Value::object();
    json["cutPaste"] = config.cutPaste;
    json["goToShortcut"] = config.goToShortcut;
    json["showCutHUD"] = config.showCutHUD;
    json["renameNewFiles"] = config.renameNewFiles;
    // The enums are stored as their raw text, which the matching FromRawValue functions read back.
    json["terminal"] = std::string(rawValue(config.terminal));
    json["pathStyle"] = std::string(rawValue(config.pathStyle));
    json["onboardingDone"] = config.onboardingDone;
    json["lastRule"] = toJson(config.lastRule);
    json["sendToFavorites"] = config.sendToFavorites;
    json["sendToMoves"] = config.sendToMoves;
    return json;
}

// Drops the completeness, so a caller that must know whether some values were replaced by defaults
// has to use decodeMarrowfenConfig.
std::optional<MarrowfenConfig> marrowfenConfigFromJson(const Platform::Json::Value& json) {
    auto decoded = decodeMarrowfenConfig(json);
    if (!decoded) return std::nullopt;
    return decoded->config;
}

// Gives nullopt for anything but an object. An empty object decodes to the defaults and counts as
// whole.
std::optional<DecodedConfig> decodeMarrowfenConfig(const Platform::Json::Value& json) {
    if (!json.is_object()) return std::nullopt;
    MarrowfenConfig config;
    Completeness completeness = Completeness::whole;
    if (!readBool(json, "cutPaste", config.cutPaste) || !readBool(json, "goToShortcut", config.goToShortcut) ||
        !readBool(json, "showCutHUD", config.showCutHUD) || !readBool(json, "renameNewFiles", config.renameNewFiles)) {
        return std::nullopt;
    }
    // The callback sets the field only when the text names a known value; returning false is what
    // turns completeness to partly.
    readTolerantly(json, "terminal", completeness, [&](const Value& value) {
        auto text = Platform::Json::asString(value);
        auto app = text ? terminalAppFromRawValue(*text) : std::nullopt;
        if (app) config.terminal = *app;
        return app.has_value();
    });
    readTolerantly(json, "pathStyle", completeness, [&](const Value& value) {
        auto text = Platform::Json::asString(value);
        auto style = text ? pathStyleFromRawValue(*text) : std::nullopt;
        if (style) config.pathStyle = *style;
        return style.has_value();
    });
    if (!readBool(json, "onboardingDone", config.onboardingDone)) return std::nullopt;
    readTolerantly(json, "lastRule", completeness, [&](const Value& value) {
        auto rule = renameRuleFromJson(value);
        if (rule) config.lastRule = *rule;
        return rule.has_value();
    });
    // All or nothing: the list is gathered aside and moved in at the end. With ["/a", 5] the
    // number stops the reading, and the default favorites stay rather than a list of just "/a".
    readTolerantly(json, "sendToFavorites", completeness, [&](const Value& value) {
        if (!value.is_array()) return false;
        std::vector<std::string> favorites;
        for (const Value& element : value) {
            auto path = Platform::Json::asString(element);
            if (!path) return false;
            favorites.push_back(std::move(*path));
        }
        config.sendToFavorites = std::move(favorites);
        return true;
    });
    // Still strict this late: a wrong type here discards everything decoded above.
    if (!readBool(json, "sendToMoves", config.sendToMoves)) return std::nullopt;
    return DecodedConfig{std::move(config), completeness};
}

}  // namespace MarrowfenKit
