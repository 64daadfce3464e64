#include "MarrowfenKit/RenameEngine.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"
#include "Platform/Regex.h"
#include "Platform/Unicode.h"
#include "Platform/Uuid.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>


namespace MarrowfenKit {

std::vector<Move> RenamePreview::changes() const {
    std::vector<Move> moves;
    for (const auto& row : rows) {
        if (row.status.statusCase() == RenameRow::Status::Case::ok) moves.emplace_back(row.url, row.target());
    }
    return moves;
}

std::int64_t RenamePreview::problemCount() const {
    std::int64_t count = 0;
    for (const auto& row : rows) count += row.status.isProblem() ? 1 : 0;
    return count;
}

bool RenamePreview::canApply() const {
    if (patternError || problemCount() != 0) return false;
    for (const auto& row : rows) {
        if (row.status.statusCase() == RenameRow::Status::Case::ok) return true;
    }
    return false;
}

namespace RenameEngine {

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

// Full case mapping in the root locale; stray bytes are kept.
std::string mappedCase(std::string_view text, bool upper) {
    return upper ? Platform::Unicode::uppercased(text) : Platform::Unicode::lowercased(text);
}

struct NameParts {
    std::string base;
    std::string extension;  // empty: none
};

// The extension is the text after the last ".", unless that "." starts the
// name or ends it. A folder has none.
NameParts split(std::string_view name, ItemKind kind) {
    if (kind == ItemKind::file) {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot != 0 && dot + 1 < name.size()) {
            return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
        }
    }
    return {std::string(name), {}};
}

// One rule, ready to name many items: the find pattern is compiled once.
class Renamer {
public:
    explicit Renamer(const RenameRule& rule) : rule_(rule) {
        if (rule.find.empty()) return;
        try {
            matcher_.emplace(rule.find, rule.useRegex ? Platform::Regex::Syntax::regular : Platform::Regex::Syntax::literal,
                             rule.matchCase ? Platform::Regex::CaseMatching::sensitive
                                            : Platform::Regex::CaseMatching::insensitive,
                             Platform::Regex::Limits{matchTimeLimit, matchStackLimit, totalStepLimit});
        } catch (const Platform::RegexError& error) {
            throw PatternError(error.what());
        }
    }

