// The zip writer's central directory: what it keeps of each entry comes
// back whole, and the central headers made from it carry Zip64 fields where
// a size or an offset reaches the classic fields' limit, and only there.

#include "CentralDirectory.h"
#include "ZipLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Platform::ZipWriter;

namespace {

std::uint64_t little(const std::string& bytes, std::size_t at, std::size_t length) {
    std::uint64_t value = 0;
    for (std::size_t i = length; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The fields of one central header that Zip64 changes.
struct CentralFields {
    std::uint64_t versionNeeded, compressedSize, size, localOffset;
    std::vector<std::uint64_t> zip64Values;  // the Zip64 field's values, in order; empty without one
};

CentralFields parseCentral(const std::string& header) {
    EXPECT_EQ(little(header, 0, 4), 0x02014b50u);
    CentralFields fields{little(header, 6, 2), little(header, 20, 4), little(header, 24, 4), little(header, 42, 4), {}};
    const std::size_t nameLength = little(header, 28, 2);
    const std::size_t extraLength = little(header, 30, 2);
    EXPECT_EQ(header.size(), 46 + nameLength + extraLength);
    for (std::size_t at = 46 + nameLength; at + 4 <= 46 + nameLength + extraLength;) {
        const std::uint64_t id = little(header, at, 2);
        const std::size_t length = little(header, at + 2, 2);
        if (id == 0x0001) {
            for (std::size_t v = 0; v < length; v += 8) fields.zip64Values.push_back(little(header, at + 4 + v, 8));
        }
        at += 4 + length;
    }
    return fields;
}

}  // namespace

TEST(ZipCentralDirectory, EveryFieldComesBackAcrossPiecesOfRecordsAndNames) {
    // More entries than a piece of records holds, and names of up to the
    // longest a zip allows, so that names start new pieces; an empty name
    // too.
    CentralDirectory directory;
    std::vector<std::string> names;
    std::vector<EntryRecord> added;
    std::vector<LocalSizes> sizes;
    const std::size_t count = CentralDirectory::recordsPerPiece + 10;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = i % 1000 == 7 ? std::string(0xFFFF, static_cast<char>('a' + i % 26))
                           : i == 3      ? std::string()
                                         : "folder " + std::to_string(i / 10) + "/caf\xC3\xA9 " + std::to_string(i);
        names.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < count; ++i) {
        EntryRecord record;
        record.name = names[i];
        record.method = i % 2 ? Method::deflated : Method::stored;
        record.crc = static_cast<std::uint32_t>(0x9E3779B9u * (i + 1));
        record.size = (std::uint64_t{1} << (i % 40)) + i;
        record.compressedSize = record.size / 3 + i;
        record.localOffset = std::uint64_t{0x1234567} * i;
        record.attributes = {
            static_cast<std::uint32_t>(0100644 + i % 8),      static_cast<std::uint32_t>(1000 + i),
            static_cast<std::uint32_t>(0xFFFFFFF0u + i % 16), static_cast<std::uint32_t>(1700000000u + i),
            static_cast<std::uint32_t>(0xFFFFFFFFu - i),      static_cast<std::uint32_t>(0x5A8B6C3Du ^ i)};
        added.push_back(record);
        sizes.push_back(i % 3 == 0 ? LocalSizes::zip64 : LocalSizes::classic);
        directory.add(record, sizes.back());
    }
    EXPECT_EQ(directory.entries(), count);
    std::size_t i = 0;
    directory.forEach([&](const EntryRecord& record, LocalSizes localSizes) {
        ASSERT_LT(i, count);
        const EntryRecord& expected = added[i];
        EXPECT_EQ(record.name, names[i]) << i;
        EXPECT_EQ(record.method, expected.method) << i;
        EXPECT_EQ(record.crc, expected.crc) << i;
        EXPECT_EQ(record.size, expected.size) << i;
        EXPECT_EQ(record.compressedSize, expected.compressedSize) << i;
        EXPECT_EQ(record.localOffset, expected.localOffset) << i;
        EXPECT_EQ(record.attributes, expected.attributes) << i;
        EXPECT_EQ(localSizes, sizes[i]) << i;
        ++i;
    });
    EXPECT_EQ(i, count);
}

TEST(ZipCentralDirectory, CentralHeadersUseZip64ForWhatReachesTheClassicLimit) {
    const std::uint64_t limit = classicLimit;  // 0xFFFFFFFF and above go into Zip64
    struct Case {
        std::uint64_t size, compressedSize, localOffset;
        LocalSizes local;
        std::uint64_t versionNeeded;
        std::vector<std::uint64_t> zip64Values;  // size, compressed size, offset: those that do not fit
    };
    const Case cases[] = {
        {limit - 1, limit - 1, limit - 1, LocalSizes::classic, 20, {}},
        {limit, 5, 7, LocalSizes::classic, 45, {limit}},
        {5, limit, 7, LocalSizes::classic, 45, {limit}},
        {5, 7, limit, LocalSizes::classic, 45, {limit}},
        {limit + 9, limit + 8, std::uint64_t{1} << 40, LocalSizes::zip64, 45, {limit + 9, limit + 8, 1ull << 40}},
        {limit + 9, 100, limit - 1, LocalSizes::zip64, 45, {limit + 9}},
        // A local header that kept its sizes in Zip64 for a file that
        // shrank below the limit: the central header needs none itself.
        {limit - 5, 100, 0, LocalSizes::zip64, 45, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.compressedSize) + " " +
                     std::to_string(c.localOffset));
        CentralDirectory directory;
        EntryRecord record;
        record.name = "big.bin";
        record.method = Method::deflated;
        record.size = c.size;
        record.compressedSize = c.compressedSize;
        record.localOffset = c.localOffset;
        directory.add(record, c.local);
        std::string header;
        directory.forEach([&](const EntryRecord& kept, LocalSizes sizes) { appendCentralHeader(header, kept, sizes); });
        const CentralFields fields = parseCentral(header);
        EXPECT_EQ(fields.versionNeeded, c.versionNeeded);
        EXPECT_EQ(fields.size, std::min(c.size, limit));
        EXPECT_EQ(fields.compressedSize, std::min(c.compressedSize, limit));
        EXPECT_EQ(fields.localOffset, std::min(c.localOffset, limit));
        EXPECT_EQ(fields.zip64Values, c.zip64Values);
    }
}

TEST(ZipCentralDirectory, MsDosTimesHoldToTheYearsTheFieldsCanSay) {
    // Before 1980 and after 2107 (in any time zone) the field holds its
    // first and last moment.
    EXPECT_EQ(entryAttributes(0, 0, 0, 0, 0).dosTime, (1u << 5 | 1u) << 16);
    EXPECT_EQ(entryAttributes(0, 0, 0, std::int64_t{5'000'000'000}, 0).dosTime,
              (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
    // The extended timestamp keeps the low 32 bits of each time.
    const EntryAttributes far = entryAttributes(0, 0, 0, std::int64_t{5'000'000'000}, -1);
    EXPECT_EQ(far.modified, static_cast<std::uint32_t>(5'000'000'000));
    EXPECT_EQ(far.accessed, 0xFFFFFFFFu);
}
