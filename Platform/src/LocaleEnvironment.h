#pragma once
// The user's locale for one category, as the C library would choose it.

#include <string>

namespace Platform::Detail {

// The ICU locale id from the first of LC_ALL, `category` and LANG that is
// set ("de_DE.UTF-8" gives "de_DE"); the C and POSIX locales, or none at
// all, give "en_US_POSIX".
std::string localeFromEnvironment(const char* category);

}  // namespace Platform::Detail
