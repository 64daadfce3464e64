#pragma once
// One batch rename, described: what to find and what to put in its place,
// which part of a name that applies to, a change of letter case and optional
// numbering. The rename engine turns a rule into new names; the settings
// file keeps the last rule under "lastRule".
//
// Nothing here throws: a JSON value that does not decode gives nullopt.

#include "MarrowfenKit/CaseNames.h"
#include "Platform/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MarrowfenKit {

struct RenameRule {
    // Which part of a file name find-and-replace works on.
    enum class Scope { name, ext, whole };
    // Change of letter case.
    enum class CaseChange { keep, lower, upper, title, sentence };
    // Whether and where a running number is added.
    enum class Numbering { off, prefix, suffix };

    std::string find;        // empty: no find-and-replace step
    std::string replace;     // replacement text, or template with useRegex
    bool useRegex = false;   // find is a pattern, replace a template
    bool matchCase = false;  // false: matching ignores case
    bool replaceAll = true;  // false: only the first match
    Scope scope = Scope::name;
    CaseChange caseChange = CaseChange::keep;
    Numbering numbering = Numbering::off;
    std::int64_t start = 1;       // number of the first item
    std::int64_t step = 1;        // increase from one item to the next
    std::int64_t digits = 2;      // minimum digits, padded with leading zeros
    std::string separator = " ";  // between number and name, used as stored

    // All twelve fields equal; texts compare under canonical equivalence
    // (precomposed and decomposed accents are the same text).
    friend bool operator==(const RenameRule& a, const RenameRule& b);
};

// The option enumerations' raw values (their case names, which is also how
// they are stored and their id) and their display titles.
std::string_view rawValue(RenameRule::Scope value);
std::string_view rawValue(RenameRule::CaseChange value);
std::string_view rawValue(RenameRule::Numbering value);
inline std::string_view id(RenameRule::Scope value) {
    return rawValue(value);
}
inline std::string_view id(RenameRule::CaseChange value) {
    return rawValue(value);
}
inline std::string_view id(RenameRule::Numbering value) {
    return rawValue(value);
}

std::string_view title(RenameRule::Scope value);       // "Name only", ...
std::string_view title(RenameRule::CaseChange value);  // "Keep", "lowercase", ...
std::string_view title(RenameRule::Numbering value);   // "None", ...

template <>
constexpr auto allCases<RenameRule::Scope>() {
    using enum RenameRule::Scope;
    return std::array{name, ext, whole};
}
template <>
constexpr auto allCases<RenameRule::CaseChange>() {
    using enum RenameRule::CaseChange;
    return std::array{keep, lower, upper, title, sentence};
}
template <>
constexpr auto allCases<RenameRule::Numbering>() {
    using enum RenameRule::Numbering;
    return std::array{off, prefix, suffix};
}

// The rule as one JSON object with all twelve fields under their own names,
// options as their raw values.
Platform::Json::Value toJson(const RenameRule& rule);

// Reads a rule tolerantly: starts from the default rule; a missing or null
// key keeps its default, a key of the field's type is taken, unknown keys
// are ignored. A key of another JSON type, an option string that is not a
// raw value, or a value that is no object makes the whole rule undecodable
// (nullopt). Integer fields accept JSON integers and whole numbers written
// with a fraction part (2.0), nothing else.
std::optional<RenameRule> renameRuleFromJson(const Platform::Json::Value& json);

}  // namespace MarrowfenKit
