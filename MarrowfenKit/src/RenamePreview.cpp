#include "MarrowfenKit/RenamePreview.h"

#include "MarrowfenKit/RenameNaming.h"
#include "Renamer.h"
#include "Platform/Unicode.h"

#include <tuple>
#include <unordered_map>
#include <utility>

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

}  // namespace RenameEngine

}  // namespace MarrowfenKit
