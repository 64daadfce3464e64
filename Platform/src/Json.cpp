#include "Platform/Json.h"

namespace Platform::Json {

std::optional<Value> parse(std::string_view text) {
    Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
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
