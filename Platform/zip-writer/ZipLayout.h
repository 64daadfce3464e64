#pragma once
// The records of a zip archive: each entry's local header (before its data)
// and central header (in the directory at the end), and the end records.
//
// Every entry carries the extended timestamp (modification and access
// time) and the Unix owner, in both headers, and its Unix mode in the
// central one. Sizes, offsets and counts that do not fit the classic 32-bit
// (16-bit for counts) fields go into Zip64 fields, and only then. A name is
// stored as its bytes: flagged as UTF-8 when it is UTF-8 and not plain
// ASCII, unflagged otherwise.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::ZipWriter {

enum class Method : std::uint16_t { stored = 0, deflated = 8 };

// The item's own attributes that both headers hold, as they hold them.
struct EntryAttributes {
    std::uint32_t mode = 0;  // Unix type and permission bits
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t modified = 0;  // seconds since 1970, cut to 32 bits as the extended timestamp holds them
    std::uint32_t accessed = 0;
    std::uint32_t dosTime = 0;  // the modification time as the MS-DOS date (high half) and time (low half)

    friend bool operator==(const EntryAttributes&, const EntryAttributes&) = default;
};

// The attributes of an item with `mode`, owner `uid`:`gid`, modified and
// last read at the times given (seconds since 1970). The MS-DOS time is the
// local time in two-second steps, held to 1980 through 2107.
EntryAttributes entryAttributes(std::uint32_t mode, std::uint32_t uid, std::uint32_t gid, std::int64_t modified,
                                std::int64_t accessed);

// What an entry's headers say about it.
struct EntryRecord {
    std::string_view name;  // a folder's ends in "/"
    Method method = Method::stored;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;            // of the item's own bytes
    std::uint64_t compressedSize = 0;  // of the data in the archive
    std::uint64_t localOffset = 0;     // where the local header starts
    EntryAttributes attributes;
};

// Whether a local header keeps its sizes in a Zip64 field: for a file whose
// data may reach 4 GiB, known before the data is.
enum class LocalSizes { classic, zip64 };

// The largest size the classic fields hold: it and above go into Zip64.
inline constexpr std::uint64_t classicLimit = 0xFFFFFFFF;

// Appends the local header of `entry` to `out`. A header written before the
// data is known is written again over itself once it is: its length depends
// on the name and `sizes` only.
void appendLocalHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes);

// Appends the central header of `entry` to `out`. `sizes` is what its local
// header used.
void appendCentralHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes);

// Appends the end records of an archive of `entries` entries whose central
// directory of `centralSize` bytes starts at `centralOffset`.
void appendEnd(std::string& out, std::uint64_t entries, std::uint64_t centralOffset, std::uint64_t centralSize);

}  // namespace Platform::ZipWriter
