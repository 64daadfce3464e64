#pragma once
// The user's locale settings, as the C library and gettext read them from
// the environment. The one place that reads LC_ALL, LC_<category>, LANG and
// LANGUAGE.

#include <string>
#include <vector>

namespace Platform::Detail {

// The locale name of one category: the value of the first of LC_ALL,
// `category` and LANG that is set and not empty, without its encoding and
// modifier ("es_ES.UTF-8@euro" gives "es_ES"); empty when none is set.
std::string localeName(const char* category);

// The ICU locale id for `category` ("de_DE.UTF-8" gives "de_DE"); the C and
// POSIX locales, or none at all, give "en_US_POSIX".
std::string localeFromEnvironment(const char* category);

// The user's preferred languages for messages, best first, as gettext
// reads them: the entries of LANGUAGE (a colon-separated list; empty
// entries skipped), then the LC_MESSAGES locale name, each without encoding
// and modifier. LANGUAGE is ignored when that locale is unset, "C" or
// "POSIX"; an unset locale adds nothing, so no settings at all give an
// empty list.
std::vector<std::string> messageLanguages();

}  // namespace Platform::Detail
