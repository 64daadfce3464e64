/*
 * Reads the locale variables afresh on each call and reduces their values to plain locale names.
 * `localeName` makes the choice between variables, and the other two functions build on it.
 */
#include "LocaleEnvironment.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace Platform::Detail {

namespace {

std::string_view variable(const char* name) {
    // An unset variable looks like an empty one, which lets `localeName` pass over both with one
    // test.
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// "es_ES.UTF-8@euro" → "es_ES".
std::string withoutEncoding(std::string_view locale) {
    return std::string(locale.substr(0, locale.find_first_of(".@")));
}

}  // namespace

std::string localeName(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (const std::string_view value = variable(name); !value.empty()) return withoutEncoding(value);
    }
    return {};
}

std::string localeFromEnvironment(const char* category) {
    const std::string id = localeName(category);
    // The raw name is compared after its encoding is gone, so "C.UTF-8" counts as "C".
    if (id.empty() || id == "C" || id == "POSIX") return "en_US_POSIX";
    return id;
}

std::vector<std::string> messageLanguages() {
    const std::string locale = localeName("LC_MESSAGES");
    std::vector<std::string> languages;
    if (locale.empty()) return languages;
    if (locale != "C" && locale != "POSIX") {
        std::string_view list = variable("LANGUAGE");
        // "es:de_DE.UTF-8::fr" gives "es", "de_DE" and "fr". A locale already in the list is still
        // added again below.
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            if (std::string item = withoutEncoding(list.substr(0, colon)); !item.empty()) {
                languages.push_back(std::move(item));
            }
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    languages.push_back(locale);
    return languages;
}

}  // namespace Platform::Detail
