#include "MarrowfenKit/MarrowfenConfig.h"

namespace MarrowfenKit {

namespace {

using Platform::Json::Value;

// A Boolean key: absent or null keeps the default; any other non-Boolean
// value makes the whole document undecodable.
bool readBool(const Value& json, const char* key, bool& field) {
    const Value* value = Platform::Json::member(json, key);
    if (value == nullptr || value->is_null()) return true;
    auto flag = Platform::Json::asBool(*value);
    if (!flag) return false;
    field = *flag;
    return true;
}

// The other keys: a value of the wrong form keeps the default.
template <class Read>
void readTolerantly(const Value& json, const char* key, Read read) {
    const Value* value = Platform::Json::member(json, key);
    if (value == nullptr || value->is_null()) return;
    read(*value);
}

}  // namespace

Platform::Json::Value toJson(const MarrowfenConfig& config) {
    Value json = Value::object();
    json["cutPaste"] = config.cutPaste;
    json["goToShortcut"] = config.goToShortcut;
    json["showCutHUD"] = config.showCutHUD;
    json["renameNewFiles"] = config.renameNewFiles;
    json["terminal"] = std::string(rawValue(config.terminal));
    json["pathStyle"] = std::string(rawValue(config.pathStyle));
    json["onboardingDone"] = config.onboardingDone;
    json["lastRule"] = toJson(config.lastRule);
    json["sendToFavorites"] = config.sendToFavorites;
    json["sendToMoves"] = config.sendToMoves;
    return json;
}

std::optional<MarrowfenConfig> marrowfenConfigFromJson(const Platform::Json::Value& json) {
    if (!json.is_object()) return std::nullopt;
    MarrowfenConfig config;
    if (!readBool(json, "cutPaste", config.cutPaste) || !readBool(json, "goToShortcut", config.goToShortcut) ||
        !readBool(json, "showCutHUD", config.showCutHUD) ||
        !readBool(json, "renameNewFiles", config.renameNewFiles)) {
        return std::nullopt;
    }
    readTolerantly(json, "terminal", [&](const Value& value) {
        if (auto text = Platform::Json::asString(value)) {
            if (auto app = terminalAppFromRawValue(*text)) config.terminal = *app;
        }
    });
    readTolerantly(json, "pathStyle", [&](const Value& value) {
        if (auto text = Platform::Json::asString(value)) {
            if (auto style = pathStyleFromRawValue(*text)) config.pathStyle = *style;
        }
    });
    if (!readBool(json, "onboardingDone", config.onboardingDone)) return std::nullopt;
    readTolerantly(json, "lastRule", [&](const Value& value) {
        if (auto rule = renameRuleFromJson(value)) config.lastRule = *rule;
    });
    readTolerantly(json, "sendToFavorites", [&](const Value& value) {
        if (!value.is_array()) return;
        std::vector<std::string> favorites;
        for (const Value& element : value) {
            auto path = Platform::Json::asString(element);
            if (!path) return;
            favorites.push_back(std::move(*path));
        }
        config.sendToFavorites = std::move(favorites);
    });
    if (!readBool(json, "sendToMoves", config.sendToMoves)) return std::nullopt;
    return config;
}

}  // namespace MarrowfenKit
