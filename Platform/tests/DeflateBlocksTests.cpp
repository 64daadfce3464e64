// The zip writer's walk over deflate blocks against zlib, which inflates the
// same streams and stops at each block boundary.

#include "DeflateBlocks.h"

#include <libdeflate.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using Platform::ZipWriter::findLastBlock;
using Platform::ZipWriter::LastBlock;

namespace {

using Bytes = std::vector<unsigned char>;

// Where zlib sees the last block start, and the bits left after the end.
std::optional<LastBlock> lastBlockByInflating(const Bytes& stream) {
    z_stream z{};
    // Window bits of -15 mean a raw deflate stream, with no zlib header or checksum around it.
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    // The inflated bytes are not looked at, so each round writes over the same 64 KiB.
    Bytes out(1 << 16);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    // The first block's header is at bit 0, before any boundary has been reported.
    std::size_t header = 0;
    std::optional<LastBlock> last;
    for (;;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // Z_BLOCK makes inflate return at block boundaries as well as when the output is full.
        // Damaged or cut input ends the loop here with nothing recorded.
        if (inflate(&z, Z_BLOCK) != Z_OK) break;
        // Without flag 128 the return was not at a boundary, for example because the output filled
        // up, so inflating goes on with an emptied buffer.
        if ((z.data_type & 128) == 0) continue;
        const std::size_t taken = stream.size() - z.avail_in;
        // The low three bits of data_type count the bits of the last byte taken that are not used
        // yet.
        const unsigned unused = static_cast<unsigned>(z.data_type) & 7;
        // Flag 64 says that the block just ended was the last one, so header still holds that
        // block's start. Input left over after it means the bytes are not one whole stream, and
        // the result stays empty.
        if (z.data_type & 64) {
            if (z.avail_in == 0) last = LastBlock{header, unused};
            break;
        }
        // The next block begins right after the bits used so far: with 10 bytes taken and 3 bits
        // unused, at bit 10 * 8 - 3 = 77.
        header = taken * 8 - unused;
    }
    inflateEnd(&z);
    return last;
}

// Feeds the input in parts of flushEvery bytes and ends each but the final one with a full flush,
// which closes the current block. A flushEvery above the input size gives a single call; for input
// that is not empty it must be above zero, or the loop would not advance.
Bytes zlibStream(const Bytes& input, int level, int strategy, std::size_t flushEvery) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // Leaves 64 bytes for each part on top of zlib's bound, since flushing adds output: 300000
    // bytes in parts of 40000 make 8 parts and 512 extra bytes. The one deflate call per part
    // relies on this room.
    Bytes out(deflateBound(&z, input.size()) + 64 * (input.size() / std::max<std::size_t>(flushEvery, 1) + 1));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    std::size_t done = 0;
    // The body runs once even for empty input, which still needs a final block.
    do {
        const std::size_t part = std::min(flushEvery, input.size() - done);
        z.next_in = const_cast<unsigned char*>(input.data() + done);
        z.avail_in = static_cast<uInt>(part);
        done += part;
        EXPECT_NE(deflate(&z, done == input.size() ? Z_FINISH : Z_FULL_FLUSH), Z_STREAM_ERROR);
    } while (done < input.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes libdeflateStream(const Bytes& input, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(compressor, input.size()));
    // The compressor gets the full bound to write into, and its return value then cuts the buffer
    // to the bytes written.
    out.resize(libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

Bytes text(std::size_t size, std::mt19937& random) {
    static const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta\n"};
    Bytes out;
    while (out.size() < size) {
        const std::string& word = words[random() % words.size()];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(' ');
    }
    // The last word may run past the requested size and is cut here.
    out.resize(size);
    return out;
}

Bytes noise(std::size_t size, std::mt19937& random) {
    Bytes out(size);
    for (auto& byte : out) byte = static_cast<unsigned char>(random());
    return out;
}

}  // namespace

// Stored, fixed and dynamic blocks, one or many, from both deflaters: the
// walk finds what inflating finds.
TEST(DeflateBlocks, TheLastBlockIsWhereInflatingFindsIt) {
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(5);
    Bytes mixed = noise(70000, random);
    const Bytes tail = text(200000, random);
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    const std::vector<std::pair<std::string, Bytes>> inputs = {
        {"empty", {}},
        {"one byte", {'a'}},
        {"text", text(300000, random)},
        {"noise", noise(100000, random)},
        {"noise then text", mixed},
    };
    for (const auto& [name, input] : inputs) {
        // Passing input.size() + 1 keeps the input in one part and is not zero even for the empty
        // input. Level 0 gives stored blocks and Z_FIXED fixed codes.
        const std::vector<std::pair<std::string, Bytes>> streams = {
            {"stored", zlibStream(input, 0, Z_DEFAULT_STRATEGY, input.size() + 1)},
            {"fixed", zlibStream(input, 6, Z_FIXED, input.size() + 1)},
            {"huffman only", zlibStream(input, 6, Z_HUFFMAN_ONLY, input.size() + 1)},
            {"zlib 9 flushed every 40000", zlibStream(input, 9, Z_DEFAULT_STRATEGY, 40000)},
            {"libdeflate 1", libdeflateStream(input, 1)},
            {"libdeflate 6", libdeflateStream(input, 6)},
            {"libdeflate 12", libdeflateStream(input, 12)},
        };
        for (const auto& [kind, stream] : streams) {
            const std::optional<LastBlock> expected = lastBlockByInflating(stream);
            ASSERT_TRUE(expected.has_value()) << name << ", " << kind;
            const std::optional<LastBlock> found = findLastBlock(stream.data(), stream.size());
            ASSERT_TRUE(found.has_value()) << name << ", " << kind;
            EXPECT_EQ(found->headerBit, expected->headerBit) << name << ", " << kind;
            EXPECT_EQ(found->unusedBits, expected->unusedBits) << name << ", " << kind;
        }
    }
}

// Bytes that are not one whole stream ending in their last byte are refused.
TEST(DeflateBlocks, WhatIsNotOneWholeStreamIsRefused) {
    std::mt19937 random(9);
    const Bytes stream = libdeflateStream(text(50000, random), 6);
    Bytes cut(stream.begin(), stream.end() - 3);
    Bytes longer = stream;
    longer.push_back(0);
    Bytes badType = stream;
    // Bit 0 marks the last block and bits 1 and 2 hold the type, so setting both type bits gives 3
    // whatever the type was.
    badType[0] |= 6;  // block type 3
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, Bytes>>{{"cut short", cut},
                                                                                {"a byte after the end", longer},
                                                                                {"a reserved block type", badType},
                                                                                {"nothing", {}}}) {
        EXPECT_FALSE(findLastBlock(bytes.data(), bytes.size()).has_value()) << name;
    }
}
