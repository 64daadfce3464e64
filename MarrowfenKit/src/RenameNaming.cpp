#include "MarrowfenKit/RenameNaming.h"

#include "Renamer.h"
#include "Platform/Ascii.h"
#include "Platform/Unicode.h"

namespace MarrowfenKit::RenameEngine {

namespace {

// How long one match may run, in the engine's steps (ten thousand
// operations each; 250 steps take some tens of milliseconds), and how much
// memory its backtracking may take. A name is at most a few hundred
// characters, so sane patterns stay far below both.
constexpr int32_t matchTimeLimit = 250;
constexpr int32_t matchStackLimit = 1 << 20;
// The steps all matches of one preview may take together (about half a
// second), so that a pattern that is slow on every name cannot stall the
// preview for long either.
constexpr std::int64_t totalStepLimit = 2500;

enum class LetterCase { lower, upper };

// Full case mapping in the root locale; stray bytes are kept.
std::string mappedCase(std::string_view text, LetterCase letterCase) {
    return letterCase == LetterCase::upper ? Platform::Unicode::uppercased(text) : Platform::Unicode::lowercased(text);
}

// A name's base and extension, as views of text held elsewhere.
struct NameParts {
    std::string_view base;
    std::string_view extension;  // empty: none
};

// The extension is the text after the last ".", unless that "." starts the
// name or ends it. A folder has none.
NameParts split(std::string_view name, ItemKind kind) {
    if (kind == ItemKind::file) {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot != 0 && dot + 1 < name.size()) {
            return {name.substr(0, dot), name.substr(dot + 1)};
        }
    }
    return {name, {}};
}

// The decimal digits of `number`'s magnitude, "0" in front up to `width`
// characters, and "-" before them when it is negative, appended to `out`.
void appendPadded(std::string& out, std::int64_t number, std::int64_t width) {
    const bool negative = number < 0;
    std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    char digits[20];
    std::size_t length = 0;
    do {
        digits[sizeof digits - 1 - length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) out += '-';
    if (width > static_cast<std::int64_t>(length)) out.append(static_cast<std::size_t>(width) - length, '0');
    out.append(digits + sizeof digits - length, length);
}

// Each word's first user-perceived character in upper case, the rest in
// lower case; " ", "-", "_" and "." separate words.
std::string titleCased(std::string_view base) {
    std::string out;
    out.reserve(base.size());
    bool newWord = true;
    size_t start = 0;
    for (size_t end : Platform::Unicode::graphemeEnds(base)) {
        const std::string_view character = base.substr(start, end - start);
        if (character == " " || character == "-" || character == "_" || character == ".") {
            out += character;
            newWord = true;
        } else {
            out += mappedCase(character, newWord ? LetterCase::upper : LetterCase::lower);
            newWord = false;
        }
        start = end;
    }
    return out;
}

// The first user-perceived character in upper case, the rest in lower case.
std::string sentenceCased(std::string_view base) {
    const std::vector<size_t> ends = Platform::Unicode::graphemeEnds(base, 1);
    const size_t firstEnd = ends.empty() ? 0 : ends.front();
    return mappedCase(base.substr(0, firstEnd), LetterCase::upper) +
           mappedCase(base.substr(firstEnd), LetterCase::lower);
}

}  // namespace

Renamer::Renamer(const RenameRule& rule) : rule_(rule) {
    if (rule.find.empty()) return;
    try {
        matcher_.emplace(
            rule.find, rule.useRegex ? Platform::Regex::Syntax::regular : Platform::Regex::Syntax::literal,
            rule.matchCase ? Platform::Regex::CaseMatching::sensitive : Platform::Regex::CaseMatching::insensitive,
            Platform::Regex::Limits{matchTimeLimit, matchStackLimit, totalStepLimit});
    } catch (const Platform::RegexError& error) {
        throw PatternError(error.what());
    }
}

std::string Renamer::newName(std::string_view name, std::int64_t index, ItemKind kind) {
    using Scope = RenameRule::Scope;
    using CaseChange = RenameRule::CaseChange;
    // The parts are views of the name, or of the texts below once a step
    // has changed them.
    NameParts parts = split(name, kind);
    std::string whole, base, extension;

    if (matcher_) {
        switch (rule_.scope) {
        case Scope::name:
            parts.base = base = replaced(parts.base);
            break;
        case Scope::ext:
            parts.extension = extension = replaced(parts.extension);
            break;
        case Scope::whole:
            whole = replaced(name);
            parts = split(whole, kind);
            break;
        }
    }

    const bool wholeOrExt = rule_.scope != Scope::name;
    switch (rule_.caseChange) {
    case CaseChange::keep:
        break;
    case CaseChange::lower:
    case CaseChange::upper: {
        const LetterCase letterCase = rule_.caseChange == CaseChange::upper ? LetterCase::upper : LetterCase::lower;
        parts.base = base = mappedCase(parts.base, letterCase);
        if (wholeOrExt) parts.extension = extension = mappedCase(parts.extension, letterCase);
        break;
    }
    case CaseChange::title:
        parts.base = base = titleCased(parts.base);
        break;
    case CaseChange::sentence:
        parts.base = base = sentenceCased(parts.base);
        break;
    }

    std::string out;
    out.reserve(parts.base.size() + rule_.separator.size() + 24 + parts.extension.size());
    if (rule_.numbering == RenameRule::Numbering::off) {
        out += parts.base;
    } else {
        // Wrapping arithmetic: out-of-range numbers are not defined, but must not be undefined behaviour.
        auto n = static_cast<std::int64_t>(static_cast<std::uint64_t>(rule_.start) +
                                           static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(rule_.step));
        std::int64_t width = rule_.digits < 2 ? 1 : rule_.digits >= 10 ? 9 : rule_.digits;
        if (rule_.numbering == RenameRule::Numbering::prefix) {
            appendPadded(out, n, width);
            out += rule_.separator;
            out += parts.base;
        } else {
            out += parts.base;
            out += rule_.separator;
            appendPadded(out, n, width);
        }
    }
    if (!parts.extension.empty()) {
        out += '.';
        out += parts.extension;
    }
    return out;
}

// `text` with the first or every match replaced by the expanded template;
// text outside the matches keeps its exact bytes.
std::string Renamer::replaced(std::string_view text) {
    try {
        return matcher_->replaced(
            text, rule_.replaceAll ? Platform::Regex::Occurrences::all : Platform::Regex::Occurrences::first,
            [this](const Platform::RegexGroups& groups) {
                return rule_.useRegex ? expandTemplate(rule_.replace, groups) : rule_.replace;
            });
    } catch (const Platform::RegexError& error) {
        throw PatternError(error.what());
    }
}

std::string newName(std::string_view name, std::int64_t index, const RenameRule& rule, ItemKind kind) {
    return Renamer(rule).newName(name, index, kind);
}

std::string pad(std::int64_t number, std::int64_t width) {
    std::string out;
    appendPadded(out, number, width);
    return out;
}

std::optional<std::string> nameProblem(std::string_view name) {
    if (Platform::Unicode::isBlank(name)) return "The name is empty";
    // A NUL would cut the name short in every system call.
    if (name.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos) {
        return "Names can't contain / or :";
    }
    if (name == "." || name == "..") return "That name is reserved";
    if (name.front() == '.') return "A name starting with a dot hides the file";
    if (name.size() > 255) return "The name is too long";
    return std::nullopt;
}

std::string expandTemplate(std::string_view replacementTemplate,
                           const std::vector<std::optional<std::string_view>>& groups) {
    std::string out;
    const size_t groupCount = groups.empty() ? 0 : groups.size() - 1;
    const size_t length = replacementTemplate.size();
    for (size_t i = 0; i < length;) {
        const char c = replacementTemplate[i];
        if (c == '\\') {
            if (i + 1 == length) {
                out += c;  // nothing to escape: the backslash stands for itself
                ++i;
                continue;
            }
            // The escaped character is copied whole, also when it takes several bytes.
            size_t next = i + 2;
            while (next < length && (static_cast<unsigned char>(replacementTemplate[next]) & 0xC0) == 0x80) ++next;
            out.append(replacementTemplate.substr(i + 1, next - i - 1));
            i = next;
            continue;
        }
        if (c == '$' && i + 1 < length && Platform::Ascii::isDigit(replacementTemplate[i + 1])) {
            size_t number = static_cast<size_t>(replacementTemplate[i + 1] - '0');
            size_t j = i + 2;
            while (j < length && Platform::Ascii::isDigit(replacementTemplate[j])) {
                size_t longer = number * 10 + static_cast<size_t>(replacementTemplate[j] - '0');
                if (longer > groupCount) break;
                number = longer;
                ++j;
            }
            if (number < groups.size() && groups[number]) out.append(*groups[number]);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace MarrowfenKit::RenameEngine
