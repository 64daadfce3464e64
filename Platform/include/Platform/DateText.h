#pragma once
// Dates and times as text for people, in the user's locale.
//
// Errors: none reach the caller; when ICU has no format for the locale, the
// text is empty.

#include <chrono>
#include <string>
#include <string_view>

namespace Platform::DateText {

// The ICU locale id for dates and times, from the first of LC_ALL, LC_TIME
// and LANG that is set ("de_DE.UTF-8" gives "de_DE"); the C and POSIX
// locales give "en_US_POSIX".
std::string userLocale();

// The date in the locale's medium style and the time in its short style,
// in the locale's own order ("Mar 5, 2024, 2:07 PM" in American English,
// "05.03.2024, 14:07" in German). An empty `locale` means userLocale(); an
// empty `timeZone` (an Olson id such as "Europe/Berlin") means the
// system's own.
std::string mediumDateShortTime(std::chrono::sys_seconds date, std::string_view locale = {},
                                std::string_view timeZone = {});

}  // namespace Platform::DateText
