#pragma once
// Numbers as text for people: grouped decimals in the user's locale and byte
// counts in the file manager's style for file sizes.
//
// Errors: none reach the caller; when ICU cannot format, the plain digits
// are the text.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::NumberText {

// The ICU locale id for formatting numbers, from the first of LC_ALL,
// LC_NUMERIC and LANG that is set ("de_DE.UTF-8" gives "de_DE"); the C and
// POSIX locales give "en_US_POSIX".
std::string userLocale();

// `value` with the locale's digits and grouping separators ("1,234,567" in
// English). An empty `locale` means userLocale().
std::string decimal(std::int64_t value, std::string_view locale = {});

// A byte count as the file manager shows file sizes, in decimal units
// (1 KB = 1000 bytes): "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB",
// "2.35 GB", then TB, PB and EB. Kilobytes show no fraction digits,
// megabytes one and larger units two, rounded half up with trailing zeros
// dropped; a value that rounds up to 1000 of a unit is shown in the next.
// The number uses the locale's decimal separator.
std::string fileByteCount(std::int64_t bytes, std::string_view locale = {});

}  // namespace Platform::NumberText
