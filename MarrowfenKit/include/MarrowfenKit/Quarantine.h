#pragma once
// The quarantine attribute that downloaded files carry: what it says, which
// items carry it, removing it with its exact bytes kept, and writing those
// bytes back.
//
// Attributes are read, removed and written on the item at the path itself,
// never through a symbolic link at its end (see Platform/ExtendedAttributes.h;
// on Linux a link never carries the attribute).
//
// Errors: remove and set throw FileOpError failed with the system's reason;
// reading never throws (an attribute that cannot be read counts as absent),
// and restore returns its problems.

#include "Platform/ExtendedAttributes.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// What an item's quarantine attribute says.
struct QuarantineInfo {
    std::string raw;                                   // the text exactly as read
    std::optional<std::string> agent;                  // the downloading application
    std::optional<std::chrono::sys_seconds> date;      // when the item was flagged
    std::vector<std::string> whereFrom;                // download sources

    friend bool operator==(const QuarantineInfo&, const QuarantineInfo&) = default;
};

// An item's path with the attribute bytes removed from it, kept for undo.
struct QuarantineRecord {
    std::string path;
    std::string value;  // the attribute's bytes exactly as read before removal

    QuarantineRecord(std::string path, std::string value) : path(std::move(path)), value(std::move(value)) {}
    friend bool operator==(const QuarantineRecord&, const QuarantineRecord&) = default;
};

namespace Quarantine {

using Platform::ExtendedAttributes::Access;

inline constexpr std::string_view attribute = "com.apple.quarantine";
inline constexpr std::string_view whereFromAttribute = "com.apple.metadata:kMDItemWhereFroms";

// The item's quarantine attribute, parsed, with its where-from list; nullopt
// when it has none or its value is not valid UTF-8.
std::optional<QuarantineInfo> read(const Platform::FileURL& url,
                                   const Access& attributes = Platform::ExtendedAttributes::system());

// Reads an attribute text "<flags>;<hex seconds since 1970>;<agent>;...".
// NULs, line feeds and spaces at both ends are ignored. Never fails: fields
// that are missing or do not parse are left absent.
QuarantineInfo parse(std::string_view text);

// The non-empty strings of the item's where-from list, in order; empty when
// the attribute is absent or is not a property list of strings only.
std::vector<std::string> whereFroms(const Platform::FileURL& url,
                                    const Access& attributes = Platform::ExtendedAttributes::system());
// The same, from the attribute's bytes.
std::vector<std::string> whereFromsFromData(std::string_view data);

// Whether a search looks into folders.
enum class Recursion { itemsOnly, intoFolders };

// The URLs that carry the attribute, in order; `intoFolders` follows each URL
// by its flagged descendants (a folder before its contents; links are tested
// themselves and never entered; unreadable folders are passed over).
std::vector<Platform::FileURL> flagged(const std::vector<Platform::FileURL>& urls, Recursion recursion,
                                       const Access& attributes = Platform::ExtendedAttributes::system());

// Removes the attribute from every flagged item and returns one record per
// item unblocked. When a removal fails, the attributes already removed are
// written back and FileOpError::failed "Couldn't unblock “<name>”: <reason>."
// is thrown.
std::vector<QuarantineRecord> remove(const std::vector<Platform::FileURL>& from, Recursion recursion,
                                     const Access& attributes = Platform::ExtendedAttributes::system());

// Writes every record's bytes back (creating or replacing the attribute);
// returns "Couldn't block “<name>” again: <reason>." per record that cannot
// be written, in order. Never throws.
std::vector<std::string> restore(const std::vector<QuarantineRecord>& records,
                                 const Access& attributes = Platform::ExtendedAttributes::system());

// Writes the text as the item's attribute; throws FileOpError::failed with
// the system's reason.
void set(std::string_view text, const Platform::FileURL& url,
         const Access& attributes = Platform::ExtendedAttributes::system());

}  // namespace Quarantine

}  // namespace MarrowfenKit
