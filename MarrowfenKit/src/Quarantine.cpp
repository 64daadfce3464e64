#include "MarrowfenKit/Quarantine.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/Ascii.h"
#include "Platform/PropertyList.h"
#include "Platform/Unicode.h"

#include <cstdint>
#include <filesystem>
#include <limits>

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
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
        value = (value << 4) | digit;
    }
    return value;
}

// Visits everything below `folder`, a folder before its contents. Links are
// visited but never entered; folders that cannot be read are passed over.
template <class Visit>
void walk(const std::filesystem::path& folder, const Visit& visit) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    if (error) return;
    for (; it != end; it.increment(error)) {
        if (error) return;
        const std::filesystem::path& path = it->path();
        visit(path);
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == std::filesystem::file_type::directory) walk(path, visit);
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

std::vector<FileURL> flagged(const std::vector<FileURL>& urls, bool recursive, const Access& attributes) {
    std::vector<FileURL> result;
    auto carries = [&](const std::string& path) { return attributes.get(path, attribute).has_value(); };
    for (const auto& url : urls) {
        if (carries(url.path())) result.push_back(url);
        if (!recursive) continue;
        std::error_code error;
        if (std::filesystem::symlink_status(url.path(), error).type() != std::filesystem::file_type::directory) {
            continue;
        }
        walk(url.path(), [&](const std::filesystem::path& path) {
            if (carries(path.native())) result.push_back(FileURL(path.native()));
        });
    }
    return result;
}

std::vector<QuarantineRecord> remove(const std::vector<FileURL>& from, bool recursive, const Access& attributes) {
    std::vector<QuarantineRecord> records;
    for (const auto& url : flagged(from, recursive, attributes)) {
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
