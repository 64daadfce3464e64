/*
 * Wraps an ICU regular expression and replaces its matches in UTF-8 text, within limits on the
 * work a pattern may cause. The constructor compiles the pattern and sets the limits on one
 * matcher, which replaced then points at each text in turn. The text is read through a UText, so
 * match positions are byte offsets into the caller's string. All calls share the matcher and step
 * count in State, so a Regex must not be used by two threads at once or from inside its own
 * replacement function. ICU failures surface as RegexError.
 */
#include "Platform/Regex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace Platform {

namespace {

std::string describe(UErrorCode code) {
    switch (code) {
    case U_REGEX_RULE_SYNTAX:
        return "Syntax error in the regular expression";
    case U_REGEX_BAD_ESCAPE_SEQUENCE:
        return "Unrecognized backslash escape sequence";
    case U_REGEX_PROPERTY_SYNTAX:
        return "Incorrect Unicode property";
    case U_REGEX_UNIMPLEMENTED:
        return "Use of a regular-expression feature that is not implemented";
    case U_REGEX_MISMATCHED_PAREN:
        return "Incorrectly nested parentheses";
    case U_REGEX_NUMBER_TOO_BIG:
        return "Decimal number is too large";
    case U_REGEX_BAD_INTERVAL:
        return "Error in {min,max} interval";
    case U_REGEX_MAX_LT_MIN:
        return "In {min,max}, max is less than min";
    case U_REGEX_INVALID_BACK_REF:
        return "Back-reference to a non-existent capture group";
    case U_REGEX_INVALID_FLAG:
        return "Invalid value for match mode flags";
    case U_REGEX_LOOK_BEHIND_LIMIT:
        return "Look-behind pattern matches must have a bounded maximum length";
    case U_REGEX_SET_CONTAINS_STRING:
        return "Character sets cannot contain strings";
    case U_REGEX_MISSING_CLOSE_BRACKET:
        return "Missing closing bracket on a bracket expression";
    case U_REGEX_INVALID_RANGE:
        return "In a character range [x-y], x is greater than y";
    case U_REGEX_STACK_OVERFLOW:
        return "The pattern needs too much memory to match";
    // The limit per match and the total kept by countStep stop the engine with different codes,
    // but mean the same to the user.
    case U_REGEX_TIME_OUT:
    case U_REGEX_STOPPED_BY_CALLER:
        return "The pattern takes too long to match";
    case U_REGEX_PATTERN_TOO_BIG:
        return "Pattern exceeds limits on size or complexity";
    case U_REGEX_INVALID_CAPTURE_GROUP_NAME:
        return "Invalid capture group name";
    default:
        return u_errorName(code);
    }
}

// The position is added only if the parser gave one; errors after compiling have none.
[[noreturn]] void throwRegexError(UErrorCode code, const UParseError* where = nullptr) {
    std::string text = describe(code);
    if (where != nullptr && where->offset >= 0) text += " near character " + std::to_string(where->offset);
    throw RegexError(text);
}

// Closes a UText when it goes out of scope.
struct UTextClose {
    void operator()(UText* text) const { utext_close(text); }
};

}  // namespace

// The matcher's callback holds this object's address, so a State must stay where it is while the
// matcher exists.
struct Regex::State {
    std::int64_t totalSteps = 0;
    std::int64_t steps = 0;  // steps taken by long matches so far
    // The matcher uses the compiled pattern as well, so this must be declared before it and
    // destroyed after it.
    std::unique_ptr<icu::RegexPattern> pattern;
    // Declared before the matcher, which refers to them until it is gone.
    const icu::UnicodeString noInput;
    std::unique_ptr<UText, UTextClose> input;  // reopened over each text
    std::unique_ptr<icu::RegexMatcher> matcher;

    // Called by the engine once per step of a long match; false stops it.
    static UBool U_CALLCONV countStep(const void* context, int32_t) {
        auto* state = static_cast<State*>(const_cast<void*>(context));
        // With totalSteps 3, the first two calls return true and the third stops the match. The
        // count is not reset between texts: it is a budget for the object's whole life, and once
        // it is spent, later matches long enough to get here fail too.
        return ++state->steps < state->totalSteps;
    }
};

Regex::Regex(std::string_view pattern, Syntax syntax, CaseMatching caseMatching, const Limits& limits)
    : state_(std::make_unique<State>()) {
    state_->totalSteps = limits.totalSteps;
    uint32_t flags = syntax == Syntax::literal ? UREGEX_LITERAL : 0;
    if (caseMatching == CaseMatching::insensitive) flags |= UREGEX_CASE_INSENSITIVE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    state_->pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), flags,
        where, status));
    if (U_FAILURE(status)) throwRegexError(status, &where);
    state_->matcher.reset(state_->pattern->matcher(status));
    if (U_SUCCESS(status)) state_->matcher->setTimeLimit(limits.stepsPerMatch, status);
    if (U_SUCCESS(status)) state_->matcher->setStackLimit(limits.stackBytes, status);
    if (U_SUCCESS(status)) state_->matcher->setMatchCallback(State::countStep, state_.get(), status);
    if (U_FAILURE(status)) throwRegexError(status);
}

Regex::~Regex() = default;

std::string Regex::replaced(std::string_view text, Occurrences occurrences,
                            const std::function<std::string(const RegexGroups&)>& replacement) {
    State& s = *state_;
    UErrorCode status = U_ZERO_ERROR;
    // ICU reopens the UText it is given, or allocates one when the pointer is null, as on the
    // first call.
    s.input.reset(utext_openUTF8(s.input.release(), text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status)) throwRegexError(status);
    s.matcher->reset(s.input.get());

    std::string out;
    size_t copied = 0;
    const int32_t groupCount = s.matcher->groupCount();
    RegexGroups groups(static_cast<size_t>(groupCount) + 1);
    while (s.matcher->find(status)) {
        for (int32_t g = 0; g <= groupCount; ++g) {
            // A group that took no part in the match starts at -1 and becomes nullopt, unlike one
            // that matched empty text. For (a)|(b) on "b", group 1 is nullopt and group 2 is "b".
            int64_t start = s.matcher->start64(g, status);
            int64_t end = s.matcher->end64(g, status);
            groups[static_cast<size_t>(g)] =
                start < 0 ? std::nullopt
                          : std::optional(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        }
        const auto matchStart = static_cast<size_t>(s.matcher->start64(status));
        const auto matchEnd = static_cast<size_t>(s.matcher->end64(status));
        if (U_FAILURE(status)) break;
        // Copies the text between matches. Replacing "b" in "abcb" copies "a" before the match at
        // 1 and "c" before the one at 3; the tail follows after the loop.
        out.append(text.substr(copied, matchStart - copied));
        out += replacement(groups);
        copied = matchEnd;
        if (occurrences == Occurrences::first) break;
    }
    // The matcher keeps a reference to the input; let go of it before the text goes.
    s.matcher->reset(s.noInput);
    // Hitting a limit makes find return false, just as running out of matches does. This test
    // tells them apart, so a half-replaced text is not returned.
    if (U_FAILURE(status)) throwRegexError(status);
    out.append(text.substr(copied));
    return out;
}

}  // namespace Platform
