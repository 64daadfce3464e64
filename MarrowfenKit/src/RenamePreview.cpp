#include "MarrowfenKit/RenamePreview.h"

#include "MarrowfenKit/RenameNaming.h"
#include "Renamer.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <deque>
#include <memory>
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

// Appends a name's part of a location key: lower case (full mapping, root
// locale) in composed form, worked on the UTF-8 text directly. A name that
// is not valid UTF-8 is its own key. Plain ASCII is lowered in place: its
// composed form is itself.
void appendNameKey(std::string& key, std::string_view name) {
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) {
        for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (!Platform::Unicode::isValidUTF8(name)) {
        key += name;
    } else {
        key += Platform::Unicode::nfc(Platform::Unicode::lowercased(name));
    }
}

// The keys of one preview, kept together in large chunks rather than each
// in an allocation of its own.
class KeyStore {
public:
    std::string_view keep(std::string_view key) {
        if (key.size() > room_) {
            const std::size_t size = std::max(chunkSize, key.size());
            chunks_.push_back(std::unique_ptr<char[]>(new char[size]));
            next_ = chunks_.back().get();
            room_ = size;
        }
        std::copy(key.begin(), key.end(), next_);
        const std::string_view kept(next_, key.size());
        next_ += key.size();
        room_ -= key.size();
        return kept;
    }

private:
    // Below the allocator's threshold for mapping fresh memory, so the
    // chunks of one preview are reused by the next.
    static constexpr std::size_t chunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    std::size_t room_ = 0;
};

// The key under which two locations count as one: the standardized path in
// lower case and composed form. A key is the number of the folder's key
// followed by the name's key, so that each folder is worked out once.
class LocationKeys {
public:
    std::string_view key(std::string_view folderPath, std::string_view name) {
        // A name that standardizing would change is keyed by where it leads.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
            auto whole = Platform::FileURL(std::string(folderPath)).appending(name).standardized();
            if (whole.path() == "/") return store_.keep("/");
            return key(whole.deletingLastPathComponent().path(), whole.lastPathComponent());
        }
        const std::uint32_t id = folderId(folderPath);
        scratch_.assign(reinterpret_cast<const char*>(&id), sizeof id);
        appendNameKey(scratch_, name);
        return store_.keep(scratch_);
    }

private:
    std::uint32_t folderId(std::string_view folderPath) {
        if (folderPath != lastFolder_ || ids_.empty()) {
            lastFolder_ = folderPath;
            std::string path = Platform::FileURL(std::string(folderPath)).standardized().path();
            if (Platform::Unicode::isValidUTF8(path))
                path = Platform::Unicode::nfc(Platform::Unicode::lowercased(path));
            lastId_ = ids_.try_emplace(std::move(path), static_cast<std::uint32_t>(ids_.size())).first->second;
        }
        return lastId_;
    }

    std::unordered_map<std::string, std::uint32_t> ids_;
    std::string lastFolder_;
    std::uint32_t lastId_ = 0;
    std::string scratch_;
    KeyStore store_;
};

// What the preview knows of one location key.
struct KeyFacts {
    bool listed = false;         // some listed item is at this location
    bool listedChanged = false;  // and some such item gets a new name
    std::uint32_t targets = 0;   // changed items whose new name leads here
};

// The facts by key: each key once, in the order first seen, found through
// an open-addressed index of 32-bit numbers. A preview of many names makes
// a few allocations here rather than one per key.
class KeyTable {
public:
    explicit KeyTable(std::size_t keys) {
        entries_.reserve(keys);
        std::size_t capacity = 16;
        while (capacity * 3 < keys * 4) capacity *= 2;
        slots_.assign(capacity, 0);
    }

    // The number of `key`, added when new.
    std::uint32_t number(std::string_view key) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::hash<std::string_view>()(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                entries_.push_back({key, {}});
                slots_[i] = static_cast<std::uint32_t>(entries_.size());
                if (entries_.size() * 4 > slots_.size() * 3) grow();
                return static_cast<std::uint32_t>(entries_.size() - 1);
            }
            if (entries_[slots_[i] - 1].key == key) return slots_[i] - 1;
        }
    }

    KeyFacts& operator[](std::uint32_t number) { return entries_[number].facts; }

