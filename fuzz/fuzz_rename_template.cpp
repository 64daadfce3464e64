// Feeds arbitrary replacement templates, find patterns and names to the
// rename engine. The input is split at its first two NUL bytes into
// template, pattern and name; the template is also expanded directly
// against made-up capture groups.
#include "MarrowfenKit/RenameEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find('\0');
    std::string_view replacement = input.substr(0, first);
    std::string_view pattern, name = "IMG 0123 café.JPG";
    if (first != std::string_view::npos) {
        std::string_view rest = input.substr(first + 1);
        size_t second = rest.find('\0');
        pattern = rest.substr(0, second);
        if (second != std::string_view::npos) name = rest.substr(second + 1);
    }

    std::vector<std::optional<std::string_view>> groups{"whole", std::nullopt, "one", ""};
    std::string expanded = MarrowfenKit::RenameEngine::expandTemplate(replacement, groups);
    // Every output byte comes from the template or a group: it cannot grow
    // beyond the template's length times the longest group.
    if (expanded.size() > replacement.size() * 5) std::abort();

    MarrowfenKit::RenameRule rule;
    rule.useRegex = true;
    rule.find = pattern.empty() ? std::string("(\\d+)") : std::string(pattern);
    rule.replace = std::string(replacement);
    rule.scope = static_cast<MarrowfenKit::RenameRule::Scope>(size % 3);
    rule.matchCase = (size & 4) != 0;
    rule.replaceAll = (size & 8) != 0;
    // Case changes split the name into characters over its raw bytes.
    rule.caseChange = static_cast<MarrowfenKit::RenameRule::CaseChange>((size >> 4) % 5);
    try {
        auto newName = MarrowfenKit::RenameEngine::newName(name, 0, rule, MarrowfenKit::ItemKind::file);
        (void)MarrowfenKit::RenameEngine::nameProblem(newName);
    } catch (const MarrowfenKit::RenameEngine::PatternError&) {}
    return 0;
}
