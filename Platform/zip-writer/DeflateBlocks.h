#pragma once
// Finding where the last block of a raw deflate stream starts, without
// inflating it: the walk reads each block's header and decodes its symbols
// to find its end, but writes no output and copies no match.
//
// The deflater needs the place to clear the last block's final mark, and the
// bits its end leaves unused in the last byte to continue the stream there.

#include <cstddef>
#include <optional>

namespace Platform::ZipWriter {

// Where a complete raw deflate stream ends.
struct LastBlock {
    std::size_t headerBit;  // the first bit of the last block's header (its final mark), from the start
    unsigned unusedBits;    // the bits after the stream's end in its last byte (0 to 7)
};

// The last block of the stream of `length` bytes at `data`, or nothing when
// the bytes are not one valid stream that ends in their last byte.
std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t length);

}  // namespace Platform::ZipWriter
