#pragma once
// Telling cheaply that bytes will not shrink when deflated, so that data
// that is already compressed (photos, archives, random bytes) is stored
// without being deflated for nothing.
//
// Deflate saves space in two ways only: literals coded in fewer than eight
// bits where some byte values are more frequent than others, and repeats
// within the last 32 KiB coded as references. The screen counts the byte
// values (no prefix code of the literals can be shorter than their order-0
// entropy) and looks for repeats of four bytes or more with a hash table;
// when the two together leave no room for saving more than a fraction of a
// percent, the bytes will not shrink. Anything else is left to the deflater.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::ZipWriter {

class ShrinkScreen {
public:
    // Whether deflating `length` bytes at `data` cannot save more than one
    // byte in 128. Short inputs are never judged: deflating them is cheap.
    bool cannotShrink(const unsigned char* data, std::size_t length);

    static constexpr std::size_t shortest = 1024;

private:
    // Bytes covered by repeats (four bytes or more, 32 KiB back at most).
    std::size_t repeatedBytes(const unsigned char* data, std::size_t length);

    std::vector<std::uint32_t> table_;  // the last position of each hash, plus one
};

}  // namespace Platform::ZipWriter
