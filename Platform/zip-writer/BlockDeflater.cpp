#include "BlockDeflater.h"

#include "DeflateBlocks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace Platform::ZipWriter {

namespace {

constexpr std::size_t largestStored = 65535;
constexpr std::size_t storedHeader = 5;  // the block's header byte, LEN and NLEN
// The empty stored block that ends a continued piece: one byte more when the
// padding after the last block is too short for its three header bits.
constexpr std::size_t continuation = 5;

}  // namespace

BlockDeflater::BlockDeflater()
    : wholeFiles_(libdeflate_alloc_compressor(wholeFileLevel)), blocks_(libdeflate_alloc_compressor(blockLevel)) {
    if (wholeFiles_ == nullptr || blocks_ == nullptr) {
        libdeflate_free_compressor(wholeFiles_);
        libdeflate_free_compressor(blocks_);
        throw std::bad_alloc();
    }
}

BlockDeflater::~BlockDeflater() {
    libdeflate_free_compressor(wholeFiles_);
    libdeflate_free_compressor(blocks_);
}

std::size_t BlockDeflater::deflate(const unsigned char* input, std::size_t length, Piece piece, StreamEnd end,
                                   unsigned char* out) {
    // Room for less than the input (and the continuation): libdeflate gives
    // up with 0 when its stream does not fit.
    const std::size_t reserve = end == StreamEnd::continues ? continuation : 0;
    if (length <= reserve + 1) return 0;
    const std::size_t deflated = libdeflate_deflate_compress(piece == Piece::wholeFile ? wholeFiles_ : blocks_, input,
                                                             length, out, length - 1 - reserve);
    if (deflated == 0 || end == StreamEnd::finishes) return deflated;
    return continuable(out, deflated);
}

std::size_t BlockDeflater::continuable(unsigned char* data, std::size_t length) {
    const std::optional<LastBlock> last = findLastBlock(data, length);
    if (!last) return 0;
    const std::size_t headerByte = last->headerBit / 8;
    const unsigned headerBit = last->headerBit % 8;
    const unsigned unused = last->unusedBits;
    if (((data[headerByte] >> headerBit) & 1) == 0) return 0;
    data[headerByte] &= static_cast<unsigned char>(~(1u << headerBit));
    // The padding after the last block becomes the empty stored block's
    // header, which is all zero bits; when fewer than three are left, a
    // zero byte holds the rest. The block then starts at the next byte
    // boundary with LEN 0 and NLEN 0xFFFF.
    if (unused > 0) data[length - 1] &= static_cast<unsigned char>((1u << (8 - unused)) - 1);
    if (unused < 3) data[length++] = 0;
    static constexpr unsigned char emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(data + length, emptyStored, sizeof emptyStored);
    return length + sizeof emptyStored;
}

std::size_t BlockDeflater::storedLength(std::size_t length) {
    const std::size_t blocks = std::max<std::size_t>(1, (length + largestStored - 1) / largestStored);
    return length + blocks * storedHeader;
}

std::size_t BlockDeflater::store(const unsigned char* input, std::size_t length, StreamEnd end, unsigned char* out) {
    std::size_t written = 0;
    std::size_t done = 0;
    do {
        const std::size_t part = std::min(largestStored, length - done);
        const bool final = end == StreamEnd::finishes && done + part == length;
        out[written++] = final ? 1 : 0;  // the final mark, then type 00: stored
        out[written++] = static_cast<unsigned char>(part);
        out[written++] = static_cast<unsigned char>(part >> 8);
        out[written++] = static_cast<unsigned char>(~part);
        out[written++] = static_cast<unsigned char>(~part >> 8);
        if (part > 0) std::memcpy(out + written, input + done, part);
        written += part;
        done += part;
    } while (done < length);
    return written;
}

}  // namespace Platform::ZipWriter
