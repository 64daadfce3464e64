#include "MarrowfenKit/Quarantine.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/Ascii.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/ItemStatus.h"
#include "Platform/PropertyList.h"
#include "Platform/Unicode.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace MarrowfenKit::Quarantine {

using Platform::FileURL;

namespace {

// A quarantine value as stored: NULs, line feeds and spaces around it do not count.
std::string_view trimmed(std::string_view text) { return Platform::Ascii::trimmed(text, std::string_view("\0\n ", 3)); }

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
    auto value = attributes.get(url.path(), attribute);
    if (!value || !Platform::Unicode::isValidUTF8(*value)) return std::nullopt;
    QuarantineInfo info = parse(*value);
    info.whereFrom = whereFroms(url, attributes);
    return info;
}

std::vector<FileURL> flagged(const std::vector<FileURL>& urls, Recursion recursion, const Access& attributes) {
    std::vector<FileURL> result;
    auto carries = [&](const std::string& path) { return attributes.get(path, attribute).has_value(); };
    for (const auto& url : urls) {
        if (carries(url.path())) result.push_back(url);
        if (recursion == Recursion::itemsOnly) continue;
        if (!isOwnFolder(url)) continue;
        walk(url, [&](const FileURL& item) {
            if (carries(item.path())) result.push_back(item);
        });
    }
    return result;
}

std::vector<QuarantineRecord> remove(const std::vector<FileURL>& from, Recursion recursion, const Access& attributes) {
    std::vector<QuarantineRecord> records;
    for (const auto& url : flagged(from, recursion, attributes)) {
        auto value = attributes.get(url.path(), attribute);
        if (!value) continue;
        if (int error = attributes.remove(url.path(), attribute); error != 0) {
            std::string reason = Platform::ExtendedAttributes::errorText(error);
            std::string text = "Couldn't unblock “" + url.lastPathComponent() + "”: " + reason + ".";
            // Every item that could not be blocked again stays unblocked:
            // each is named, not only the one that stopped the batch.
            for (const auto& problem : restore(records, attributes)) text += " " + problem;
            throw FileOpError::failed(text);
        }
        records.emplace_back(url.path(), std::move(*value));
    }
    return records;
}

std::vector<std::string> restore(const std::vector<QuarantineRecord>& records, const Access& attributes) {
    std::vector<std::string> problems;
    for (const auto& record : records) {
        if (int error = attributes.set(record.path, attribute, record.value); error != 0) {
            problems.push_back("Couldn't block “" + lastComponent(record.path) + "” again: " +
                               Platform::ExtendedAttributes::errorText(error) + ".");
        }
    }
    return problems;
}

void set(std::string_view text, const FileURL& url, const Access& attributes) {
    if (int error = attributes.set(url.path(), attribute, text); error != 0) {
        throw FileOpError::failed(Platform::ExtendedAttributes::errorText(error));
    }
}

}  // namespace MarrowfenKit::Quarantine
