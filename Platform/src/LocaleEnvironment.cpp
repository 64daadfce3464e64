#include "LocaleEnvironment.h"

#include <cstdlib>

namespace Platform::Detail {

std::string localeFromEnvironment(const char* category) {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            value = v;
            break;
        }
    }
    std::string id = value ? value : "";
    id = id.substr(0, id.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") return "en_US_POSIX";
    return id;
}

}  // namespace Platform::Detail
