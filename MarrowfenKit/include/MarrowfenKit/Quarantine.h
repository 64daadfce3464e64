#pragma once
// The mark that downloaded files carry: what it says, which items carry it,
// removing it with its exact bytes kept, and writing those bytes back.
//
// An item is marked as downloaded when it carries the freedesktop origin
// attribute "user.xdg.origin.url" (written by browsers and by wget and curl
// with --xattr), or the quarantine attribute of the platform the file was
// copied from with its attributes ("user.com.apple.quarantine"). A referrer
// ("user.xdg.referrer.url") alone does not mark an item; unblocking removes
// it with the mark.
//
// Attributes are read, removed and written on the item at the path itself,
// never through a symbolic link at its end (see Platform/ExtendedAttributes.h;
// on Linux a link never carries one).
//
// Errors: remove and set throw FileOpError failed with the system's reason;
// reading never throws (an attribute that cannot be read counts as absent),
// and restore returns its problems.

#include "Platform/ExtendedAttributes.h"
#include "Platform/FileURL.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// What an item's download mark says.
struct QuarantineInfo {
    std::string raw;                               // the quarantine attribute's text exactly as read;
                                                   // empty when only the origin marks the item
    std::optional<std::string> agent;              // the downloading application
    std::optional<std::chrono::sys_seconds> date;  // when the item was flagged
    std::vector<std::string> whereFrom;            // download sources

    friend bool operator==(const QuarantineInfo&, const QuarantineInfo&) = default;
};

// One attribute removed from an item: its name (as ExtendedAttributes names
// it) and its bytes exactly as read before removal.
struct RemovedAttribute {
    std::string name;
    std::string value;

    friend bool operator==(const RemovedAttribute&, const RemovedAttribute&) = default;
};

// An item's path with every attribute removed from it, kept for undo.
struct QuarantineRecord {
    std::string path;
    std::vector<RemovedAttribute> attributes;  // in the order they were removed

    QuarantineRecord(std::string path, std::vector<RemovedAttribute> attributes)
        : path(std::move(path)), attributes(std::move(attributes)) {}
    friend bool operator==(const QuarantineRecord&, const QuarantineRecord&) = default;
};

namespace Quarantine {

using Platform::ExtendedAttributes::Access;

// Where the item was downloaded from (user.xdg.origin.url); marks the item.
inline constexpr std::string_view originAttribute = "xdg.origin.url";
// The page that linked to the download (user.xdg.referrer.url).
inline constexpr std::string_view referrerAttribute = "xdg.referrer.url";
// The other platform's quarantine text "<flags>;<hex seconds>;<agent>;...";
// marks the item.
inline constexpr std::string_view quarantineAttribute = "com.apple.quarantine";
// The other platform's list of download sources (a property list); read only.
inline constexpr std::string_view whereFromAttribute = "com.apple.metadata:kMDItemWhereFroms";

// The attributes that unblocking removes, in the order they are removed
// and written back.
inline constexpr std::array<std::string_view, 3> removedAttributes = {originAttribute, referrerAttribute,
                                                                      quarantineAttribute};

// What the item's mark says: the quarantine attribute parsed (agent and
// date), and as sources the origin, the referrer and the where-from list, in
// that order (values that are empty or not valid UTF-8 are left out).
// nullopt when the item is not marked, or when neither its quarantine
// attribute nor its origin is valid UTF-8.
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

// The URLs that are marked (they carry the origin or the quarantine
// attribute), in order; `intoFolders` follows each URL
// by its flagged descendants (a folder before its contents; links are tested
// themselves and never entered; unreadable folders are passed over).
std::vector<Platform::FileURL> flagged(const std::vector<Platform::FileURL>& urls, Recursion recursion,
                                       const Access& attributes = Platform::ExtendedAttributes::system());

// Removes the origin, the referrer and the quarantine attribute, where
// present, from every marked item and returns one record per item
// unblocked. When a removal fails, every attribute already removed is
// written back and FileOpError::failed "Couldn't unblock “<name>”: <reason>."
// is thrown, followed by restore's problem for every item that stayed
// unblocked.
std::vector<QuarantineRecord> remove(const std::vector<Platform::FileURL>& from, Recursion recursion,
                                     const Access& attributes = Platform::ExtendedAttributes::system());

// Writes every record's attributes back byte for byte (creating or
// replacing them); returns "Couldn't block “<name>” again: <reason>." per
// record of which an attribute cannot be written (the first reason), in
// order. Never throws.
std::vector<std::string> restore(const std::vector<QuarantineRecord>& records,
                                 const Access& attributes = Platform::ExtendedAttributes::system());

// Writes the text as the item's quarantine attribute; throws
// FileOpError::failed with the system's reason.
void set(std::string_view text, const Platform::FileURL& url,
         const Access& attributes = Platform::ExtendedAttributes::system());

}  // namespace Quarantine

}  // namespace MarrowfenKit
