/*
 * Chooses a language for a bundle and supplies its texts. `preferredLocalizations` orders the
 * bundle's localizations by the user's languages, and `pickLanguage` reduces such an order to one
 * supported code. `languageFolder` turns a code into a folder, from which `TextTable::load` can
 * read the texts. Failures along the way lead to a plainer result: the first supported language,
 * the bundle itself, or the key in place of its text.
 */
#include "Platform/Localization.h"

#include "LocaleEnvironment.h"
#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"
#include "Platform/Json.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <system_error>

namespace Platform::Localization {

namespace {

bool contains(const Languages& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool isSupported(std::span<const std::string_view> supported, std::string_view code) {
    return std::find(supported.begin(), supported.end(), code) != supported.end();
}

}  // namespace

Languages userLanguages() {
    return Detail::messageLanguages();
}

std::string languageCode(std::string_view identifier) {
    return Unicode::languageCode(identifier);
}

Languages localizationsIn(const std::filesystem::path& folder) {
    Languages found;
    std::error_code error;
    // A folder that can't be opened gives an empty range, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code typeError;
        if (entry.path().extension() != ".lproj" || !entry.is_directory(typeError)) continue;
        found.push_back(entry.path().stem().string());
    }
    // Directory order is arbitrary; sorting keeps the choice between equally good matches the same
    // from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

// For each user language an exact name wins over one that merely shares its language code. With
// "Base", "de" and "es" available and a user list of "es_MX", "fr", the result is "es", "Base",
// "de", given that the code of "es_MX" is "es".
Languages preferredLocalizations(const Languages& localizations, const Languages& userLanguages) {
    Languages ordered;
    for (const std::string& language : userLanguages) {
        std::string match;
        if (contains(localizations, language)) {
            match = language;
        } else {
            const std::string code = languageCode(language);
            auto same = std::find_if(localizations.begin(), localizations.end(),
                                     [&](const std::string& l) { return l != "Base" && languageCode(l) == code; });
            if (same != localizations.end()) match = *same;
        }
        // "es_MX" and "es_ES" may both lead to "es", which keeps the place of the first.
        if (!match.empty() && !contains(ordered, match)) ordered.push_back(std::move(match));
    }
    // The rest follow in their own order, so the result is empty only when there are no
    // localizations.
    for (const std::string& localization : localizations) {
        if (!contains(ordered, localization)) ordered.push_back(localization);
    }
    return ordered;
}

std::string pickLanguage(const Languages& localizations, const Languages& preferredLocalizations,
                         const Languages& preferredLanguages, BundleKind kind,
                         std::span<const std::string_view> supported) {
    const std::string fallback = supported.empty() ? std::string() : std::string(supported.front());
    const bool localized =
        std::any_of(localizations.begin(), localizations.end(), [](const std::string& l) { return l != "Base"; });
    // A localized bundle, or an application, follows the first preferred localization alone: if
    // that isn't supported, later ones aren't tried. Other bundles go through the user's languages
    // below until one is supported.
    if (localized || kind == BundleKind::applicationBundle) {
        if (preferredLocalizations.empty()) return fallback;
        const std::string code = languageCode(preferredLocalizations.front());
        return isSupported(supported, code) ? code : fallback;
    }
    for (const std::string& identifier : preferredLanguages) {
        const std::string code = languageCode(identifier);
        if (isSupported(supported, code)) return code;
    }
    return fallback;
}

std::filesystem::path languageFolder(const std::filesystem::path& bundle, std::string_view code) {
    // The code becomes a folder name: anything that could leave the bundle
    // is no language.
    if (code.empty() || code.find('/') != std::string_view::npos || code.front() == '.') return bundle;
    auto folder = bundle / (std::string(code) + ".lproj");
    std::error_code error;
    // A language without a folder of its own uses the files directly in the bundle.
    return std::filesystem::is_directory(folder, error) ? folder : bundle;
}

// Replaces "%@" with the next value, "%1$@" to "%9$@" with the value of that number, and "%%" with
// a percent sign. Numbered places don't advance the next value: "%2$@ of %@" with "a" and "b"
// gives "b of a". Inserted values aren't scanned again, so a percent sign in them is harmless.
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
            // A place without a value is removed and leaves nothing behind.
            if (next != values.end()) text += *next++;
            ++i;
        } else if (following >= '1' && following <= '9' && i + 3 < format.size() && format[i + 2] == '$' &&
                   format[i + 3] == '@') {
            const auto index = static_cast<std::size_t>(following - '1');
            if (index < values.size()) text += *(values.begin() + index);
            // With the loop's own step this passes all four characters of "%1$@".
            i += 3;
        } else {
            // Only the percent sign is copied; what follows it goes through the loop as ordinary
            // text.
            text += '%';
        }
    }
    return text;
}

TextTable TextTable::parse(std::string_view json) {
    TextTable table;
    const auto document = Json::parse(json);
    if (!document || !document->is_object()) return table;
    for (const auto& [key, value] : document->items()) {
        // Entries whose value isn't a string are skipped without giving up the others.
        if (auto text = Json::asString(value)) table.entries_.insert_or_assign(key, std::move(*text));
    }
    return table;
}

TextTable TextTable::load(const std::filesystem::path& folder) {
    try {
        return parse(FileSystem::readFile(FileURL((folder / defaultFileName).string()), maxFileBytes));
    } catch (const std::system_error&) {
        return {};
    }
}

std::optional<std::string_view> TextTable::text(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // The view points into the table, so it must not outlive the table or a change to that entry.
    return std::string_view(it->second);
}

std::string TextTable::localized(std::string_view key, std::initializer_list<std::string_view> values) const {
    // A missing key serves as the format itself, so placeholders in it are filled too.
    return fill(text(key).value_or(key), values);
}

}  // namespace Platform::Localization
