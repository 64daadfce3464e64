/*
 * Supplies the wording shown to the user in a given language. Each text function passes its
 * English wording as the key, and the lookup goes from the language code to a folder, from the
 * folder to its table, and from the table to the finished text. Tables are shared by the whole
 * process behind a lock, and the library's own language is settled once.
 */
#include "KindredKit/KindredTexts.h"

#include "KindredKit/KindredLoader.h"
#include "Platform/Bundle.h"
#include "Platform/Localization.h"

#include <map>
#include <mutex>

namespace KindredKit {

namespace KindredLanguage {

std::string languageCode(std::string_view identifier) {
    return Platform::Localization::languageCode(identifier);
}

std::string pickLanguage(const std::vector<std::string>& localizations,
                         const std::vector<std::string>& preferredLocalizations,
                         const std::vector<std::string>& preferredLanguages, bool isAppBundle) {
    using Platform::Localization::BundleKind;
    return Platform::Localization::pickLanguage(localizations, preferredLocalizations, preferredLanguages,
                                                isAppBundle ? BundleKind::applicationBundle : BundleKind::plainProgram,
                                                supportedLanguages);
}

// The choice is made on the first call and kept, so a later change to the user's languages has no
// effect until the program restarts.
const std::string& libraryLanguage() {
    // A Linux program has no main bundle with localizations and is no
    // application bundle, so the user's languages decide.
    static const std::string language = pickLanguage({}, {}, Platform::Localization::userLanguages(), false);
    return language;
}

std::filesystem::path localizedBundle(std::string_view code) {
    return Platform::Localization::languageFolder(Platform::Bundle::locate(KindredLoader::bundleName), code);
}

}  // namespace KindredLanguage

namespace KindredTexts {

namespace {

// Tables are read once per folder and kept; they never change while the
// program runs.
const Platform::Localization::TextTable& tableOf(const std::filesystem::path& folder) {
    static std::mutex lock;
    static std::map<std::filesystem::path, Platform::Localization::TextTable> tables;
    // The lock is held during the load as well, so two threads that ask for the same new folder
    // cannot both read it; the second finds the first one's table.
    std::lock_guard guard(lock);
    if (auto it = tables.find(folder); it != tables.end()) return it->second;
    // The reference is used after the lock is released. That holds because a std::map does not
    // move its elements on insertion and nothing here erases or changes one.
    return tables.emplace(folder, Platform::Localization::TextTable::load(folder)).first->second;
}

}  // namespace

std::string localized(std::string_view key, std::initializer_list<std::string_view> values,
                      const std::filesystem::path& folder) {
    return tableOf(folder).localized(key, values);
}

// The folder is a path, so the inner call picks the overload above and not this one again.
std::string localized(std::string_view key, std::initializer_list<std::string_view> values, std::string_view language) {
    return localized(key, values, KindredLanguage::localizedBundle(language));
}

std::string title(std::string_view language) {
    return localized("More Mac Apps", {}, language);
}

// The ellipsis is part of the key, so this text is looked up separately from the title.
std::string menuTitle(std::string_view language) {
    return localized("More Mac Apps\u2026", {}, language);
}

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

// The values stand in the order of the placeholders in the key: first the app's name, then the
// site.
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
