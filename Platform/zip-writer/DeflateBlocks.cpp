/*
 * Walks a raw deflate stream block by block to find the bit where its last block starts.
 * findLastBlock reads each header through one BitReader, then either jumps over a stored block's
 * bytes or builds the two prefix codes and lets skipSymbols decode up to the end-of-block symbol.
 * All steps share the reader's position, so each must consume exactly the bits of its part for the
 * next to begin in the right place. Reading past the end yields zeros instead of failing at once,
 * so the walk asks overrun() before it accepts a result.
 */
#include "DeflateBlocks.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <endian.h>
#include <vector>

namespace Platform::ZipWriter {

namespace {

constexpr unsigned maxCodeLength = 15;
constexpr unsigned litLenSymbols = 288, distanceSymbols = 32;

// Extra bits after the length symbols 257 to 285 and the distance symbols 0 to 29.
constexpr std::array<std::uint8_t, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths' code lengths.
constexpr std::array<std::uint8_t, 19> codeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits in the stream's order (least significant first); reading past the end
// gives zero bits and is told by overrun().
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t length) : next_(data), end_(data + length) {}

    std::uint32_t peek(unsigned count) {
        refill();
        return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
    }
    // At most held_ bits may be skipped, so a peek comes first: it leaves at least 56, enough for
    // a code of up to 15 bits and the extra bits after it (at most 13). A count of 64 is handled
    // apart because shifting a 64-bit value by 64 is undefined.
    void skip(unsigned count) {
        bits_ = count < 64 ? bits_ >> count : 0;
        held_ -= count;
        position_ += count;
    }
    std::uint32_t take(unsigned count) {
        const std::uint32_t value = peek(count);
        skip(count);
        return value;
    }
    void skipToByte() { skip((8 - position_ % 8) % 8); }
    // Skips `bytes` whole bytes at a byte boundary.
    void skipBytes(std::size_t bytes) {
        const std::size_t held = held_ / 8;
        if (bytes <= held) {
            skip(static_cast<unsigned>(bytes * 8));
            return;
        }
        // With 40 bits held and 100 bytes to skip, 5 bytes are already in bits_, so next_ moves on
        // by 95. position_ advances by the full 100 even when next_ stops at end_, which is how
        // overrun() learns of a stored block cut short.
        position_ += bytes * 8;
        const std::size_t rest = bytes - held;
        bits_ = 0;
        held_ = 0;
        next_ = static_cast<std::size_t>(end_ - next_) >= rest ? next_ + rest : end_;
    }

    std::uint64_t position() const { return position_; }
    bool overrun(std::size_t length) const { return position_ > std::uint64_t{length} * 8; }

private:
    void refill() {
        if (held_ > 56) return;
        if (end_ - next_ >= 8) {
            // Whole bytes of one unaligned load, as many as there is room for.
            std::uint64_t word;
            std::memcpy(&word, next_, sizeof word);
            word = le64toh(word);
            // The load may also set bits above the held_ count. The next load starts at the byte
            // they came from and ORs in the same values, so nothing changes. With 10 bits held,
            // (63 - 10) / 8 = 6 bytes are counted and held_ becomes 58.
            bits_ |= word << held_;
            const unsigned bytes = (63 - held_) / 8;
            next_ += bytes;
            held_ += bytes * 8;
            return;
        }
        while (held_ <= 56) {
            if (next_ != end_) bits_ |= std::uint64_t{*next_++} << held_;
            held_ += 8;  // zeros past the end
        }
    }

    const unsigned char* next_;
    const unsigned char* end_;
    std::uint64_t bits_ = 0;
    unsigned held_ = 0;
    std::uint64_t position_ = 0;
};

// A canonical prefix code as a table indexed by the next `width` bits of the
// stream: each entry the symbol and its code's length (0: no code).
class PrefixCode {
public:
    // Builds the code of `lengths[0..count)`; false when the lengths do not
    // make a prefix code (over-subscribed).
    bool build(const std::uint8_t* lengths, unsigned count) {
        std::array<unsigned, maxCodeLength + 1> perLength{};
        width_ = 1;
        for (unsigned s = 0; s < count; ++s) {
            ++perLength[lengths[s]];
            if (lengths[s] > width_) width_ = lengths[s];
        }
        perLength[0] = 0;
        std::array<unsigned, maxCodeLength + 2> nextCode{};
        int left = 1;
        // left counts the codes still free at each length; below zero there are too many. Codes
        // left over are accepted and their table entries stay 0. Lengths 1, 2, 2 give left 1, then
        // 0, with first codes 0 for length 1 and (0 + 1) << 1 = 2 for length 2.
        for (unsigned length = 1; length <= maxCodeLength; ++length) {
            left = left * 2 - static_cast<int>(perLength[length]);
            if (left < 0) return false;
            nextCode[length + 1] = (nextCode[length] + perLength[length]) << 1;
        }
        table_.assign(std::size_t{1} << width_, 0);
        for (unsigned s = 0; s < count; ++s) {
            const unsigned length = lengths[s];
            if (length == 0) continue;
            const unsigned code = nextCode[length]++;
            unsigned reversed = 0;
            // The stream gives a code's first bit first and peek() returns that bit lowest, so the
            // index is the code reversed. Code 10 becomes 01; in a table of width 3 it fills
            // entries 1 and 5, whatever bit follows.
            for (unsigned bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1) << (length - 1 - bit);
            // The length is at least 1 here, so even symbol 0 gets a nonzero entry and 0 can mean
            // no code.
            const auto entry = static_cast<std::uint16_t>((s << 4) | length);
            for (std::size_t i = reversed; i < table_.size(); i += std::size_t{1} << length) table_[i] = entry;
        }
        return true;
    }

