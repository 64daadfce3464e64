#include "MarrowfenKit/PathCompleter.h"

#include "MarrowfenKit/PathInput.h"
#include "TypedPath.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/ItemStatus.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace MarrowfenKit {

namespace {

// One kept name: where it sits in the shared name buffer, and its place in
// the listing (the tie-break that keeps the sort stable).
struct Candidate {
    std::uint32_t nameOffset, nameLength;
    std::uint32_t listingIndex;
    bool isDirectory;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Whether `name` in the folder open at `fd` is a folder, following links;
// the listing's type answers for everything but links and unknown types.
bool isFolder(int fd, std::string_view name, Platform::EntryType type) {
    switch (type) {
    case Platform::EntryType::directory:
        return true;
    case Platform::EntryType::symbolicLink:
    case Platform::EntryType::unknown:
        return Platform::isFolderAt(fd, std::string(name));
    default:
        return false;
    }
}

// The longest common prefix, in user-perceived characters, of the first
// name with every other one, comparing characters without regard to case
// and diacritics. Returns its length in characters and in bytes of `first`.
class CommonPrefix {
public:
    explicit CommonPrefix(std::string_view first)
        : first_(first), ends_(Platform::Unicode::graphemeEnds(first)), keys_(ends_.size()), length_(ends_.size()) {}

    void narrow(std::string_view other) {
        if (length_ == 0) return;
        const std::vector<std::size_t> otherEnds = Platform::Unicode::graphemeEnds(other, length_);
        std::size_t i = 0;
        for (std::size_t otherStart = 0; i < std::min(length_, otherEnds.size()); ++i) {
            const std::size_t start = i == 0 ? 0 : ends_[i - 1];
            const std::string_view a = first_.substr(start, ends_[i] - start);
            const std::string_view b = other.substr(otherStart, otherEnds[i] - otherStart);
            otherStart = otherEnds[i];
            if (!same(i, a, b)) break;
        }
        length_ = i;
    }

    std::size_t characters() const { return length_; }
    std::string_view text() const { return first_.substr(0, length_ == 0 ? 0 : ends_[length_ - 1]); }

private:
    bool same(std::size_t index, std::string_view a, std::string_view b) {
        if (a.size() == 1 && b.size() == 1 && isAscii(a) && isAscii(b)) return asciiLower(a[0]) == asciiLower(b[0]);
        if (keys_[index].empty()) keys_[index] = Platform::Unicode::matchKey(a);
        return keys_[index] == Platform::Unicode::matchKey(b);
    }