private:
    struct Entry {
        std::string_view key;
        KeyFacts facts;
    };

    void grow() {
        std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t n = 1; n <= entries_.size(); ++n) {
            std::size_t i = std::hash<std::string_view>()(entries_[n - 1].key) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = n;
        }
        slots_ = std::move(slots);
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // an entry's number + 1; 0 when free
};

// A location's folder path and name, as FileURL splits them, without
// building new values in the common case (else kept in `store`).
std::pair<std::string_view, std::string_view> folderAndName(const Platform::FileURL& url,
                                                            std::deque<std::string>& store) {
    std::string_view path = url.path();
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size() || (slash > 0 && path[slash - 1] == '/')) {
        const std::string& folder = store.emplace_back(url.deletingLastPathComponent().path());
        const std::string& name = store.emplace_back(url.lastPathComponent());
        return {folder, name};
    }
    return {slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

RenamePreview preview(const std::vector<Platform::FileURL>& urls, const RenameRule& rule, const LocationTest& exists,
                      const LocationTest& isDirectory, const SameItemTest& sameItem) {
    const size_t count = urls.size();
    std::vector<std::string_view> folders(count), oldNames(count);
    std::deque<std::string> stores;
    for (size_t i = 0; i < count; ++i) std::tie(folders[i], oldNames[i]) = folderAndName(urls[i], stores);

    std::vector<std::string> newNames(count);
    std::optional<std::string> patternError;
    if (count > 0) {
        try {
            Renamer renamer(rule);
            for (size_t i = 0; i < count; ++i) {
                newNames[i] =
                    renamer.newName(oldNames[i], static_cast<std::int64_t>(i), itemKind(isDirectory(urls[i])));
            }
        } catch (const PatternError& error) {
            patternError = std::string("The pattern doesn't work: ") + error.what();
            for (size_t i = 0; i < count; ++i) newNames[i] = oldNames[i];
        }
    }

    std::vector<bool> changed(count);
    std::size_t changedCount = 0;
    for (size_t i = 0; i < count; ++i) {
        changed[i] = !sameName(newNames[i], oldNames[i]);
        changedCount += changed[i] ? 1 : 0;
    }
    // Each item's location key and its target's, by number in `facts`.
    std::vector<std::uint32_t> ownKeys(count), targetKeys(count);
    KeyTable facts(count + changedCount);
    LocationKeys keys;
    for (size_t i = 0; i < count; ++i) {
        ownKeys[i] = facts.number(keys.key(folders[i], oldNames[i]));
        KeyFacts& own = facts[ownKeys[i]];
        own.listed = true;
        own.listedChanged = own.listedChanged || changed[i];
    }
    for (size_t i = 0; i < count; ++i) {
        if (!changed[i]) continue;
        targetKeys[i] = facts.number(keys.key(folders[i], newNames[i]));
        ++facts[targetKeys[i]].targets;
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
            const KeyFacts& target = facts[targetKeys[i]];
            if (target.targets > 1) return RenameRow::Status::problem("Two files would be called this");
            if (targetKeys[i] == ownKeys[i]) return caseChangeStatus(i);
            if (target.listed) {
                return target.listedChanged ? RenameRow::Status::ok()
                                            : RenameRow::Status::problem("Another file in the list keeps this name");
            }
            if (exists(urls[i].deletingLastPathComponent().appending(newNames[i]))) {
                return RenameRow::Status::problem("A file with this name is already there");
            }
            return RenameRow::Status::ok();
        }();
        result.rows.push_back(
            RenameRow{static_cast<std::int64_t>(i), urls[i], std::move(newNames[i]), std::move(status)});
    }
    return result;
}

}  // namespace RenameEngine

}  // namespace MarrowfenKit