    // The next symbol, or -1 where the stream holds no code of this one.
    int decode(BitReader& in) const {
        const std::uint16_t entry = table_[in.peek(width_)];
        if (entry == 0) return -1;
        in.skip(entry & 15);
        return entry >> 4;
    }

private:
    unsigned width_ = 1;
    std::vector<std::uint16_t> table_;
};

// Symbols 286 and 287 must be counted although no block may use them, since the 9-bit codes start
// after all the 8-bit ones. skipSymbols refuses them, like distances 30 and 31.
bool fixedCodes(PrefixCode& litLen, PrefixCode& distance) {
    std::array<std::uint8_t, litLenSymbols> lengths{};
    for (unsigned s = 0; s < litLenSymbols; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<std::uint8_t, distanceSymbols> distances{};
    distances.fill(5);
    return litLen.build(lengths.data(), litLenSymbols) && distance.build(distances.data(), distanceSymbols);
}

bool dynamicCodes(BitReader& in, PrefixCode& litLen, PrefixCode& distance) {
    const unsigned litLenCount = in.take(5) + 257;
    const unsigned distanceCount = in.take(5) + 1;
    const unsigned codeLengthCount = in.take(4) + 4;
    if (litLenCount > 286 || distanceCount > 30) return false;
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[codeLengthOrder[i]] = static_cast<std::uint8_t>(in.take(3));
    PrefixCode codeLengths;
    if (!codeLengths.build(codeLengthLengths.data(), 19)) return false;

    // One array for both codes, because a repeat may run from the literal/length part into the
    // distance part.
    std::array<std::uint8_t, litLenSymbols + distanceSymbols> lengths{};
    const unsigned total = litLenCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        const int symbol = codeLengths.decode(in);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + in.take(2);
        } else if (symbol == 17) {
            repeat = 3 + in.take(3);
        } else {
            repeat = 11 + in.take(7);
        }
        if (i + repeat > total) return false;
        while (repeat-- > 0) lengths[i++] = value;
    }
    if (lengths[256] == 0) return false;  // no end of block
    return litLen.build(lengths.data(), litLenCount) && distance.build(lengths.data() + litLenCount, distanceCount);
}

// Decodes the symbols of a block up to its end; false when they are not valid.
bool skipSymbols(BitReader& in, const PrefixCode& litLen, const PrefixCode& distance, std::size_t length) {
    // Each symbol takes at least one bit, so the overrun check ends the loop even if the zeros
    // past the end keep decoding as symbols.
    for (;;) {
        const int symbol = litLen.decode(in);
        if (symbol < 0 || in.overrun(length)) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        if (symbol > 285) return false;
        in.skip(lengthExtra[symbol - 257]);
        const int distanceSymbol = distance.decode(in);
        if (distanceSymbol < 0 || distanceSymbol > 29) return false;
        in.skip(distanceExtra[distanceSymbol]);
    }
}

}  // namespace

std::optional<LastBlock> findLastBlock(const unsigned char* data, std::size_t length) {
    BitReader in(data, length);
    PrefixCode litLen, distance;
    for (;;) {
        const std::uint64_t header = in.position();
        const bool final = in.take(1) == 1;
        switch (in.take(2)) {
        case 0: {
            in.skipToByte();
            const std::uint32_t size = in.take(16);
            // A size of 5 must be followed by 0xFFFA. Empty input fails here too: its zeros give
            // size 0 with complement 0.
            if ((in.take(16) ^ 0xFFFF) != size) return std::nullopt;
            in.skipBytes(size);
            break;
        }
        case 1:
            if (!fixedCodes(litLen, distance) || !skipSymbols(in, litLen, distance, length)) return std::nullopt;
            break;
        case 2:
            if (!dynamicCodes(in, litLen, distance) || !skipSymbols(in, litLen, distance, length)) return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
        if (in.overrun(length)) return std::nullopt;
        if (final) {
            // The stream must end in the last byte.
            if ((in.position() + 7) / 8 != length) return std::nullopt;
            // A stream ending at bit 83 fills (83 + 7) / 8 = 11 bytes and leaves (8 - 3) % 8 = 5
            // bits; the outer % 8 makes a byte-aligned end give 0, not 8.
            return LastBlock{static_cast<std::size_t>(header), static_cast<unsigned>((8 - in.position() % 8) % 8)};
        }
    }
}

}  // namespace Platform::ZipWriter
