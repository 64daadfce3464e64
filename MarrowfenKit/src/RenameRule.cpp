/*
 * Converts a rename rule to and from JSON, names its options for storage and for display, and
 * compares two rules. The rawValue spellings are what toJson writes and what renameRuleFromJson
 * turns back through readOption, while the title texts do not enter the JSON. Reading begins with
 * a default rule and lays the keys that are present over it, so a partial object is accepted, but
 * one value that cannot be read refuses the whole rule.
 */
#include "MarrowfenKit/RenameRule.h"

#include "Platform/Unicode.h"

#include <cmath>

namespace MarrowfenKit {

using Platform::Json::Value;

// These spellings are a storage format: if one is changed, JSON written with the old spelling no
// longer matches an option, and readOption then refuses the whole rule that holds it.
std::string_view rawValue(RenameRule::Scope value) {
    switch (value) {
    case RenameRule::Scope::name:
        return "name";
    case RenameRule::Scope::ext:
        return "ext";
    case RenameRule::Scope::whole:
        return "whole";
    }
    // Reached only by a value outside the enumerators, which is then stored under a spelling that
    // belongs to a real scope.
    return "name";
}

std::string_view rawValue(RenameRule::CaseChange value) {
    switch (value) {
    case RenameRule::CaseChange::keep:
        return "keep";
    case RenameRule::CaseChange::lower:
        return "lower";
    case RenameRule::CaseChange::upper:
        return "upper";
    case RenameRule::CaseChange::title:
        return "title";
    case RenameRule::CaseChange::sentence:
        return "sentence";
    }
    return "keep";
}

std::string_view rawValue(RenameRule::Numbering value) {
    switch (value) {
    case RenameRule::Numbering::off:
        return "off";
    case RenameRule::Numbering::prefix:
        return "prefix";
    case RenameRule::Numbering::suffix:
        return "suffix";
    }
    return "off";
}

// Display wording, free to change without touching stored rules. A value outside the enumerators
// gives an empty text here, where rawValue falls back to a real option.
std::string_view title(RenameRule::Scope value) {
    switch (value) {
    case RenameRule::Scope::name:
        return "Name only";
    case RenameRule::Scope::ext:
        return "Extension only";
    case RenameRule::Scope::whole:
        return "Name and extension";
    }
    return "";
}

std::string_view title(RenameRule::CaseChange value) {
    switch (value) {
    case RenameRule::CaseChange::keep:
        return "Keep";
    case RenameRule::CaseChange::lower:
        return "lowercase";
    case RenameRule::CaseChange::upper:
        return "UPPERCASE";
    case RenameRule::CaseChange::title:
        return "Title Case";
    case RenameRule::CaseChange::sentence:
        return "Sentence case";
    }
    return "";
}

std::string_view title(RenameRule::Numbering value) {
    switch (value) {
    case RenameRule::Numbering::off:
        return "None";
    case RenameRule::Numbering::prefix:
        return "Before the name";
    case RenameRule::Numbering::suffix:
        return "After the name";
    }
    return "";
}

// The three texts are compared by canonical equivalence, so a precomposed "é" equals "e" followed
// by a combining accent. Two equal rules can therefore still give different bytes in toJson. The
// plain fields are tested first, which spares the Unicode work when one of them already differs.
bool operator==(const RenameRule& a, const RenameRule& b) {
    return a.useRegex == b.useRegex && a.matchCase == b.matchCase && a.replaceAll == b.replaceAll &&
           a.scope == b.scope && a.caseChange == b.caseChange && a.numbering == b.numbering && a.start == b.start &&
           a.step == b.step && a.digits == b.digits && Platform::Unicode::canonicallyEqual(a.find, b.find) &&
           Platform::Unicode::canonicallyEqual(a.replace, b.replace) &&
           Platform::Unicode::canonicallyEqual(a.separator, b.separator);
}

// Writes all twelve fields that operator== compares, defaults included, so a rule read back does
// not depend on what the defaults are by then. A field added to the rule has to be added here, in
// operator== and in renameRuleFromJson.
Value toJson(const RenameRule& rule) {
    Value json = Value::object();
    json["find"] = rule.find;
    json["replace"] = rule.replace;
    json["useRegex"] = rule.useRegex;
    json["matchCase"] = rule.matchCase;
    json["replaceAll"] = rule.replaceAll;
    json["scope"] = std::string(rawValue(rule.scope));
    json["caseChange"] = std::string(rawValue(rule.caseChange));
    json["numbering"] = std::string(rawValue(rule.numbering));
    json["start"] = rule.start;
    json["step"] = rule.step;
    json["digits"] = rule.digits;
    json["separator"] = rule.separator;
    return json;
}

namespace {

// Each reader leaves `field` alone for a missing or null key and answers
// false when the key holds a value of another type.
const Value* present(const Value& object, std::string_view key) {
    const Value* value = Platform::Json::member(object, key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

// The type of the field picks the overload, and the field is assigned only after the conversion
// has succeeded.
bool read(const Value& object, std::string_view key, std::string& field) {
    const Value* value = present(object, key);
    if (value == nullptr) return true;
    auto text = Platform::Json::asString(*value);
    if (!text) return false;
    field = std::move(*text);
    return true;
}

bool read(const Value& object, std::string_view key, bool& field) {
    const Value* value = present(object, key);
    if (value == nullptr) return true;
    auto flag = Platform::Json::asBool(*value);
    if (!flag) return false;
    field = *flag;
    return true;
}

// A number held as floating point is also taken if it is whole: 3.0 gives 3 and 1e3 gives 1000.
bool read(const Value& object, std::string_view key, std::int64_t& field) {
    const Value* value = present(object, key);
    if (value == nullptr) return true;
    if (auto integer = Platform::Json::asInteger(*value)) {
        field = *integer;
        return true;
    }
    if (value->is_number_float()) {
        double number = value->get<double>();
        // Whole numbers only, inside the signed 64-bit range (2^63 itself is out).
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            // Casting a double that the target type cannot hold is undefined, so the bounds are
            // tested first. The lower bound passes because -2^63 fits; the largest double below
            // 2^63 is 2^63 - 1024, which fits as well.
            field = static_cast<std::int64_t>(number);
            return true;
        }
    }
    return false;
}

// Reads an option by its stored spelling. It fails both for a value that is not text and for a
// text that fromRawValue does not know, so an unknown option is not quietly replaced by the
// default.
template <class Option>
bool readOption(const Value& object, std::string_view key, Option& field) {
    const Value* value = present(object, key);
    if (value == nullptr) return true;
    auto text = Platform::Json::asString(*value);
    if (!text) return false;
    auto option = fromRawValue<Option>(*text);
    if (!option) return false;
    field = *option;
    return true;
}

}  // namespace

// An empty object gives the default rule, and {"step": 5} changes the step alone. The && chain
// stops at the first key that fails, and the half-filled rule is then dropped. Keys not named here
// are ignored, and numbers are not judged beyond fitting into 64 bits.
std::optional<RenameRule> renameRuleFromJson(const Value& json) {
    if (!json.is_object()) return std::nullopt;
    RenameRule rule;
    bool ok = read(json, "find", rule.find) && read(json, "replace", rule.replace) &&
              read(json, "useRegex", rule.useRegex) && read(json, "matchCase", rule.matchCase) &&
              read(json, "replaceAll", rule.replaceAll) && readOption(json, "scope", rule.scope) &&
              readOption(json, "caseChange", rule.caseChange) && readOption(json, "numbering", rule.numbering) &&
              read(json, "start", rule.start) && read(json, "step", rule.step) && read(json, "digits", rule.digits) &&
              read(json, "separator", rule.separator);
    if (!ok) return std::nullopt;
    return rule;
}

}  // namespace MarrowfenKit
