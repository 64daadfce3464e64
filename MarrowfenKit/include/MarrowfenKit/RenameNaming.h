#pragma once
// The names of a batch rename: the new name a RenameRule gives one item, and
// the pieces it is built from (number padding, replacement templates), with
// the test that a new name is one the file system will take.
//
// Errors: newName throws only RenameEngine::PatternError (a find pattern
// that does not compile or runs past its limits); the others never throw.

#include "MarrowfenKit/ItemKind.h"
#include "MarrowfenKit/RenameRule.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit::RenameEngine {

// The regular-expression engine's refusal of a find pattern: it does not
// compile, or matching ran past the time or backtracking limits.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The new name of an item called `name` at position `index` under `rule`.
// Throws PatternError when the find pattern does not work.
std::string newName(std::string_view name, std::int64_t index, const RenameRule& rule, ItemKind kind);

// The number's decimal digits with "0" put in front until there are at
// least `width` of them, and "-" in front of a negative number (-7, 3 gives
// "-007"). Longer numbers are not cut.
std::string pad(std::int64_t number, std::int64_t width);

// The first problem of a new name, or nullopt: "The name is empty", "Names
// can't contain / or :" (a NUL counts too), "That name is reserved", "A name
// starting with a dot hides the file", "The name is too long" (over 255
// bytes).
std::optional<std::string> nameProblem(std::string_view name);

// Expands a replacement template for one match: "$" and digits insert that
// capture group (as many digits as still name a group of the pattern; a
// group beyond the pattern's, or one that did not take part, inserts
// nothing), "\" inserts the next character literally, a "$" without a digit
// is itself. groups[0] is the whole match.
std::string expandTemplate(std::string_view replacementTemplate,
                           const std::vector<std::optional<std::string_view>>& groups);

}  // namespace MarrowfenKit::RenameEngine