    std::string newName(std::string_view name, std::int64_t index, ItemKind kind) {
        using Scope = RenameRule::Scope;
        using CaseChange = RenameRule::CaseChange;
        NameParts parts = split(name, kind);

        if (matcher_) {
            switch (rule_.scope) {
                case Scope::name: parts.base = replaced(parts.base); break;
                case Scope::ext: parts.extension = replaced(parts.extension); break;
                case Scope::whole: parts = split(replaced(name), kind); break;
            }
        }

        const bool wholeOrExt = rule_.scope != Scope::name;
        switch (rule_.caseChange) {
            case CaseChange::keep: break;
            case CaseChange::lower:
                parts.base = mappedCase(parts.base, false);
                if (wholeOrExt) parts.extension = mappedCase(parts.extension, false);
                break;
            case CaseChange::upper:
                parts.base = mappedCase(parts.base, true);
                if (wholeOrExt) parts.extension = mappedCase(parts.extension, true);
                break;
            case CaseChange::title: parts.base = titleCased(parts.base); break;
            case CaseChange::sentence: parts.base = sentenceCased(parts.base); break;
        }

        if (rule_.numbering != RenameRule::Numbering::off) {
            // Wrapping arithmetic: out-of-range numbers are not defined, but must not be undefined behaviour.
            auto n = static_cast<std::int64_t>(static_cast<std::uint64_t>(rule_.start) +
                                               static_cast<std::uint64_t>(index) *
                                                   static_cast<std::uint64_t>(rule_.step));
            std::int64_t width = rule_.digits < 2 ? 1 : rule_.digits >= 10 ? 9 : rule_.digits;
            std::string number = pad(n, width);
            if (rule_.numbering == RenameRule::Numbering::prefix) {
                parts.base = number + rule_.separator + parts.base;
            } else {
                parts.base = parts.base + rule_.separator + number;
            }
        }

        return parts.extension.empty() ? parts.base : parts.base + "." + parts.extension;
    }

private:
    // `text` with the first or every match replaced by the expanded template;
    // text outside the matches keeps its exact bytes.
    std::string replaced(std::string_view text) {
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

    // Calls visit(start, end) with the byte range of each user-perceived
    // character of the UTF-8 `text`.
    template <class Visit>
    static bool forEachCharacter(std::string_view text, const Visit& visit) {
        size_t start = 0;
        for (size_t end : Platform::Unicode::graphemeEnds(text)) {
            visit(start, end);
            start = end;
        }
        return true;
    }

    std::string titleCased(std::string_view base) {
        std::string out;
        out.reserve(base.size());
        bool newWord = true;
        const bool split = forEachCharacter(base, [&](size_t start, size_t end) {
            const std::string_view character = base.substr(start, end - start);
            if (character == " " || character == "-" || character == "_" || character == ".") {
                out += character;
                newWord = true;
            } else {
                out += mappedCase(character, newWord);
                newWord = false;
            }
        });
        return split ? out : std::string(base);
    }

    std::string sentenceCased(std::string_view base) {
        size_t firstEnd = 0;
        if (!forEachCharacter(base, [&](size_t start, size_t end) {
                if (start == 0) firstEnd = end;
            })) {
            return std::string(base);
        }
        return mappedCase(base.substr(0, firstEnd), true) + mappedCase(base.substr(firstEnd), false);
    }

    const RenameRule& rule_;
    std::optional<Platform::Regex> matcher_;
};

// Whether two names are the same text under canonical equivalence. Two
// different names that are both in composed form differ; only the others
// need normalizing.
bool sameName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (Platform::Unicode::isNFC(a) && Platform::Unicode::isNFC(b)) return false;
    return Platform::Unicode::canonicallyEqual(a, b);
}

// A name's part of a location key: lower case (full mapping, root locale)
// in composed form, worked on the UTF-8 text directly. A name that is not
// valid UTF-8 is its own key.
std::string nameKey(std::string_view name) {
    if (!Platform::Unicode::isValidUTF8(name)) return std::string(name);
    return Platform::Unicode::nfc(Platform::Unicode::lowercased(name));
}

// The key under which two locations count as one: the standardized path in
// lower case and composed form. A key is the number of the folder's key
// followed by the name's key, so that each folder is worked out once.
class LocationKeys {
public:
    std::string key(std::string_view folderPath, std::string_view name) {
        // A name that standardizing would change is keyed by where it leads.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
            auto whole = Platform::FileURL(std::string(folderPath)).appending(name).standardized();
            if (whole.path() == "/") return "/";
            return key(whole.deletingLastPathComponent().path(), whole.lastPathComponent());
        }
        const std::uint32_t id = folderId(folderPath);
        std::string key(reinterpret_cast<const char*>(&id), sizeof id);
        key += nameKey(name);
        return key;
    }

private:
    std::uint32_t folderId(std::string_view folderPath) {
        if (folderPath != lastFolder_ || ids_.empty()) {
            lastFolder_ = folderPath;
            std::string path = Platform::FileURL(std::string(folderPath)).standardized().path();
            if (Platform::Unicode::isValidUTF8(path)) path = Platform::Unicode::nfc(Platform::Unicode::lowercased(path));
            lastId_ = ids_.try_emplace(std::move(path), static_cast<std::uint32_t>(ids_.size())).first->second;
        }
        return lastId_;
    }

    std::unordered_map<std::string, std::uint32_t> ids_;
    std::string lastFolder_;
    std::uint32_t lastId_ = 0;
};

