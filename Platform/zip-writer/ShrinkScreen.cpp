/*
 * Compares an entropy bound with the input size, first for the bytes coded as literals, then less
 * those found in repeats. The cheap byte count comes first, and the hash scan runs only if that
 * count leaves the answer open. The hash table is a member, so its storage is reused between
 * calls, and one object must not serve two threads at once.
 */
#include "ShrinkScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Platform::ZipWriter {

namespace {

constexpr std::size_t window = 32 * 1024;
constexpr unsigned hashBits = 14;

std::uint32_t load32(const unsigned char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool ShrinkScreen::cannotShrink(const unsigned char* data, std::size_t length) {
    if (length < shortest) return false;
    // Four tables of counts, so that consecutive bytes do not wait on one
    // another's increments.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < length; ++i) ++counts[0][data[i]];
    double bits = 0;
    const double total = static_cast<double>(length);
    for (unsigned value = 0; value < 256; ++value) {
        const double count = counts[0][value] + counts[1][value] + counts[2][value] + counts[3][value];
        // Skips absent values, as 0 times log2(0) is NaN and would spoil the sum.
        if (count > 0) bits -= count * std::log2(count / total);
    }
    // For 1024 bytes this is 1016, so nine repeated bytes already make the answer false.
    const double least = total - total / 128;
    const double literalBytes = bits / 8;
    if (literalBytes < least) return false;
    // Each repeated byte counted as free: more than any reference saves.
    return literalBytes - static_cast<double>(repeatedBytes(data, length)) >= least;
}

std::size_t ShrinkScreen::repeatedBytes(const unsigned char* data, std::size_t length) {
    const unsigned tableBits =
        std::min<unsigned>(hashBits, std::max<unsigned>(8, static_cast<unsigned>(std::ceil(std::log2(length)))));
    // Clears the last input's positions, which could lie past the end of this one.
    table_.assign(std::size_t{1} << tableBits, 0);
    std::size_t repeated = 0;
    std::size_t i = 0;
    while (i + 4 <= length) {
        const std::uint32_t value = load32(data + i);
        const std::uint32_t hash = (value * 2654435761u) >> (32 - tableBits);
        const std::uint32_t candidate = table_[hash];
        table_[hash] = static_cast<std::uint32_t>(i + 1);
        // Zero marks an empty slot, hence the plus one. Values are compared because different ones
        // can share a hash.
        if (candidate > 0 && i - (candidate - 1) <= window && load32(data + candidate - 1) == value) {
            const unsigned char* from = data + candidate - 1;
            // The run may overlap its source: in eight equal bytes, position 1 matches position 0
            // and covers seven.
            std::size_t run = 4;
            while (i + run < length && from[run] == data[i + run]) ++run;
            repeated += run;
            i += run;
            continue;
        }
        ++i;
    }
    return repeated;
}

}  // namespace Platform::ZipWriter
