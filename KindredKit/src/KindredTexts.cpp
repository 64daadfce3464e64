#include "KindredKit/KindredTexts.h"

#include "KindredKit/KindredLoader.h"
#include "Platform/Bundle.h"
#include "Platform/Json.h"
#include "Platform/Unicode.h"


#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace KindredKit {

namespace KindredLanguage {

namespace {

bool isSupported(std::string_view code) {
    return std::find(supportedLanguages.begin(), supportedLanguages.end(), code) != supportedLanguages.end();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// "es_ES.UTF-8@euro" → "es_ES".
std::string withoutEncoding(std::string_view locale) { return std::string(locale.substr(0, locale.find_first_of(".@"))); }

}  // namespace

std::string languageCode(std::string_view identifier) { return Platform::Unicode::languageCode(identifier); }

std::string pickLanguage(const std::vector<std::string>& localizations,
                         const std::vector<std::string>& preferredLocalizations,
                         const std::vector<std::string>& preferredLanguages, bool isAppBundle) {
    const bool ownLocalizations =
        std::any_of(localizations.begin(), localizations.end(), [](const std::string& l) { return l != "Base"; });
    if (ownLocalizations || isAppBundle) {
        const std::string code = preferredLocalizations.empty() ? "en" : languageCode(preferredLocalizations.front());
        return isSupported(code) ? code : "en";
    }
    for (const std::string& identifier : preferredLanguages) {
        const std::string code = languageCode(identifier);
        if (isSupported(code)) return code;
    }
    return "en";
}

std::vector<std::string> preferredLanguagesFromEnvironment() {
    std::string locale = environment("LC_ALL");
    if (locale.empty()) locale = environment("LC_MESSAGES");
    if (locale.empty()) locale = environment("LANG");
    locale = withoutEncoding(locale);
    std::vector<std::string> languages;
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        std::stringstream list(environment("LANGUAGE"));
        for (std::string item; std::getline(list, item, ':');) {
            if (!item.empty()) languages.push_back(withoutEncoding(item));
        }
    }
    if (!locale.empty()) languages.push_back(locale);
    return languages;
}

const std::string& libraryLanguage() {
    // A Linux program has no main bundle with localizations and is no
    // application bundle, so the user's languages decide.
    static const std::string language = pickLanguage({}, {}, preferredLanguagesFromEnvironment(), false);
    return language;
}

std::filesystem::path localizedBundle(std::string_view code) {
    const std::filesystem::path& bundle = Platform::Bundle::locate(KindredLoader::bundleName);
    // The code becomes a folder name: only plain names are looked up.
    const bool plain = !code.empty() && code.find('/') == std::string_view::npos && code != "." && code != "..";
    if (plain) {
        std::error_code error;
        auto folder = bundle / (std::string(code) + ".lproj");
        if (std::filesystem::is_directory(folder, error)) return folder;
    }
    return bundle;
}

}  // namespace KindredLanguage

namespace KindredTexts {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// Tables are read once per folder and kept; they never change while the
// program runs.
const Table& tableOf(const std::filesystem::path& folder) {
    static std::mutex lock;
    static std::map<std::filesystem::path, Table> tables;
    std::lock_guard guard(lock);
    if (auto it = tables.find(folder); it != tables.end()) return it->second;
    Table table;
    std::ifstream file(folder / "Localizable.json", std::ios::binary);
    if (file) {
        std::stringstream bytes;
        bytes << file.rdbuf();
        if (auto document = Platform::Json::parse(bytes.str()); document && document->is_object()) {
            for (const auto& [key, value] : document->items()) {
                if (value.is_string()) table.emplace(key, value.get<std::string>());
            }
        }
    }
    return tables.emplace(folder, std::move(table)).first->second;
}

// Fills "%@" (in order), "%n$@" (by position) and "%%" in `format`. Values
// are inserted as they are, never read as formats themselves.
std::string fill(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string text;
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        const char following = format[i + 1];
        if (following == '%') {
            text += '%';
            ++i;
        } else if (following == '@') {
            if (next != values.end()) text += *next++;
            ++i;
        } else if (following >= '1' && following <= '9' && i + 3 < format.size() && format[i + 2] == '$' &&
                   format[i + 3] == '@') {
            const std::size_t index = static_cast<std::size_t>(following - '1');
            if (index < values.size()) text += *(values.begin() + index);
            i += 3;
        } else {
            text += '%';
        }
    }
    return text;
}

}  // namespace

std::string localized(std::string_view key, std::initializer_list<std::string_view> values,
                      const std::filesystem::path& folder) {
    const Table& table = tableOf(folder);
    auto it = table.find(key);
    return fill(it == table.end() ? key : std::string_view(it->second), values);
}

std::string localized(std::string_view key, std::initializer_list<std::string_view> values, std::string_view language) {
    return localized(key, values, KindredLanguage::localizedBundle(language));
}

std::string title(std::string_view language) { return localized("More Mac Apps", {}, language); }

std::string menuTitle(std::string_view language) { return localized("More Mac Apps\u2026", {}, language); }

std::string madeBy(std::string_view hostName, std::string_view language) {
    return localized("%@ is made by Brindlemoor, who also make other small Mac apps.", {hostName}, language);
}

std::string footerDirect(std::string_view language, const KindredHosts& hosts) {
    return localized("App Store apps open in the App Store; the others open on %@.", {hosts.makerSite}, language);
}

std::string footerAppStore(std::string_view language) {
    return localized("Each one opens in the App Store.", {}, language);
}

std::string opensInAppStore(std::string_view name, std::string_view language) {
    return localized("Opens %@ in the App Store", {name}, language);
}

std::string opensOnMakerSite(std::string_view name, std::string_view language, const KindredHosts& hosts) {
    return localized("Opens %@ on %@", {name, hosts.makerSite}, language);
}

std::string opensInBrowser(std::string_view name, std::string_view language) {
    return localized("Opens %@ in your browser", {name}, language);
}

std::string seeAll(std::string_view language, const KindredHosts& hosts) {
    return localized("See all Mac apps on %@", {hosts.makerSite}, language);
}

}  // namespace KindredTexts

}  // namespace KindredKit
