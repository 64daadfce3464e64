#pragma once
// One rename rule, ready to name many items: its find pattern is compiled
// once, for a whole preview.

#include "MarrowfenKit/ItemKind.h"
#include "MarrowfenKit/RenameRule.h"
#include "Platform/Regex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MarrowfenKit::RenameEngine {

class Renamer {
public:
    // Throws PatternError when the find pattern does not compile.
    explicit Renamer(const RenameRule& rule);

    // What RenameEngine::newName gives; throws PatternError when matching
    // runs past the limits.
    std::string newName(std::string_view name, std::int64_t index, ItemKind kind);

private:
    std::string replaced(std::string_view text);

    const RenameRule& rule_;
    std::optional<Platform::Regex> matcher_;
};

}  // namespace MarrowfenKit::RenameEngine