    std::string_view first_;
    std::vector<std::size_t> ends_;
    std::vector<std::string> keys_;  // match keys of the first name's characters, made when needed
    std::size_t length_;
};

// The entries of the folder at `folderText` that may complete `prefix`
// (compared without regard to case and diacritics), hidden ones only when
// asked; none when the folder cannot be read.
struct Listing {
    std::string names;  // every kept name, one after the other
    std::vector<Candidate> candidates;
};

Listing listCandidates(const std::string& folderText, const std::string& prefix, bool showHidden) {
    Listing listing;
    Platform::FileDescriptor folder;
    try {
        folder = Platform::openFolder(folderText);
    } catch (const std::system_error&) {
        return listing;
    }
    const std::string prefixKey = prefix.empty() ? std::string() : Platform::Unicode::matchKey(prefix);
    Platform::DirectoryReader reader(64 * 1024);
    reader.start(folder.get());
    Platform::DirectoryReader::Entry entry;
    std::uint32_t index = 0;
    while (reader.next(entry)) {
        ++index;
        if (!showHidden && entry.name.starts_with(".")) continue;
        if (!prefix.empty() && !Platform::Unicode::matchKeyHasPrefix(entry.name, prefixKey)) continue;
        Candidate c;
        c.listingIndex = index;
        c.isDirectory = isFolder(folder.get(), entry.name, entry.type);
        c.nameOffset = static_cast<std::uint32_t>(listing.names.size());
        c.nameLength = static_cast<std::uint32_t>(entry.name.size());
        listing.names += entry.name;
        listing.candidates.push_back(c);
    }
    return listing;
}

}  // namespace

PathCompletion PathCompleter::complete(std::string_view text, const std::optional<Platform::FileURL>& base) const {
    std::string expanded = PathInput::expand(text, base, home);
    if (expanded.empty()) expanded = (base ? base->path() : home) + "/";
    // "~" and "$HOME" alone name the home folder itself: list its contents,
    // as "~/" does. Split at the last "/" they would list the home folder's
    // parent, and a chosen row would then complete to "~/<home name>/",
    // which is a different folder.
    if (const std::string typed = TypedPath::unwrap(text); typed == "~" || typed == "$HOME") {
        if (!expanded.ends_with('/')) expanded += '/';
    }
    const std::size_t slash = expanded.rfind('/');
    std::string folderText = slash == std::string::npos ? std::string() : expanded.substr(0, slash + 1);
    std::string prefix = slash == std::string::npos ? expanded : expanded.substr(slash + 1);
    if (folderText.empty()) folderText = "/";

    const bool showHidden = prefix.starts_with(".");

    Listing listing = listCandidates(folderText, prefix, showHidden);
    const std::string& names = listing.names;
    std::vector<Candidate>& candidates = listing.candidates;

    auto nameOf = [&](const Candidate& c) { return std::string_view(names).substr(c.nameOffset, c.nameLength); };
    auto before = [&](const Candidate& a, const Candidate& b) {
        if (a.isDirectory != b.isDirectory) return a.isDirectory;
        const std::weak_ordering order = Platform::Unicode::quickStandardCompare(nameOf(a), nameOf(b));
        if (order != 0) return order < 0;
        return a.listingIndex < b.listingIndex;
    };
    // Only the shown matches and the first entry (whose spelling the common
    // prefix takes) need their order: a selection of the first few through
    // a heap compares most names once, against the last one kept, where
    // sorting every name (or making a sort key for each) would cost a
    // collation per name and more.
    const std::size_t shown = std::min(candidates.size(), static_cast<std::size_t>(std::max(limit, 0)));
    const std::size_t ordered = std::min(candidates.size(), std::max<std::size_t>(shown, 1));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(ordered), candidates.end(),
                      before);

    std::vector<PathEntry> matches;
    matches.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        matches.emplace_back(std::string(nameOf(candidates[i])), candidates[i].isDirectory);

    std::optional<std::string> completed;
    if (!candidates.empty()) {
        CommonPrefix common(nameOf(candidates.front()));
        for (std::size_t i = 1; i < candidates.size() && common.characters() > 0; ++i)
            common.narrow(nameOf(candidates[i]));
        std::string shared(common.text());
        std::size_t sharedCharacters = common.characters();
        const bool single = candidates.size() == 1;
        if (single && candidates.front().isDirectory) {
            shared += '/';
            ++sharedCharacters;
        }
        const std::size_t typedCharacters = Platform::Unicode::graphemeEnds(prefix).size();
        if (sharedCharacters > typedCharacters || (single && !Platform::Unicode::canonicallyEqual(shared, prefix)))
            completed = replacingLastComponent(text, shared);
    }
    return PathCompletion(Platform::FileURL(folderText).standardized(), std::move(prefix), std::move(matches),
                          std::move(completed));
}

std::string PathCompleter::replacingLastComponent(std::string_view text, std::string_view name) {
    const std::string unwrapped = TypedPath::unwrap(text);
    if (unwrapped == "~" || unwrapped == "$HOME") return unwrapped + "/" + std::string(name);
    const std::size_t slash = unwrapped.rfind('/');
    if (slash == std::string::npos) return std::string(name);
    return unwrapped.substr(0, slash + 1) + std::string(name);
}

}  // namespace MarrowfenKit