// A location's folder path and name, as FileURL splits them, without
// building new values in the common case.
std::pair<std::string_view, std::string_view> folderAndName(const Platform::FileURL& url, std::string& folderStore,
                                                            std::string& nameStore) {
    std::string_view path = url.path();
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size() || (slash > 0 && path[slash - 1] == '/')) {
        folderStore = url.deletingLastPathComponent().path();
        nameStore = url.lastPathComponent();
        return {folderStore, nameStore};
    }
    return {slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string newName(std::string_view name, std::int64_t index, const RenameRule& rule, ItemKind kind) {
    return Renamer(rule).newName(name, index, kind);
}

std::string pad(std::int64_t number, std::int64_t width) {
    const bool negative = number < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    std::string digits = std::to_string(magnitude);
    if (width > static_cast<std::int64_t>(digits.size())) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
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
        if (c == '$' && i + 1 < length && replacementTemplate[i + 1] >= '0' && replacementTemplate[i + 1] <= '9') {
            size_t number = static_cast<size_t>(replacementTemplate[i + 1] - '0');
            size_t j = i + 2;
            while (j < length && replacementTemplate[j] >= '0' && replacementTemplate[j] <= '9') {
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

RenamePreview preview(const std::vector<Platform::FileURL>& urls, const RenameRule& rule, const LocationTest& exists,
                      const LocationTest& isDirectory, const SameItemTest& sameItem) {
    const size_t count = urls.size();
    std::vector<std::string_view> folders(count), oldNames(count);
    std::vector<std::string> stores(2 * count);
    for (size_t i = 0; i < count; ++i) {
        std::tie(folders[i], oldNames[i]) = folderAndName(urls[i], stores[2 * i], stores[2 * i + 1]);
    }

    std::vector<std::string> newNames(count);
    std::optional<std::string> patternError;
    if (count > 0) {
        try {
            Renamer renamer(rule);
            for (size_t i = 0; i < count; ++i) {
                newNames[i] = renamer.newName(oldNames[i], static_cast<std::int64_t>(i), itemKind(isDirectory(urls[i])));
            }
        } catch (const PatternError& error) {
            patternError = std::string("The pattern doesn't work: ") + error.what();
            for (size_t i = 0; i < count; ++i) newNames[i] = oldNames[i];
        }
    }

    std::vector<bool> changed(count);
    std::vector<std::string> ownKeys(count), targetKeys(count);
    // For every listed key: whether some item with that key gets a new name.
    std::unordered_map<std::string_view, bool> listedKeys;
    std::unordered_map<std::string_view, int> targetCounts;
    listedKeys.reserve(count);
    targetCounts.reserve(count);
    LocationKeys keys;
    for (size_t i = 0; i < count; ++i) {
        changed[i] = !sameName(newNames[i], oldNames[i]);
        ownKeys[i] = keys.key(folders[i], oldNames[i]);
        auto [entry, added] = listedKeys.try_emplace(ownKeys[i], changed[i]);
        if (!added && changed[i]) entry->second = true;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!changed[i]) continue;
        targetKeys[i] = keys.key(folders[i], newNames[i]);
        ++targetCounts[targetKeys[i]];
    }

    // Listed positions by exact standardized path, made when a change of
    // case first meets another item at its target.
    std::unordered_map<std::string, size_t> listedPaths;
    auto listedAt = [&](const Platform::FileURL& location) -> std::optional<size_t> {
        if (listedPaths.empty()) {
            listedPaths.reserve(count);
            for (size_t j = 0; j < count; ++j) listedPaths.try_emplace(urls[j].standardized().path(), j);
        }
        auto found = listedPaths.find(location.standardized().path());
        if (found == listedPaths.end()) return std::nullopt;
        return found->second;
    };
    // A change of letter case whose exact target holds another item is
    // judged on that item.
    auto caseChangeStatus = [&](size_t i) -> RenameRow::Status {
        if (!sameItem) return RenameRow::Status::ok();
        const auto target = urls[i].deletingLastPathComponent().appending(newNames[i]);
        if (target.standardized() == urls[i].standardized() || !exists(target) || sameItem(urls[i], target)) {
            return RenameRow::Status::ok();
        }
        if (auto holder = listedAt(target)) {
            return changed[*holder] ? RenameRow::Status::ok()
                                    : RenameRow::Status::problem("Another file in the list keeps this name");
        }
        return RenameRow::Status::problem("A file with this name is already there");
    };

    RenamePreview result;
    result.patternError = std::move(patternError);
    result.rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto status = [&]() -> RenameRow::Status {
            if (!changed[i]) return RenameRow::Status::unchanged();
            if (auto problem = nameProblem(newNames[i])) return RenameRow::Status::problem(*problem);
            if (targetCounts.find(targetKeys[i])->second > 1) {
                return RenameRow::Status::problem("Two files would be called this");
            }
            if (targetKeys[i] == ownKeys[i]) return caseChangeStatus(i);
            if (auto listed = listedKeys.find(targetKeys[i]); listed != listedKeys.end()) {
                return listed->second ? RenameRow::Status::ok()
                                      : RenameRow::Status::problem("Another file in the list keeps this name");
            }
            if (exists(urls[i].deletingLastPathComponent().appending(newNames[i]))) {
                return RenameRow::Status::problem("A file with this name is already there");
            }
            return RenameRow::Status::ok();
        }();
        result.rows.push_back(RenameRow{static_cast<std::int64_t>(i), urls[i], std::move(newNames[i]), std::move(status)});
    }
    return result;
}

std::vector<Move> apply(const RenamePreview& preview) {
    if (preview.patternError) throw FileOpError::failed(*preview.patternError);
    if (auto problems = preview.problemCount(); problems != 0) throw FileOpError::conflicts(problems);
    std::vector<Move> moves = preview.changes();
    perform(moves);
    return moves;
}

namespace {

// A platform error of one rename, told with the user's names rather than
// the temporary name the item was passing through.
std::system_error renameError(const std::system_error& error, const Move& move) {
    return std::system_error(error.code(),
                             "Couldn't rename “" + move.from.path() + "” to “" + move.to.path() + "”");
}

std::string sentenceEnd(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

void perform(const std::vector<Move>& moves) {
    for (const auto& move : moves) {
        if (!Platform::FileSystem::exists(move.from)) throw FileOpError::missing(move.from.path());
    }
    if (moves.empty()) return;

    const std::string token = Platform::newUUIDString().substr(0, 8);
    // Where each item of the batch is now.
    enum class Place { temporary, target };
    struct Staged {
        Platform::FileURL temporary;
        const Move* move;
        Place place = Place::temporary;
    };
    std::vector<Staged> staged;
    staged.reserve(moves.size());
    std::vector<Staged*> done;

    // Puts every item back under its old name the way it came: the items
    // already renamed go back to their temporary names first (newest
    // first), and only then do the temporary names go back to the old
    // ones, so that swapped or cycled names are undone too. An item that
    // cannot be put back is named in the error with the name it was left
    // under, so that nothing is lost from sight.
    auto rollBack = [&](auto&& error) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            try {
                Platform::FileSystem::moveItem((*it)->move->to, (*it)->temporary);
                (*it)->place = Place::temporary;
            } catch (...) {
            }
        }
        std::string leftBehind;
        for (auto& stage : staged) {
            const Platform::FileURL& from = stage.move->from;
            Platform::FileURL now = stage.place == Place::target ? stage.move->to : stage.temporary;
            try {
                Platform::FileSystem::moveItem(now, from);
                continue;
            } catch (...) {
            }
            leftBehind += " “" + from.lastPathComponent() + "” was left as “" + now.lastPathComponent() +
                          "” in “" + now.deletingLastPathComponent().path() + "”.";
        }
        if (!leftBehind.empty()) throw FileOpError::failed(sentenceEnd(error.what()) + leftBehind);
        throw error;
    };
    auto alreadyThere = [](const Move& move) {
        return FileOpError::failed("“" + move.to.lastPathComponent() + "” is already there.");
    };

    for (size_t k = 0; k < moves.size(); ++k) {
        const Move& move = moves[k];
        auto temporary = move.from.deletingLastPathComponent().appending(".marrowfen-" + token + "-" + std::to_string(k));
        try {
            Platform::FileSystem::renameNoReplace(move.from, temporary);
        } catch (const std::system_error& error) {
            // Gone since the check (another program, or an earlier item of
            // the batch that held it).
            if (!Platform::FileSystem::existsNoFollow(move.from)) rollBack(FileOpError::missing(move.from.path()));
            rollBack(renameError(error, move));
        }
        staged.push_back({temporary, &move});
    }

    for (auto& stage : staged) {
        const Move& move = *stage.move;
        // Anything at the target, a dangling link included, is never replaced.
        if (Platform::FileSystem::existsNoFollow(move.to)) rollBack(alreadyThere(move));
        try {
            Platform::FileSystem::moveItem(stage.temporary, move.to);
        } catch (const std::system_error& error) {
            // Something that appeared at the target since the test above.
            if (error.code() == std::errc::file_exists) rollBack(alreadyThere(move));
            rollBack(renameError(error, move));
        }
        stage.place = Place::target;
        done.push_back(&stage);
    }
}

}  // namespace RenameEngine

}  // namespace MarrowfenKit
