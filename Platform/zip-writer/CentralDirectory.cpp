/*
 * Keeps a fixed-size record per archive entry and packs the names end to end, both in pieces
 * allocated as needed, so growth copies no earlier record or name.
 */
#include "CentralDirectory.h"

#include <cstring>

namespace Platform::ZipWriter {

void CentralDirectory::add(const EntryRecord& entry, LocalSizes sizes) {
    if (entries_ % recordsPerPiece == 0) records_.emplace_back(new Record[recordsPerPiece]);
    const std::size_t length = entry.name.size();
    if (names_.empty() || !fits(namesUsed_, length)) {
        names_.emplace_back(new char[namePieceSize]);
        namesUsed_ = 0;
    }
    if (length > 0) std::memcpy(names_.back().get() + namesUsed_, entry.name.data(), length);
    namesUsed_ += length;
    // The record holds the name's length but not its place, which follows from the order of adding
    // and the same fits test. Sixteen bits hold lengths up to 65,535.
    records_.back()[entries_ % recordsPerPiece] = Record{entry.localOffset,
                                                         entry.size,
                                                         entry.compressedSize,
                                                         entry.attributes,
                                                         entry.crc,
                                                         static_cast<std::uint16_t>(length),
                                                         static_cast<std::uint8_t>(entry.method),
                                                         sizes == LocalSizes::zip64};
    ++entries_;
}

}  // namespace Platform::ZipWriter
