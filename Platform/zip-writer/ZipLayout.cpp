#include "ZipLayout.h"

#include "Platform/Unicode.h"

#include <algorithm>
#include <ctime>

namespace Platform::ZipWriter {

namespace {

constexpr std::uint16_t unixMadeBy = (3 << 8) | 63;  // Unix, by a writer of format 6.3
constexpr std::uint16_t utf8Name = 1 << 11;
constexpr std::uint16_t zip64Field = 0x0001, timestampField = 0x5455, ownerField = 0x7875;

void put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}
void put64(std::string& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFF);
    put32(out, value >> 32);
}
// A 32-bit field, or the mark that its value is in the Zip64 field.
void put32OrMark(std::string& out, std::uint64_t value, bool marked) {
    put32(out, marked ? classicLimit : value);
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::uint16_t flags(const EntryRecord& entry) {
    return !isAscii(entry.name) && Unicode::isValidUTF8(entry.name) ? utf8Name : 0;
}

std::uint16_t versionNeeded(const EntryRecord& entry, bool zip64) {
    if (zip64) return 45;
    const bool folder = !entry.name.empty() && entry.name.back() == '/';
    return entry.method == Method::deflated || folder ? 20 : 10;
}

// The modification time as the MS-DOS time and date fields hold it: local
// time in two-second steps, from 1980 to the end of 2107.
void putDosTime(std::string& out, std::time_t time) {
    struct tm local {};
    if (::localtime_r(&time, &local) == nullptr || local.tm_year < 80) {
        put16(out, 0);
        put16(out, (1 << 5) | 1);  // 1980-01-01 00:00
    } else if (local.tm_year > 207) {
        put16(out, (23 << 11) | (59 << 5) | 29);
        put16(out, (127 << 9) | (12 << 5) | 31);  // 2107-12-31 23:59:58
    } else {
        put16(out, (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
        put16(out, ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    }
}

// The extended timestamp (modification and access time) and the Unix owner.
constexpr std::size_t unixFieldsLength = 4 + 9 + 4 + 11;
void putUnixFields(std::string& out, const struct stat& st) {
    put16(out, timestampField);
    put16(out, 9);
    out += static_cast<char>(0x03);  // both times follow
    put32(out, static_cast<std::uint32_t>(st.st_mtim.tv_sec));
    put32(out, static_cast<std::uint32_t>(st.st_atim.tv_sec));
    put16(out, ownerField);
    put16(out, 11);
    out += static_cast<char>(1);  // version
    out += static_cast<char>(4);
    put32(out, static_cast<std::uint32_t>(st.st_uid));
    out += static_cast<char>(4);
    put32(out, static_cast<std::uint32_t>(st.st_gid));
}

}  // namespace

void appendLocalHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes) {
    const bool zip64 = sizes == LocalSizes::zip64;
    put32(out, 0x04034b50);
    put16(out, versionNeeded(entry, zip64));
    put16(out, flags(entry));
    put16(out, static_cast<std::uint16_t>(entry.method));
    putDosTime(out, entry.st->st_mtim.tv_sec);
    put32(out, entry.crc);
    put32OrMark(out, entry.compressedSize, zip64);
    put32OrMark(out, entry.size, zip64);
    put16(out, entry.name.size());
    put16(out, (zip64 ? 4 + 16 : 0) + unixFieldsLength);
    out += entry.name;
    if (zip64) {
        // In a local header the field holds both sizes.
        put16(out, zip64Field);
        put16(out, 16);
        put64(out, entry.size);
        put64(out, entry.compressedSize);
    }
    putUnixFields(out, *entry.st);
}

void appendCentralHeader(std::string& out, const EntryRecord& entry, LocalSizes sizes) {
    const bool bigSize = entry.size >= classicLimit;
    const bool bigCompressed = entry.compressedSize >= classicLimit;
    const bool bigOffset = entry.localOffset >= classicLimit;
    const std::size_t zip64Length = 8 * (bigSize + bigCompressed + bigOffset);
    put32(out, 0x02014b50);
    put16(out, unixMadeBy);
    put16(out, versionNeeded(entry, zip64Length > 0 || sizes == LocalSizes::zip64));
    put16(out, flags(entry));
    put16(out, static_cast<std::uint16_t>(entry.method));
    putDosTime(out, entry.st->st_mtim.tv_sec);
    put32(out, entry.crc);
    put32OrMark(out, entry.compressedSize, bigCompressed);
    put32OrMark(out, entry.size, bigSize);
    put16(out, entry.name.size());
    put16(out, (zip64Length > 0 ? 4 + zip64Length : 0) + unixFieldsLength);
    put16(out, 0);  // no comment
    put16(out, 0);  // first disk
    put16(out, 0);  // internal attributes
    put32(out, static_cast<std::uint32_t>(entry.st->st_mode) << 16);
    put32OrMark(out, entry.localOffset, bigOffset);
    out += entry.name;
    if (zip64Length > 0) {
        // Only the values marked above, in this order.
        put16(out, zip64Field);
        put16(out, zip64Length);
        if (bigSize) put64(out, entry.size);
        if (bigCompressed) put64(out, entry.compressedSize);
        if (bigOffset) put64(out, entry.localOffset);
    }
    putUnixFields(out, *entry.st);
}

void appendEnd(std::string& out, std::uint64_t entries, std::uint64_t centralOffset, std::uint64_t centralSize) {
    const bool zip64 = entries >= 0xFFFF || centralOffset >= classicLimit || centralSize >= classicLimit;
    if (zip64) {
        const std::uint64_t recordOffset = centralOffset + centralSize;
        put32(out, 0x06064b50);
        put64(out, 44);  // the record's size after this field
        put16(out, unixMadeBy);
        put16(out, 45);
        put32(out, 0);  // this disk
        put32(out, 0);  // the directory's disk
        put64(out, entries);
        put64(out, entries);
        put64(out, centralSize);
        put64(out, centralOffset);
        // The locator of the record above.
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);  // disks
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::min<std::uint64_t>(entries, 0xFFFF));
    put16(out, std::min<std::uint64_t>(entries, 0xFFFF));
    put32(out, std::min(centralSize, classicLimit));
    put32(out, std::min(centralOffset, classicLimit));
    put16(out, 0);  // no comment
}

}  // namespace Platform::ZipWriter
