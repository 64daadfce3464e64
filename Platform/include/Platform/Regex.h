#pragma once
// User-supplied regular expressions over UTF-8 text, run with limits on time
// and memory so that no pattern can stall its caller.
//
// Matching runs over the UTF-8 bytes themselves: captured groups are views
// of the text, and text outside the matches keeps its exact bytes.
//
// Errors: a pattern that does not compile or a match past its limits throws
// RegexError, the one error type here: it is the user's pattern, not the
// system, that failed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A pattern that does not compile, or a match that ran out of time or
// memory; what() is a sentence for the user ("Incorrectly nested
// parentheses near character 3").
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The captures of one match: the whole match first, then each group in
// order; nothing for a group that took no part in the match.
using RegexGroups = std::vector<std::optional<std::string_view>>;

class Regex {
public:
    enum class Syntax { regular, literal };
    enum class CaseMatching { sensitive, insensitive };
    enum class Occurrences { first, all };

    struct Limits {
        std::int32_t stepsPerMatch;  // the engine's time limit for one match
        std::int32_t stackBytes;     // the memory backtracking may take
        std::int64_t totalSteps;     // the steps of long matches, summed over every match of this Regex
    };

    // Throws RegexError when the pattern does not compile.
    Regex(std::string_view pattern, Syntax syntax, CaseMatching caseMatching, const Limits& limits);
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    ~Regex();

    // `text` with its first or every match replaced by what `replacement`
    // makes of the match's groups. Throws RegexError when a match runs out
    // of time or memory.
    std::string replaced(std::string_view text, Occurrences occurrences,
                         const std::function<std::string(const RegexGroups&)>& replacement);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform
