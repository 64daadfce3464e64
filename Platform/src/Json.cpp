#include "Platform/Json.h"

namespace Platform::Json {

namespace {

// Calls `visit(position, bracket)` for each bracket of `text` ('[', ']',
// '{', '}') outside strings, in order, until it returns false. Looks at the
// text only, without parsing it.
template <class Visit>
void forEachBracket(std::string_view text, Visit visit) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == ']' || c == '{' || c == '}') {
            if (!visit(i, c)) return;
        }
    }
}

// Whether the arrays and objects of `text` nest deeper than `limit`. Runs
// before the parser, so that a deep document is refused without building it.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool deeper = false;
    forEachBracket(text, [&](size_t, char c) {
        depth += c == '[' || c == '{' ? 1 : -1;
        deeper = depth > limit;
        return !deeper;
    });
    return deeper;
}

}  // namespace

std::optional<Value> parse(std::string_view text) {
    if (nestsDeeperThan(text, maxDepth)) return std::nullopt;
    Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::vector<Value> flatObjects(std::string_view text) {
    std::vector<Value> found;
    constexpr size_t none = std::string_view::npos;
    size_t open = none;  // where the innermost object seen opens
    forEachBracket(text, [&](size_t i, char c) {
        if (c == '{') {
            open = i;
        } else if (c == '}' && open != none) {
            auto value = parse(text.substr(open, i + 1 - open));
            if (value && value->is_object()) found.push_back(std::move(*value));
            open = none;
        } else {
            open = none;  // an array: the object around it is not flat
        }
        return true;
    });
    return found;
}

const Value* member(const Value& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<bool> asBool(const Value& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string> asString(const Value& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<std::int64_t> asInteger(const Value& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

std::optional<double> asNumber(const Value& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<bool> boolMember(const Value& object, std::string_view key) {
    const Value* v = member(object, key);
    return v ? asBool(*v) : std::nullopt;
}

std::optional<std::string> stringMember(const Value& object, std::string_view key) {
    const Value* v = member(object, key);
    return v ? asString(*v) : std::nullopt;
}

std::optional<std::int64_t> integerMember(const Value& object, std::string_view key) {
    const Value* v = member(object, key);
    return v ? asInteger(*v) : std::nullopt;
}

}  // namespace Platform::Json
