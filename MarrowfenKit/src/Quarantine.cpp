#include "MarrowfenKit/Quarantine.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/Ascii.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/ItemStatus.h"
#include "Platform/PropertyList.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace MarrowfenKit::Quarantine {

using Platform::FileURL;

namespace {

// A quarantine value as stored: NULs, line feeds and spaces around it do not count.
std::string_view trimmed(std::string_view text) {
    return Platform::Ascii::trimmed(text, std::string_view("\0\n ", 3));
}

std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> result;
    for (;;) {
        size_t semicolon = text.find(';');
        result.push_back(text.substr(0, semicolon));
        if (semicolon == std::string_view::npos) return result;
        text.remove_prefix(semicolon + 1);
    }
}

// An unsigned 64-bit hexadecimal number with an optional leading "+".
std::optional<std::uint64_t> hexNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Whether a folder is at the path itself, not a link to one; false when it
// cannot be read.
bool isOwnFolder(const FileURL& url) {
    try {
        return Platform::itemStatus(url, Platform::LinkHandling::noFollow).isDirectory;
    } catch (const std::system_error&) {
        return false;
    }
}

// Visits everything below `folder`, a folder before its contents. Links are
// visited but never entered; folders that cannot be read are passed over.
template <class Visit>
void walk(const FileURL& folder, const Visit& visit) {
    std::vector<Platform::FolderEntry> entries;
    try {
        entries = Platform::listFolder(folder.path());
    } catch (const std::system_error&) {
        return;
    }
    for (const Platform::FolderEntry& entry : entries) {
        const FileURL url = folder.appending(entry.name);
        visit(url);
        const bool isFolder = entry.type == Platform::EntryType::unknown ? isOwnFolder(url)
                                                                         : entry.type == Platform::EntryType::directory;
        if (isFolder) walk(url, visit);
    }
}

// The attributes whose presence marks an item as downloaded.
constexpr std::array<std::string_view, 2> markingAttributes = {originAttribute, quarantineAttribute};

// Whether the item carries one of them; one that cannot be read counts as absent.
bool isMarked(const std::string& path, const Access& attributes) {
    return std::ranges::any_of(markingAttributes,
                               [&](std::string_view name) { return attributes.get(path, name).has_value(); });
}

// Whether the attributes read from an item mark it.
bool marks(const QuarantineRecord& record) {
    return std::ranges::any_of(record.attributes, [](const RemovedAttribute& attribute) {
        return std::ranges::find(markingAttributes, attribute.name) != markingAttributes.end();
    });
}

std::string lastComponent(const std::string& path) {
    return FileURL(path).lastPathComponent();
}

}  // namespace

QuarantineInfo parse(std::string_view text) {
    QuarantineInfo info;
    info.raw = std::string(text);
    auto parts = fields(trimmed(text));
    if (parts.size() < 2) return info;
    if (auto seconds = hexNumber(parts[1])) {
        // Dates beyond the signed 64-bit seconds of our clock stay absent.
        if (*seconds <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            info.date = std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(*seconds)));
        }
    }
    if (parts.size() >= 3 && !parts[2].empty()) info.agent = std::string(parts[2]);
    return info;
}

std::vector<std::string> whereFromsFromData(std::string_view data) {
    std::vector<std::string> result;
    auto strings = Platform::PropertyList::stringArray(data);
    if (!strings) return result;
    for (auto& s : *strings) {
        if (!s.empty()) result.push_back(std::move(s));
    }
    return result;
}

std::vector<std::string> whereFroms(const FileURL& url, const Access& attributes) {
    auto data = attributes.get(url.path(), whereFromAttribute);
    if (!data) return {};
    return whereFromsFromData(*data);
}

std::optional<QuarantineInfo> read(const FileURL& url, const Access& attributes) {
    const auto text = [&](std::string_view name) -> std::optional<std::string> {
        auto value = attributes.get(url.path(), name);
        if (!value || !Platform::Unicode::isValidUTF8(*value)) return std::nullopt;
        return value;
    };
    std::optional<QuarantineInfo> info;
    if (auto quarantine = text(quarantineAttribute)) info = parse(*quarantine);
    auto origin = text(originAttribute);
    if (!info && !origin) return std::nullopt;
    if (!info) info.emplace();
    if (origin && !origin->empty()) info->whereFrom.push_back(std::move(*origin));
    if (auto referrer = text(referrerAttribute); referrer && !referrer->empty()) {
        info->whereFrom.push_back(std::move(*referrer));
    }
    for (auto& source : whereFroms(url, attributes)) info->whereFrom.push_back(std::move(source));
    return info;
}

std::vector<FileURL> flagged(const std::vector<FileURL>& urls, Recursion recursion, const Access& attributes) {
    std::vector<FileURL> result;
    for (const auto& url : urls) {
        if (isMarked(url.path(), attributes)) result.push_back(url);
        if (recursion == Recursion::itemsOnly) continue;
        if (!isOwnFolder(url)) continue;
        walk(url, [&](const FileURL& item) {
            if (isMarked(item.path(), attributes)) result.push_back(item);
        });
    }
    return result;
}

std::vector<QuarantineRecord> remove(const std::vector<FileURL>& from, Recursion recursion, const Access& attributes) {
    std::vector<QuarantineRecord> records;
    for (const auto& url : flagged(from, recursion, attributes)) {
        // What is there by now: an item no longer marked is passed over.
        QuarantineRecord record(url.path(), {});
        for (std::string_view name : removedAttributes) {
            if (auto value = attributes.get(url.path(), name)) record.attributes.push_back({std::string(name), *value});
        }
        if (!marks(record)) continue;
        for (std::size_t i = 0; i < record.attributes.size(); ++i) {
            if (int error = attributes.remove(url.path(), record.attributes[i].name); error != 0) {
                std::string reason = Platform::ExtendedAttributes::errorText(error);
                std::string text = "Couldn't unblock “" + url.lastPathComponent() + "”: " + reason + ".";
                // Everything removed so far goes back, this item's first
                // attributes too; every item that could not be blocked again
                // stays unblocked and is named, not only the one that
                // stopped the batch.
                record.attributes.resize(i);
                if (!record.attributes.empty()) records.push_back(std::move(record));
                for (const auto& problem : restore(records, attributes)) text += " " + problem;
                throw FileOpError::failed(text);
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::string> restore(const std::vector<QuarantineRecord>& records, const Access& attributes) {
    std::vector<std::string> problems;
    for (const auto& record : records) {
        // Every attribute is tried; the first failure is the one reported.
        int firstError = 0;
        for (const auto& attribute : record.attributes) {
            int error = attributes.set(record.path, attribute.name, attribute.value);
            if (firstError == 0) firstError = error;
        }
        if (firstError != 0) {
            problems.push_back("Couldn't block “" + lastComponent(record.path) +
                               "” again: " + Platform::ExtendedAttributes::errorText(firstError) + ".");
        }
    }
    return problems;
}

void set(std::string_view text, const FileURL& url, const Access& attributes) {
    if (int error = attributes.set(url.path(), quarantineAttribute, text); error != 0) {
        throw FileOpError::failed(Platform::ExtendedAttributes::errorText(error));
    }
}

}  // namespace MarrowfenKit::Quarantine
