/*
 * Builds the header and end records of a zip archive as bytes appended to a string; it opens no
 * file and sees no entry data. Each append function first works out the full length of its output,
 * grows the string once through a Fields cursor, then fills that room front to back, so the
 * computed length and the puts must agree byte for byte. entryAttributes prepares times and owner
 * beforehand, which lets both headers of an entry repeat the same values. The end records belong
 * directly after the last central header.
 */
#include "ZipLayout.h"

#include "Platform/Unicode.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace Platform::ZipWriter {

namespace {

// The Unix half matters to readers: it tells them to take the high 16 bits of the external
// attributes as a Unix mode.
constexpr std::uint16_t unixMadeBy = (3 << 8) | 63;  // Unix, by a writer of format 6.3
constexpr std::uint16_t utf8Name = 1 << 11;
constexpr std::uint16_t zip64Field = 0x0001, timestampField = 0x5455, ownerField = 0x7875;

// Little-endian fields written into room made for a whole record at once.
class Fields {
public:
    // Makes room for `length` bytes at the end of `out`.
    Fields(std::string& out, std::size_t length) : at_(nullptr) {
        const std::size_t start = out.size();
        out.resize(start + length);
        // Taken after the resize, which may move the buffer. The cursor holds until `out` is next
        // resized, and a name being written must not view `out` itself.
        at_ = out.data() + start;
    }

    // Nothing checks the end of the room; higher bits are dropped.
    void put8(std::uint64_t value) { *at_++ = static_cast<char>(value & 0xFF); }
    void put16(std::uint64_t value) {
        put8(value);
        put8(value >> 8);
    }
    void put32(std::uint64_t value) {
        put16(value & 0xFFFF);
        put16((value >> 16) & 0xFFFF);
    }
    void put64(std::uint64_t value) {
        put32(value & 0xFFFFFFFF);
        put32(value >> 32);
    }
    // A 32-bit field, or the mark that its value is in the Zip64 field.
    void put32OrMark(std::uint64_t value, bool marked) { put32(marked ? classicLimit : value); }
    void putBytes(std::string_view bytes) {
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }

private:
    char* at_;
};

bool isAscii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::uint16_t flags(const EntryRecord& entry) {
    // The bytes C3 A9 set the flag; a lone E9 is not valid UTF-8 and leaves it clear.
    return !isAscii(entry.name) && Unicode::isValidUTF8(entry.name) ? utf8Name : 0;
}

std::uint16_t versionNeeded(const EntryRecord& entry, bool zip64) {
    if (zip64) return 45;
    const bool folder = !entry.name.empty() && entry.name.back() == '/';
    return entry.method == Method::deflated || folder ? 20 : 10;
}

// The extended timestamp (modification and access time) and the Unix owner.
constexpr std::size_t unixFieldsLength = 4 + 9 + 4 + 11;
// Must write exactly unixFieldsLength bytes: each field is a 4-byte head plus the length it
// states, 9 = 1 + 4 + 4 and 11 = 1 + 1 + 4 + 1 + 4.
void putUnixFields(Fields& out, const EntryAttributes& attributes) {
    out.put16(timestampField);
    out.put16(9);
    out.put8(0x03);  // both times follow
    out.put32(attributes.modified);
    out.put32(attributes.accessed);
    out.put16(ownerField);
    out.put16(11);
    out.put8(1);  // version
    out.put8(4);
    out.put32(attributes.uid);
    out.put8(4);
    out.put32(attributes.gid);
}

// The MS-DOS date and time fields of `time`: local time in two-second
// steps, from 1980 to the end of 2107.
std::uint32_t dosTime(std::time_t time) {
    struct tm local {};
    // tm_year counts from 1900, so 80 is 1980. A time that localtime_r cannot convert also gets
    // the earliest date.
    if (::localtime_r(&time, &local) == nullptr || local.tm_year < 80) {
        return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00
    }
    if (local.tm_year > 207) {
        return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);  // 2107-12-31 23:59:58
    }
    // The date packs 7 bits of year, 4 of month and 5 of day. 2024-03-15 gives 44, 3, 15, or
    // 0x586F; 13:45:31 gives 13, 45, 15, or 0x6DAF, and reads back as 13:45:30.
    const auto date =
        static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto clock = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return date << 16 | clock;
}

}  // namespace

EntryAttributes entryAttributes(std::uint32_t mode, std::uint32_t uid, std::uint32_t gid, std::int64_t modified,
                                std::int64_t accessed) {
    // The casts to 32 bits wrap modulo 2^32, while the MS-DOS time is worked out from the uncut
    // value.
    return {mode,
            uid,
            gid,
            static_cast<std::uint32_t>(modified),
            static_cast<std::uint32_t>(accessed),
            dosTime(static_cast<std::time_t>(modified))};
}

void appendLocalHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes) {
    const bool zip64 = sizes == LocalSizes::zip64;
    // Depends on `sizes`, not on the values: a 5-byte name takes 30 + 5 + 28 = 63 bytes, or 83
    // with Zip64, even for a tiny file.
    const std::size_t extra = (zip64 ? 4 + 16 : 0) + unixFieldsLength;
    Fields fields(out, 30 + entry.name.size() + extra);
    fields.put32(0x04034b50);
    fields.put16(versionNeeded(entry, zip64));
    fields.put16(flags(entry));
    fields.put16(static_cast<std::uint16_t>(entry.method));
    fields.put32(entry.attributes.dosTime);
    fields.put32(entry.crc);
    fields.put32OrMark(entry.compressedSize, zip64);
    fields.put32OrMark(entry.size, zip64);
    fields.put16(entry.name.size());
    fields.put16(extra);
    fields.putBytes(entry.name);
    if (zip64) {
        // In a local header the field holds both sizes.
        fields.put16(zip64Field);
        fields.put16(16);
        // Uncompressed size first, the reverse of the classic fields above.
        fields.put64(entry.size);
        fields.put64(entry.compressedSize);
    }
    putUnixFields(fields, entry.attributes);
}

void appendCentralHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes) {
    // A value equal to the limit counts as big, because those same bits are the mark.
    const bool bigSize = entry.size >= classicLimit;
    const bool bigCompressed = entry.compressedSize >= classicLimit;
    const bool bigOffset = entry.localOffset >= classicLimit;
    // Each true adds one 8-byte value: a 5 GiB entry packed to 3 GiB at offset 0 gives 8, so
    // `extra` is 4 + 8 + 28 = 40.
    const std::size_t zip64Length = 8 * (bigSize + bigCompressed + bigOffset);
    const std::size_t extra = (zip64Length > 0 ? 4 + zip64Length : 0) + unixFieldsLength;
    Fields fields(out, 46 + entry.name.size() + extra);
    fields.put32(0x02014b50);
    fields.put16(unixMadeBy);
    // A local header with a Zip64 field keeps 45 here too, even when every value turned out small.
    fields.put16(versionNeeded(entry, zip64Length > 0 || sizes == LocalSizes::zip64));
    fields.put16(flags(entry));
    fields.put16(static_cast<std::uint16_t>(entry.method));
    fields.put32(entry.attributes.dosTime);
    fields.put32(entry.crc);
    fields.put32OrMark(entry.compressedSize, bigCompressed);
    fields.put32OrMark(entry.size, bigSize);
    fields.put16(entry.name.size());
    fields.put16(extra);
    fields.put16(0);  // no comment
    fields.put16(0);  // first disk
    fields.put16(0);  // internal attributes
    // Mode 0100644 is 0x81A4 and becomes 0x81A40000.
    fields.put32(entry.attributes.mode << 16);
    fields.put32OrMark(entry.localOffset, bigOffset);
    fields.putBytes(entry.name);
    if (zip64Length > 0) {
        // Only the values marked above, in this order.
        fields.put16(zip64Field);
        fields.put16(zip64Length);
        if (bigSize) fields.put64(entry.size);
        if (bigCompressed) fields.put64(entry.compressedSize);
        if (bigOffset) fields.put64(entry.localOffset);
    }
    putUnixFields(fields, entry.attributes);
}

void appendEnd(std::string& out, std::uint64_t entries, std::uint64_t centralOffset, std::uint64_t centralSize) {
    const bool zip64 = entries >= 0xFFFF || centralOffset >= classicLimit || centralSize >= classicLimit;
    Fields fields(out, (zip64 ? 56 + 20 : 0) + 22);
    if (zip64) {
        // Holds only if nothing lies between the directory and this record.
        const std::uint64_t recordOffset = centralOffset + centralSize;
        fields.put32(0x06064b50);
        // 56 bytes less the 4-byte signature and this 8-byte field.
        fields.put64(44);  // the record's size after this field
        fields.put16(unixMadeBy);
        fields.put16(45);
        fields.put32(0);  // this disk
        fields.put32(0);  // the directory's disk
        fields.put64(entries);
        fields.put64(entries);
        fields.put64(centralSize);
        fields.put64(centralOffset);
        // The locator of the record above.
        fields.put32(0x07064b50);
        fields.put32(0);
        fields.put64(recordOffset);
        fields.put32(1);  // disks
    }
    fields.put32(0x06054b50);
    fields.put16(0);
    fields.put16(0);
    // Each value is capped by itself: 70000 entries are written as 65535, while a directory size
    // that fits stays exact.
    fields.put16(std::min<std::uint64_t>(entries, 0xFFFF));
    fields.put16(std::min<std::uint64_t>(entries, 0xFFFF));
    fields.put32(std::min(centralSize, classicLimit));
    fields.put32(std::min(centralOffset, classicLimit));
    fields.put16(0);  // no comment
}

}  // namespace Platform::ZipWriter
