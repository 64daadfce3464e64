#pragma once
// Reading JSON values without silent conversions.
//
// nlohmann's get<> truncates 2.5 to 2 and turns true into 1; these helpers
// answer a value only when the stored one has exactly the asked type.
//
// Errors: nothing throws; a missing value, one of another type, or text that
// is not JSON gives nullopt.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Json {

using Value = nlohmann::json;
// Object keys kept in insertion order, for documents whose key order matters.
using OrderedValue = nlohmann::ordered_json;

// The deepest nesting of arrays and objects parse() accepts. Every JSON
// document the program reads (requests, settings, the feed and its cache)
// is a few levels deep; a deeper one is refused before it is built, since
// copying, printing or comparing a value recurses once per level and a
// crafted document could otherwise overflow the stack.
inline constexpr int maxDepth = 64;

// Parses text; nullopt for anything that is not one complete JSON document
// or that nests arrays and objects deeper than maxDepth.
std::optional<Value> parse(std::string_view text);
// The objects in `text` that hold no other object or array, each parsed on
// its own, in order, wherever they stand: what can be read of a text that is
// cut short or overwritten in part. Brackets in strings do not count.
std::vector<Value> flatObjects(std::string_view text);

// The member `key` of an object, or null when `object` is no object or lacks it.
const Value* member(const Value& object, std::string_view key);

std::optional<bool> asBool(const Value& value);
std::optional<std::string> asString(const Value& value);
// Integers only: 2.0 and 2.5 are refused, as are Booleans.
std::optional<std::int64_t> asInteger(const Value& value);
// Any JSON number (not a Boolean).
std::optional<double> asNumber(const Value& value);

// Shorthands for asX(*member(object, key)).
std::optional<bool> boolMember(const Value& object, std::string_view key);
std::optional<std::string> stringMember(const Value& object, std::string_view key);
std::optional<std::int64_t> integerMember(const Value& object, std::string_view key);

}  // namespace Platform::Json
