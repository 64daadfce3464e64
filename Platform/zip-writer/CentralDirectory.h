#pragma once
// The central directory of an archive whose entries are being written:
// what each entry's central header will say, kept until the archive's end
// and nothing more.
//
// The names are kept as their bytes, one after the other in large pieces;
// beside them a fixed record per entry (about 56 bytes) holds the rest:
// where its local header starts, its sizes, CRC-32 and method, its mode,
// owner and times, and whether its local header keeps its sizes in a Zip64
// field. Both grow piece by piece and never move, so adding an entry never
// copies those before it, and an archive of many entries costs about its
// names and one record each.

#include "ZipLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::ZipWriter {

class CentralDirectory {
public:
    // Keeps what the central header of `entry` says (its name is copied; at
    // most 65,535 bytes); `sizes` is what its local header used.
    void add(const EntryRecord& entry, LocalSizes sizes);

    // The number of entries added.
    std::uint64_t entries() const { return entries_; }

    // Calls `visit(entry, sizes)` for each entry in the order added, with
    // the values given to add(); the entry's name is valid during the call.
    template <class Visit>
    void forEach(Visit&& visit) const;

    static constexpr std::size_t recordsPerPiece = 4096;
    static constexpr std::size_t namePieceSize = 256 * 1024;

private:
    struct Record {
        std::uint64_t localOffset;
        std::uint64_t size;
        std::uint64_t compressedSize;
        EntryAttributes attributes;
        std::uint32_t crc;
        std::uint16_t nameLength;
        std::uint8_t method;
        std::uint8_t zip64Sizes;  // the local header's sizes are in a Zip64 field
    };
    static_assert(sizeof(Record) == 56);

    // Where a name of `length` bytes goes after `used` bytes of a piece:
    // whether it still fits there, else it starts the next piece.
    static bool fits(std::size_t used, std::size_t length) { return used + length <= namePieceSize; }

    std::vector<std::unique_ptr<Record[]>> records_;
    std::vector<std::unique_ptr<char[]>> names_;
    std::size_t namesUsed_ = 0;  // bytes taken in the last piece of names
    std::uint64_t entries_ = 0;
};

template <class Visit>
void CentralDirectory::forEach(Visit&& visit) const {
    std::size_t namePiece = 0;
    std::size_t nameAt = 0;
    for (std::uint64_t i = 0; i < entries_; ++i) {
        const Record& record = records_[i / recordsPerPiece][i % recordsPerPiece];
        // The names lie in the order added, each in the piece it fit in.
        if (!fits(nameAt, record.nameLength)) {
            ++namePiece;
            nameAt = 0;
        }
        EntryRecord entry;
        entry.name = {names_[namePiece].get() + nameAt, record.nameLength};
        entry.method = static_cast<Method>(record.method);
        entry.crc = record.crc;
        entry.size = record.size;
        entry.compressedSize = record.compressedSize;
        entry.localOffset = record.localOffset;
        entry.attributes = record.attributes;
        nameAt += record.nameLength;
        visit(static_cast<const EntryRecord&>(entry), record.zip64Sizes ? LocalSizes::zip64 : LocalSizes::classic);
    }
}

}  // namespace Platform::ZipWriter
